#include "lib/gui/effects/animations/bmplistanilib.h"

#include <algorithm>

#include "core/errors.h"
#include "lib/gui/effects/animations/anirows.h"
#include "lib/gui/effects/animations/anivalues.h"
#include "lib/gui/frame/bitmap.h"
#include "lib/gui/windows/picture.h"
#include "lib/net/webload.h"

const THandleKind kBitmapListAnimationKind{"bmplistani", &kAnimationKind};

namespace {

TGuiFamily& BitmapListFamily() {
  return ani::UnitFamily<kBitmapListAnimationKind>(ani::TStyle::Lenient, "BitmapListAnimation", [](TGuiFamily& f) {
    f.ErrorTexts.insert(5, QStringLiteral("Image file not found"));
    f.ErrorTexts.insert(6, QStringLiteral("Failed to load image"));
  });
}

class TBasBitmapListAnimation final : public TPropertyAnimation {
public:
  // An empty sheet of one frame in one row, shown in the parent's "Bitmap".
  TBasBitmapListAnimation() : TPropertyAnimation(BitmapListFamily()), FSheet(new TGuiBitmap(this)) {
    PropertyName = QStringLiteral("Bitmap");
  }
  QString ClassName() const override { return QStringLiteral("TBasBitmapListAnimation"); }

  // The sheet: a bitmap of its own, a child, so it goes with the animation.
  TGuiBitmap& Sheet() const { return *FSheet; }
  std::int32_t AnimationCount = 1;
  std::int32_t AnimationRowCount = 1;  // at least 1

protected:
  // The counts are read afresh at every step; one frame is copied out of
  // the sheet into the target, which takes the frame's size.
  void Animate(float t) override {
    const auto* target = Access<QImage>();
    if (!target || FSheet->IsEmpty()) return;
    const QImage& sheet = FSheet->Picture();
    const QRect frame = ani::SpriteFrame(sheet.size(), AnimationCount, AnimationRowCount, t);
    if (!frame.isEmpty()) target->Set(*Parent(), sheet.copy(frame));
  }

private:
  TGuiBitmap* FSheet;
};

using B = TBasBitmapListAnimation;

std::int32_t RowCount(double v) { return std::max(ani::LowInt32(v), 1); }

// A web address first, then a file of that name; the sheet changes only
// when a picture loaded. Code 5 when neither gave one, 6 for a file that
// cannot be read as a picture.
void LoadSheet(B& a, TGuiCall& c) {
  const QString& source = c.Text(1);
  bool loaded = false;
  const bool ran = RunRecorded(c, 6, [&] {
    QImage picture;
    if (IsWebUrl(source)) loaded = LoadImageFromWeb(source, picture);
    if (!loaded) {
      QString error;
      switch (LoadPictureFile(source, picture, error)) {
        case TPictureLoad::NotFound: break;
        case TPictureLoad::Failed: throw EBasicError(error);
        case TPictureLoad::Loaded: loaded = true; break;
      }
    }
    if (loaded) a.Sheet().SetPicture(picture);
  });
  if (ran && !loaded) c.Fail(5, QStringLiteral("File not found: ") + source);
}

}  // namespace

void RegisterBitmapListAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, BitmapListFamily(), {engine, console});
  ani::TRows rows(r, ani::TStyle::Lenient, [](TGuiObject*) { return new B; });
  rows.Add({"_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#$", "_free@#"});
  // Triggers and the enabled setter start it without a sheet; only this
  // built-in asks for one.
  rows.Command<B>(QStringLiteral("_start@#"), [](B& a, TGuiCall& c) {
    if (a.Sheet().IsEmpty())
      c.Fail(3, QStringLiteral("No sprite sheet loaded. Use bmplistani_loadspritesheet# first."));
    else a.Start();
  });
  rows.Add({"_stop@#", "_stopatcurrent@#"});
  r.Set<B>(QStringLiteral("_animationbitmap#@##"), [](B& a, TGuiCall& c) {
    const TGuiBitmap* source = ImageControlBitmap(c.Handle(1));
    if (!source) c.Fail(3, QStringLiteral("Image control is nil"));
    else a.Sheet().SetPicture(source->Picture());
  });
  r.Get<B>(QStringLiteral("_animationbitmap#@#"), [](B& a) { return static_cast<TGuiObject*>(&a.Sheet()); });
  r.Set<B>(QStringLiteral("_loadspritesheet#@#$"), &LoadSheet);
  rows.Value("_animationcount", &B::AnimationCount, &ani::LowInt32);
  rows.Value("_animationrowcount", &B::AnimationRowCount, &RowCount);
  rows.Add({"_duration#@#n", "_duration@#", "_delay#@#n", "_delay@#", "_animationtype#@#$", "_animationtype$@#",
            "_interpolation#@#$", "_interpolation$@#", "_loop#@#n", "_loop@#", "_autoreverse#@#n",
            "_autoreverse@#", "_inverse#@#n", "_inverse@#", "_enabled#@#n", "_enabled@#", "_running@#",
            "_normalizedtime@#", "_name$@#", "_propertyname#@#$", "_propertyname$@#", "_trigger#@#$",
            "_trigger$@#", "_triggerinverse#@#$", "_triggerinverse$@#", "_onfinish#@#$", "_onfinish$@#",
            "_onprocess#@#$", "_onprocess$@#", "_clearcallbacks#@#"});
}
