/*
 * Gives BASIC programs an image control: built-ins create it, load and save its picture, fill it
 * with a colour and choose how the picture fits the control. RegisterImageLib ties these built-ins
 * to small lambdas and helpers that work on one TBasImage. The picture lives in that object's
 * bitmap, which loading, clearing and the Bitmap property write and PaintContent reads. Failures
 * are recorded on the call under codes listed in ImageFamily, so the numbers in both places must
 * stay in step.
 */
#include "lib/gui/windows/imagelib.h"

#include <QPainter>

#include "core/utils.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/properties.h"
#include "lib/net/webload.h"

const THandleKind kImageKind{"image", &kImageControlKind};

namespace {

TGuiFamily& ImageFamily() {
  static TGuiFamily f("image", kImageKind);
  // The static flag makes the set-up run once, on the first call; later calls only return the
  // filled family. The constructor and RegisterImageLib both come through here and so share one
  // object.
  static bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil image pointer"), QStringLiteral(": Invalid image object"),
                     QStringLiteral(": Invalid image pointer")};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent object"),
                     QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid image"}, {2, "Invalid parent"}, {3, "Invalid value"},
                     {4, "Create failed"}, {5, "Invalid callback"}, {6, "File not found"},
                     {7, "Load failed"}, {8, "Save failed"}});
    // Codes, the align number, the wrap mode and the tag round half to even.
    f.CodeRule = TCodeRule::HalfEvenLow32;
    f.Int = TIntRule::HalfEven;
    f.Events = {
        {"click", TEventId::Click},
        {"dblclick", TEventId::DblClick},
        {"mousedown", TEventId::MouseDown, "bxys"},
        {"mouseup", TEventId::MouseUp, "bxys"},
        {"mousemove", TEventId::MouseMove, "xys"},
        {"mouseenter", TEventId::MouseEnter},
        {"mouseleave", TEventId::MouseLeave},
        {"mousewheel", TEventId::MouseWheel, "ws", TEventResult::HandledAlways},
        {"resize", TEventId::Resize},
        // Carried by the object, emptied by _clearcallbacks, set by no built-in.
        {"resized", TEventId::Resized, "", TEventResult::Ignored, false},
        {"paint", TEventId::Paint, "", TEventResult::Ignored, false},
        {"dragenter", TEventId::DragEnter, "xy", TEventResult::Ignored, false},
        {"dragover", TEventId::DragOver, "xy", TEventResult::DragCopyAlways, false},
        {"dragdrop", TEventId::DragDrop, "xy", TEventResult::Ignored, false},
        {"dragleave", TEventId::DragLeave, "", TEventResult::Ignored, false},
    };
    f.Input.ShiftLetters = "SCAMLRX";
    f.ReportWord = QStringLiteral("Image");
    f.ReportThreeLines = true;
    return true;
  }();
  (void)ready;
  return f;
}

TGuiObject* MakeImage(TGuiObject* parent, float x, float y, float w, float h) {
  auto* image = new TBasImage;
  image->SetParent(parent);
  image->SetBounds(x, y, w, h);
  return image;
}

// Loads a file or a web picture into the image's bitmap; a failure is
// recorded on the call (6 no such file, 7 anything else).
void LoadInto(TBasImage& image, TGuiCall& c) {
  // Argument 0 is the image handle, so the source text is argument 1. The picture is read into a
  // local first and reaches the bitmap only on the last line, so a failed load leaves the old
  // picture in place.
  const QString& source = c.Text(1);
  QImage picture;
  if (IsWebUrl(source)) {
    if (!LoadImageFromWeb(source, picture)) {
      c.Fail(7, QStringLiteral("Failed to load from URL: ") + source);
      return;
    }
  } else {
    QString error;
    // There is no default case: a new outcome without its own return would fall through to
    // SetPicture as if it had loaded.
    switch (LoadPictureFile(source, picture, error)) {
      case TPictureLoad::NotFound: c.Fail(6, QStringLiteral("File not found: ") + source); return;
      case TPictureLoad::Failed: c.Fail(7, error); return;
      case TPictureLoad::Loaded: break;
    }
  }
  image.Bitmap().SetPicture(picture);
}

void SaveFrom(TBasImage& image, TGuiCall& c) {
  QString error;
  if (!SavePictureFile(c.Text(1), image.Bitmap().Picture(), error)) c.Fail(8, error);
}

}  // namespace

TBasImage::TBasImage() : TGuiControl(ImageFamily()) {
  SetWidget(new TPaintedWidget, true);
  // PaintContent uses the bitmap without a null check, so it has to exist before the first paint.
  FBitmap = new TGuiBitmap(this);
  SetBounds(0, 0, 100, 100);
}

// Stores the mode unchecked; the _wrapmode built-in does the range check.
void TBasImage::SetWrapMode(TWrapMode m) {
  FWrapMode = m;
  Invalidate();
}

void TBasImage::PaintContent(QPainter& p) {
  const QImage& picture = FBitmap->Picture();
  const QRectF box(0, 0, Width(), Height());
  // Leaves before any scaling when there is no picture or a side of the control is zero, so
  // WrapTarget is not asked to fit into an empty box.
  if (picture.isNull() || box.isEmpty()) return;
  if (!ShownEnabled()) p.setOpacity(0.6);  // a disabled control shows faded
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Intersecting keeps a clip the painter already has, and cuts off a target rectangle larger than
  // the control.
  p.setClipRect(box, Qt::IntersectClip);
  // Tiling repeats the picture unscaled and so bypasses WrapTarget: a 40 by 40 picture in a 100 by
  // 100 control gives columns 40, 40 and 20 wide.
  if (FWrapMode == TWrapMode::Tile) {
    p.fillRect(box, QBrush(picture));
    return;
  }
  p.drawImage(WrapTarget(FWrapMode, picture.size(), box.size()), picture);
}

void RegisterImageLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using I = TBasImage;
  TGuiRegistrar r(table, ImageFamily(), {engine, console});
  // What a bitmap-list animation writes its frames into.
  RegisterProperty(kImageKind, QStringLiteral("Bitmap"),
                   TGuiProp<I, QImage>{[](I& i) { return i.Bitmap().Picture(); },
                                       [](I& i, QImage v) { i.Bitmap().SetPicture(v); }});
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [](TGuiCall&, TGuiObject* p) { return MakeImage(p, 0, 0, 100, 100); });
  // Two numbers are width and height, with the image at 0, 0; the four-number form puts the
  // position first.
  r.Creator(QStringLiteral("#@#nn"), [](TGuiCall& c, TGuiObject* p) {
    return MakeImage(p, 0, 0, c.Single(1), c.Single(2));
  });
  r.Creator(QStringLiteral("#@#nnnn"), [](TGuiCall& c, TGuiObject* p) {
    return MakeImage(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4));
  });
  r.Free();

  // The function form returns 1 or 0, read from c.Failed only after LoadInto has run; the
  // statement form below just leaves the failure on the call. Saving is paired the same way.
  r.Act<I>(QStringLiteral("_load@#$"), [](I& i, TGuiCall& c) {
    LoadInto(i, c);
    return TAsmData::Number(c.Failed ? 0 : 1);
  });
  r.Set<I>(QStringLiteral("_load#@#$"), LoadInto);
  r.Act<I>(QStringLiteral("_save@#$"), [](I& i, TGuiCall& c) {
    SaveFrom(i, c);
    return TAsmData::Number(c.Failed ? 0 : 1);
  });
  r.Set<I>(QStringLiteral("_save#@#$"), SaveFrom);
  // A null QImage has width and height 0, so these need no check for an empty picture.
  r.Get<I>(QStringLiteral("_bitmapwidth@#"), [](I& i) { return i.Bitmap().Picture().width(); });
  r.Get<I>(QStringLiteral("_bitmapheight@#"), [](I& i) { return i.Bitmap().Picture().height(); });
  r.Get<I>(QStringLiteral("_isempty@#"), [](I& i) { return i.Bitmap().IsEmpty(); });
  r.Set<I>(QStringLiteral("_clear#@#"), [](I& i, TGuiCall&) { i.Bitmap().Fill(0); });
  r.Set<I>(QStringLiteral("_clear#@#$"), [](I& i, TGuiCall& c) {
    i.Bitmap().Fill(TUtils::ColorToAlphaColor(c.Text(1)));
  });

  r.Get<I>(QStringLiteral("_wrapmode@#"), [](I& i) { return int(i.WrapMode()); });
  r.Set<I>(QStringLiteral("_wrapmode#@#n"), [](I& i, TGuiCall& c) {
    const int n = c.Int(1);
    // The check must precede the cast, and its upper limit must grow with the enum. Rounding comes
    // first: 4.5 becomes 4 and is accepted, 5.5 becomes 6 and gives Fit.
    i.SetWrapMode(n >= 0 && n <= 5 ? TWrapMode(n) : TWrapMode::Fit);
  });
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), false);
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  gui::MarginProps(r);
  gui::PaintedStateProps(r);
  gui::ParentAndZOrder(r);
  gui::Invalidate(r);
  r.Events();
  r.ClearCallbacks();
}
