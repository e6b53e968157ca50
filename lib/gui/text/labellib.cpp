/*
 * Implements a label control that paints its own text, and registers the BASIC built-ins that
 * create it and change it. Setters store a value; those that affect the font or the text go
 * through Relayout, which rebuilds the font, fits the size and repaints, while colour and
 * alignment only repaint. AdjustSize measures the shown text and sets the bounds, which can lead
 * back into it through SizeChanged, so two flags turn such a nested call into another round of the
 * running one. Painting uses the same font, text and wrapping as measuring.
 */
#include "lib/gui/text/labellib.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/properties.h"
#include "lib/gui/frame/showntext.h"

const THandleKind kLabelKind{"label", &kControlKind};

namespace {

// One family object serves the constructor of every label and the registrar. It is built on first
// use, and the initializer of `ready` fills it exactly once, before the first caller gets the
// reference.
TGuiFamily& LabelFamily() {
  static TGuiFamily f("label", kLabelKind);
  static bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil label pointer"), QStringLiteral(": Invalid label object"),
                     QStringLiteral(": Invalid label pointer")};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent object"),
                     QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid or nil label"}, {2, "Invalid parent control"},
                     {3, "Invalid value"}, {4, "Label creation failed"}, {5, "Invalid callback function"},
                     {6, "Invalid color value"}});
    f.UnknownWithCode = true;
    f.FreeResult = 1;
    f.Events = {
        {"click", TEventId::Click},
        {"dblclick", TEventId::DblClick},
        {"mousedown", TEventId::MouseDown, "bxys"},
        {"mouseup", TEventId::MouseUp, "bxys"},
        {"mousemove", TEventId::MouseMove, "xys"},
        {"mouseenter", TEventId::MouseEnter},
        {"mouseleave", TEventId::MouseLeave},
        {"resize", TEventId::Resize, "WH"},
    };
    f.Input.ShiftLetters = "SCAMLRX";
    f.ReportWord = QStringLiteral("Label");
    f.ReportThreeLines = true;
    return true;
  }();
  (void)ready;
  return f;
}

// Past this the text is drawn at this size: a glyph larger than any screen
// would only cost memory.
constexpr int kLargestPixelSize = 4096;

// Numbers other than 1 and 2 mean centre, so the cast can never produce a value outside the tables
// in LabelTextFlags.
TTextAlign TextAlignOf(int n) { return n == 1 || n == 2 ? TTextAlign(n) : TTextAlign::Center; }

// Which sides of the size an alignment leaves to the control: auto-size may
// change those only, so it never fights the align engine.
void FreeSides(TAlignLayout a, bool& width, bool& height) {
  using A = TAlignLayout;
  switch (a) {
    case A::None: case A::Center:
      width = height = true;
      return;
    case A::Top: case A::Bottom: case A::MostTop: case A::MostBottom: case A::Horizontal: case A::VertCenter:
      width = false;
      height = true;
      return;
    case A::Left: case A::Right: case A::MostLeft: case A::MostRight: case A::Vertical: case A::HorzCenter:
      width = true;
      height = false;
      return;
    // The remaining layouts fix both sides, so AdjustSize returns without touching the bounds.
    default:
      width = height = false;
      return;
  }
}

// `bounds` null leaves the label where its constructor put it; with `sized` false only the
// position in it is used. The text, position and alignment are set before auto-size is switched
// on, so that the fit it starts already works with their final values.
TGuiObject* MakeLabel(TGuiObject* parent, const QString& text, const QRectF* bounds, bool sized, bool autoSize) {
  auto* label = new TBasLabel;
  label->SetParent(parent);
  label->SetText(text);
  if (bounds) {
    label->SetX(float(bounds->x()));
    label->SetY(float(bounds->y()));
    if (sized) {
      label->SetWidth(float(bounds->width()));
      label->SetHeight(float(bounds->height()));
    }
  }
  label->SetAlign(TAlignLayout::None);
  label->SetAutoSize(autoSize);
  label->SetWordWrap(false);
  return label;
}

// One accessor pair per style bit. S is a template argument, so the lambdas need no capture to
// know their bit.
template <TBasLabel::TStyle S>
const TGuiProp<TBasLabel, bool> StyleProp{[](TBasLabel& l) { return l.HasStyle(S); },
                                          [](TBasLabel& l, bool v) { l.SetStyle(S, v); }};

const TGuiProp<TBasLabel, QString> TextProp{[](TBasLabel& l) { return l.Text(); },
                                            [](TBasLabel& l, QString v) { l.SetText(v); }};
const TGuiProp<TBasLabel, QString> FamilyProp{[](TBasLabel& l) { return l.FontFamily(); },
                                              [](TBasLabel& l, QString v) { l.SetFontFamily(v); }};
const TGuiProp<TBasLabel, float> SizeProp{[](TBasLabel& l) { return l.FontSize(); },
                                          [](TBasLabel& l, float v) { l.SetFontSize(v); }};
// BASIC reads and writes the colour as text here, while the label itself keeps it as a number.
const TGuiProp<TBasLabel, QString> ColorProp{
    [](TBasLabel& l) { return TUtils::AlphaColorToStr(l.FontColor()); },
    [](TBasLabel& l, QString v) { l.SetFontColor(TUtils::ColorToAlphaColor(v)); }};
// A number that TextAlignOf does not know is not kept: after writing 7, reading gives the number
// of Center.
const TGuiProp<TBasLabel, int> HorzProp{[](TBasLabel& l) { return int(l.HorzAlign()); },
                                        [](TBasLabel& l, int v) { l.SetHorzAlign(TextAlignOf(v)); }};
const TGuiProp<TBasLabel, int> VertProp{[](TBasLabel& l) { return int(l.VertAlign()); },
                                        [](TBasLabel& l, int v) { l.SetVertAlign(TextAlignOf(v)); }};
const TGuiProp<TBasLabel, bool> WrapProp{[](TBasLabel& l) { return l.WordWrap(); },
                                         [](TBasLabel& l, bool v) { l.SetWordWrap(v); }};
const TGuiProp<TBasLabel, bool> AutoSizeProp{[](TBasLabel& l) { return l.AutoSize(); },
                                             [](TBasLabel& l, bool v) { l.SetAutoSize(v); }};

}  // namespace

// Both tables are indexed by the value of TTextAlign, so their order must follow the enum: 1 is
// left or top, 2 is right or bottom. Horizontal 1 with vertical 2 gives AlignLeft and AlignBottom.
int LabelTextFlags(TTextAlign horz, TTextAlign vert, bool wrap) {
  static constexpr int kHorz[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight};
  static constexpr int kVert[] = {Qt::AlignVCenter, Qt::AlignTop, Qt::AlignBottom};
  return kHorz[int(horz)] | kVert[int(vert)] | Qt::TextExpandTabs | (wrap ? Qt::TextWordWrap : 0);
}

// Tab and wrap flags must match those of LabelTextFlags, or the label would be sized for a
// different layout than the one drawn. Unwrapped text gets a box so wide that it does not limit
// the result; a negative wrap width counts as 0. Sizes are rounded up, 41.2 to 42, because
// rounding down would cut off the last part of a glyph.
QSizeF LabelTextSize(const QFont& font, const QString& text, bool wrap, qreal width) {
  const qreal room = 1e7;
  const QRectF box(0, 0, wrap ? std::max<qreal>(width, 0) : room, room);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (wrap ? Qt::TextWordWrap : 0);
  const QSizeF s = QFontMetricsF(font).boundingRect(box, flags, text).size();
  return {std::ceil(s.width()), std::ceil(s.height())};
}

TBasLabel::TBasLabel() : TGuiControl(LabelFamily()) {
  SetWidget(new TPaintedWidget, true);
  FFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  SetHitTest(false);
  SetBounds(0, 0, 120, 17);
  // The font is first built from the family here, so this call must follow the choice of FFamily.
  Relayout();
}

void TBasLabel::SetText(const QString& text) {
  FText = text;
  // The label lays out (and takes its size from) only the part it shows.
  FShown = ShownText(text);
  // CR LF pairs must go first: replacing single CRs before them would turn one CR LF into two line
  // breaks.
  FShown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  Relayout();
}

void TBasLabel::SetFontFamily(const QString& family) {
  FFamily = family;
  Relayout();
}

void TBasLabel::SetFontSize(float size) {
  FSize = size;
  Relayout();
}

// A colour does not change the measured size, so repainting is enough.
void TBasLabel::SetFontColor(TAlphaColor color) {
  FColor = color;
  Invalidate();
}

// Bold and italic can change the width of the text, so a style change measures again.
void TBasLabel::SetStyle(TStyle s, bool on) {
  FStyles = on ? (FStyles | s) : (FStyles & ~s);
  Relayout();
}

void TBasLabel::SetHorzAlign(TTextAlign a) {
  FHorz = a;
  Invalidate();
}

void TBasLabel::SetVertAlign(TTextAlign a) {
  FVert = a;
  Invalidate();
}

// Wrapping decides both how the text is measured and which sides may change, so the size is fitted
// before the repaint.
void TBasLabel::SetWordWrap(bool on) {
  FWordWrap = on;
  AdjustSize();
  Invalidate();
}

void TBasLabel::SetAutoSize(bool on) {
  FAutoSize = on;
  AdjustSize();
}

// 0.5 is the smallest size that lround takes to a whole pixel. NaN and infinity are refused too,
// as they have no pixel size.
bool TBasLabel::Drawable() const { return std::isfinite(FSize) && FSize >= 0.5f; }

void TBasLabel::Relayout() {
  FFont = QFont(FFamily);
  // QFont accepts only pixel sizes above 0, so an undrawable size gets 1 as a placeholder;
  // AdjustSize and PaintContent test Drawable themselves and do not use the font then.
  FFont.setPixelSize(Drawable() ? std::min(int(std::lround(FSize)), kLargestPixelSize) : 1);
  FFont.setBold(HasStyle(Bold));
  FFont.setItalic(HasStyle(Italic));
  FFont.setUnderline(HasStyle(Underline));
  FFont.setStrikeOut(HasStyle(StrikeOut));
  AdjustSize();
  Invalidate();
}

// Fits the free sides to the text, up to three times. For a wrapped label aligned to the top and
// 200 wide, the first round measures at 200; if setting the new height makes the parent narrow it
// to 183, SizeChanged calls in here again, FAdjustAgain is set, and the second round measures at
// 183.
void TBasLabel::AdjustSize() {
  if (!FAutoSize) return;
  if (FAdjusting) {
    // The parent gave a new width while this label took its size (a
    // scroll bar came): it fits the text to that width when done.
    FAdjustAgain = true;
    return;
  }
  // SetBounds can run a resize function that frees the label, yet the loop still reads its members
  // afterwards, so the object has to outlive the call.
  TEventScope keep(this);
  // A few rounds at most: a scroll bar that comes and goes must not loop.
  for (int round = 0; round < 3; ++round) {
    bool freeW = false, freeH = false;
    FreeSides(Align(), freeW, freeH);
    // Wrapped text keeps the width it is given and grows downwards.
    if (FWordWrap) freeW = false;
    // Wrapped text in a label aligned to the left ends here: the layout fixes the height and
    // wrapping fixes the width.
    if (!freeW && !freeH) return;
    const QSizeF s = Drawable() ? LabelTextSize(FFont, FShown, FWordWrap, Width()) : QSizeF();
    FAdjusting = true;
    FAdjustAgain = false;
    try {
      SetBounds(X(), Y(), freeW ? float(s.width()) : Width(), freeH ? float(s.height()) : Height());
    } catch (...) {
      // Left set, the flag would make every later call return early as if nested, and the label
      // would never fit its text again.
      FAdjusting = false;
      throw;
    }
    FAdjusting = false;
    // Another round is needed only if a nested call asked for it, and is pointless for a label
    // about to be freed.
    if (!FAdjustAgain || FreePending()) return;
  }
}

// Only a change of width counts, so the height that AdjustSize itself sets does not ask for
// another round.
void TBasLabel::SizeChanged(float oldW, float oldH) {
  TGuiControl::SizeChanged(oldW, oldH);
  // Wrapped text follows a new width; not when the resize function freed
  // the label (its caller keeps it alive until then).
  if (FWordWrap && Width() != oldW && THandleTable::ResolveAny(Handle())) AdjustSize();
}

void TBasLabel::PaintContent(QPainter& p) {
  const QRectF box(0, 0, Width(), Height());
  if (!Drawable() || FShown.isEmpty() || box.isEmpty()) return;
  if (!ShownEnabled()) p.setOpacity(0.6);  // a disabled control shows faded
  // Intersecting keeps the clip the painter already has; replacing it could let the text draw
  // outside that area.
  p.setClipRect(box, Qt::IntersectClip);
  p.setFont(FFont);
  p.setPen(QColor::fromRgba(FColor));
  p.drawText(box, LabelTextFlags(FHorz, FVert, FWordWrap), FShown);
}

// Argument 0 of a creator is the parent, so its own arguments start at 1. The events need no list
// here, since they come from the family.
void RegisterLabelLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  using L = TBasLabel;
  TGuiRegistrar r(table, LabelFamily(), {engine, console});
  RegisterProperty(kLabelKind, QStringLiteral("TextSettings.FontColor"),
                   TGuiProp<L, TAlphaColor>{[](L& l) { return l.FontColor(); },
                                            [](L& l, TAlphaColor c) { l.SetFontColor(c); }});
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [](TGuiCall&, TGuiObject* p) { return MakeLabel(p, {}, nullptr, false, true); });
  r.Creator(QStringLiteral("#@#$"), [](TGuiCall& c, TGuiObject* p) {
    return MakeLabel(p, c.Text(1), nullptr, false, true);
  });
  r.Creator(QStringLiteral("#@#$nn"), [](TGuiCall& c, TGuiObject* p) {
    // The zero size is never applied, because `sized` is false and auto-size finds the real one.
    // MakeLabel only reads the rectangle during the call, so a local is enough.
    const QRectF at(c.Single(2), c.Single(3), 0, 0);
    return MakeLabel(p, c.Text(1), &at, false, true);
  });
  // A size given by the caller turns auto-size off; otherwise the label would at once take the
  // size of its text instead.
  r.Creator(QStringLiteral("#@#$nnnn"), [](TGuiCall& c, TGuiObject* p) {
    const QRectF at(c.Single(2), c.Single(3), c.Single(4), c.Single(5));
    return MakeLabel(p, c.Text(1), &at, true, false);
  });
  r.Free();
  r.Prop(QStringLiteral("_text"), TextProp);
  r.Prop(QStringLiteral("_fontfamily"), FamilyProp);
  r.Prop(QStringLiteral("_fontsize"), SizeProp);
  r.Prop(QStringLiteral("_fontcolor"), ColorProp);
  r.Prop(QStringLiteral("_bold"), StyleProp<L::Bold>);
  r.Prop(QStringLiteral("_italic"), StyleProp<L::Italic>);
  r.Prop(QStringLiteral("_underline"), StyleProp<L::Underline>);
  r.Prop(QStringLiteral("_strikeout"), StyleProp<L::StrikeOut>);
  r.Prop(QStringLiteral("_textalign"), HorzProp);
  r.Prop(QStringLiteral("_vertalign"), VertProp);
  r.Prop(QStringLiteral("_wordwrap"), WrapProp);
  r.Prop(QStringLiteral("_autosize"), AutoSizeProp);
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), true);
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  gui::MarginProps(r);
  gui::PaintedStateProps(r);
  gui::ParentAndZOrder(r);
  r.Events();
  r.ClearCallbacks();
}
