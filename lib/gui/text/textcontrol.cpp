/*
 * Keeps the look, alignment and read-only state of a text control, pushes them to the native Qt
 * widget, and decides which events a change of the text raises. A program's change runs through
 * ProgramEdit, which raises FQuiet while the widget works, so TextChangedByWidget can tell it from
 * the user's typing. The user's change sets FEdited instead, and EditFinished turns that into one
 * change event when the focus leaves. The registering functions at the end bind BASIC keys to the
 * same getters and setters, so a row needs no widget code of its own.
 */
#include "lib/gui/text/textcontrol.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QPalette>
#include <cmath>

#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/properties.h"

Qt::Alignment HorzAlignOfNumber(int n) {
  switch (n) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignTrailing;
    default: return Qt::AlignLeading;
  }
}

// Tests single flags, so vertical bits in the same value do no harm: AlignHCenter with
// AlignVCenter still gives 1.
int NumberOfHorzAlign(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return 1;
  if (a & Qt::AlignTrailing) return 2;
  return 0;
}

// Not a number and infinity are caught first, because NaN would pass the comparison with 0. They
// and sizes of 0 or less draw at 12; 5000 draws at 1000.
double DrawnPixelSize(float size) {
  constexpr double kDefault = 12, kLargest = 1000;
  if (!std::isfinite(size) || size <= 0) return kDefault;
  return std::min(double(size), kLargest);
}

// -------------------------------------------------------------- TTextControl

TTextControl::TTextControl(TGuiFamily& family) : TGuiControl(family), FSlots(std::make_unique<QObject>()) {
  FLook.Family = QApplication::font().family();
}

TTextControl::~TTextControl() = default;

void TTextControl::SetLook(const TTextLook& look) {
  FLook = look;
  ApplyLook();
}

// Without a widget only the model changes. The widget's own font and palette are the starting
// point, so whatever the look does not cover stays as it was. The default size 12 becomes 9
// points.
void TTextControl::ApplyLook() {
  QWidget* w = Widget();
  if (!w) return;
  QFont f = w->font();
  f.setFamily(FLook.Family);
  // Sizes are device-independent pixels, 96 to the inch; Qt's points are 72.
  f.setPointSizeF(DrawnPixelSize(FLook.Size) * 72.0 / 96.0);
  f.setBold(FLook.Bold);
  f.setItalic(FLook.Italic);
  f.setUnderline(FLook.Underline);
  f.setStrikeOut(FLook.StrikeOut);
  w->setFont(f);
  // Active and inactive text; a disabled control keeps the style's faded text.
  QPalette pal = w->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    pal.setColor(g, QPalette::Text, QColor::fromRgba(FLook.Color));
  w->setPalette(pal);
}

void TTextControl::SetTextAlign(Qt::Alignment a) {
  FAlign = a;
  ApplyTextAlign();
}

void TTextControl::SetReadOnly(bool v) {
  FReadOnly = v;
  ApplyReadOnly();
}

// With nothing selected the clipboard keeps its content. A control whose MayCopy() is false
// refuses the whole cut and does not merely delete.
void TTextControl::CutToClipboard() {
  if (FReadOnly || !MayCopy() || SelLength() == 0) return;
  ProgramEdit([this] { WidgetCut(); });
}

// Needs no selection and does not ask MayCopy(), as nothing leaves the control.
void TTextControl::PasteFromClipboard() {
  if (FReadOnly) return;
  ProgramEdit([this] { WidgetPaste(); });
}

void TTextControl::DeleteSelection() {
  if (FReadOnly || SelLength() == 0) return;
  ProgramEdit([this] { WidgetDeleteSelection(); });
}

// Raises nothing itself: while FQuiet is above 0, TextChangedByWidget only notes the change in
// FChangedQuietly, which ProgramEdit reads afterwards.
void TTextControl::QuietEdit(const std::function<void()>& op) {
  // Lowers the depth on an exception too; a depth left above 0 would silence the user's typing
  // from then on. It is a counter so that quiet edits can nest.
  struct TQuiet {
    int& depth;
    explicit TQuiet(int& d) : depth(d) { ++depth; }
    ~TQuiet() { --depth; }
  } quiet(FQuiet);
  FChangedQuietly = false;
  op();
}

void TTextControl::ProgramEdit(const std::function<void()>& op) {
  QuietEdit(op);
  if (!FChangedQuietly) return;
  FChangedQuietly = false;
  // The change event below also covers what the user typed before, so leaving the control must not
  // raise a second one.
  FEdited = false;
  // Both events come after op, with FQuiet lowered again. A change tracking function may free the
  // control, so change is raised only while it is alive.
  if (Raise("changetracking")) Raise("change");
}

void TTextControl::TextChangedByWidget() {
  if (FQuiet > 0) {
    FChangedQuietly = true;
    return;
  }
  FEdited = true;
  Raise("changetracking");
}

// FEdited is cleared before the event, so a change function that moves the focus does not raise it
// again, and nothing is touched after Raise, which may free the control.
void TTextControl::EditFinished() {
  if (!FEdited) return;
  FEdited = false;
  Raise("change");
}

bool TTextControl::FilterEvent(QEvent* event) {
  // The change of an edited text comes before the exit event; a context
  // menu taking the focus for a moment ends no edit.
  if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    EditFinished();
  return false;
}

// Looks the index up by name because it differs between families: the typing event that Events
// inserts at 2 moves the later ones up by one.
bool TTextControl::Raise(const char* name) { return Fire(Family().EventIndex(name)).Alive; }

// ---------------------------------------------------------------- the rows

namespace textcontrol {

void SetFamilyRules(TGuiFamily& f, const char* what, const char* word) {
  f.SetErrorTexts({{0, "No error"}, {1, what}, {2, "Invalid parent"}, {3, "Invalid value"}, {4, "Create failed"}});
  // A parent must be something that shows: a window or a control.
  f.ParentKind = &kUIObjectKind;
  f.AlignMap = TAlignMap::Subset;
  f.Input.ShiftLetters = "SCA";
  f.ReportWord = QString::fromLatin1(word);
  f.ResultReportWord = f.ReportWord + QStringLiteral(" Event");
}

QVector<TEventDef> Events(bool typing) {
  QVector<TEventDef> e = InputEvents({"change", "changetracking", "enter", "exit", "keydown", "keyup", "click",
                                      "dblclick", "mousedown", "mouseup", "mousemove", "mouseenter", "mouseleave",
                                      "resize", "dragenter", "dragover", "dragdrop", "dragleave"});
  if (typing) e.insert(2, TEventDef{"typing"});
  return e;
}

namespace {

using T = TTextControl;

template <class V>
using TLookProp = TGuiProp<T, V>;

// One field of the look as a property.
template <class V, V TTextLook::*Field>
TLookProp<V> LookField() {
  // The setter copies the look, changes one field and hands the whole back, so SetLook pushes it
  // to the widget.
  return {[](T& c) { return c.Look().*Field; },
          [](T& c, V v) {
            TTextLook look = c.Look();
            look.*Field = v;
            c.SetLook(look);
          }};
}

}  // namespace

void HeadRows(TGuiRegistrar& r, TTextControl* (*make)(), float width, float height) {
  auto place = [make](TGuiObject* parent, float x, float y, float w, float h, const QString* text) {
    TTextControl* c = make();
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    if (text) c->SetText(*text);
    return c;
  };
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [=](TGuiCall&, TGuiObject* p) { return place(p, 0, 0, width, height, nullptr); });
  r.Creator(QStringLiteral("#@#nnnn"), [=](TGuiCall& c, TGuiObject* p) {
    return place(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4), nullptr);
  });
  r.Creator(QStringLiteral("#@#nnnn$"), [=](TGuiCall& c, TGuiObject* p) {
    return place(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4), &c.Text(5));
  });
  r.Free();
  r.Prop(QStringLiteral("_text"), TGuiProp<T, QString>{[](T& c) { return c.AllText(); },
                                                      [](T& c, QString v) { c.SetText(v); }});
}

void TextLengthRow(TGuiRegistrar& r) {
  r.Get<T>(QStringLiteral("_textlength@#"), [](T& c) { return int(c.AllText().size()); });
}

void RegisterLookProperties(const THandleKind& kind) {
  // The colour is a number here, while _fontcolor in FontRows reads and writes it as a string.
  RegisterProperty(kind, QStringLiteral("TextSettings.FontColor"),
                   TGuiProp<T, TAlphaColor>{[](T& c) { return c.Look().Color; },
                                            [](T& c, TAlphaColor v) {
                                              TTextLook look = c.Look();
                                              look.Color = v;
                                              c.SetLook(look);
                                            }});
  RegisterProperty(kind, QStringLiteral("TextSettings.Font.Size"), LookField<float, &TTextLook::Size>());
}

void ReadOnlyRows(TGuiRegistrar& r) {
  r.Prop(QStringLiteral("_readonly"), TGuiProp<T, bool>{[](T& c) { return c.ReadOnly(); },
                                                         [](T& c, bool v) { c.SetReadOnly(v); }});
}

void FontRows(TGuiRegistrar& r) {
  r.Prop(QStringLiteral("_fontfamily"), LookField<QString, &TTextLook::Family>());
  // Reads back the model's size, not the drawn one: a stored 5000 stays 5000 while the widget
  // draws 1000.
  r.Prop(QStringLiteral("_fontsize"), LookField<float, &TTextLook::Size>());
  r.Prop(QStringLiteral("_fontcolor"),
         TGuiProp<T, QString>{[](T& c) { return TUtils::AlphaColorToStr(c.Look().Color); },
                              [](T& c, QString v) {
                                TTextLook look = c.Look();
                                look.Color = TUtils::ColorToAlphaColor(v);
                                c.SetLook(look);
                              }});
  r.Prop(QStringLiteral("_bold"), LookField<bool, &TTextLook::Bold>());
  r.Prop(QStringLiteral("_italic"), LookField<bool, &TTextLook::Italic>());
  r.Prop(QStringLiteral("_underline"), LookField<bool, &TTextLook::Underline>());
  r.Prop(QStringLiteral("_strikeout"), LookField<bool, &TTextLook::StrikeOut>());
  r.Get<T>(QStringLiteral("_textalign@#"), [](T& c) { return NumberOfHorzAlign(c.TextAlign()); });
  // Any number but 1 and 2 becomes leading, so 7 reads back as 0.
  r.Set<T>(QStringLiteral("_textalign#@#n"), [](T& c, TGuiCall& call) { c.SetTextAlign(HorzAlignOfNumber(call.Int(1))); });
}

void SelectionRows(TGuiRegistrar& r) {
  // A new start moves the caret there and selects nothing; a new length
  // selects from the start.
  r.Get<T>(QStringLiteral("_selstart@#"), [](T& c) { return c.SelStart(); });
  r.Set<T>(QStringLiteral("_selstart#@#n"), [](T& c, TGuiCall& call) { c.Select(call.Int(1), 0); });
  r.Get<T>(QStringLiteral("_sellength@#"), [](T& c) { return c.SelLength(); });
  // Set the start before the length, because a new start drops the old length: start 3 then length
  // 4 selects positions 3 to 6.
  r.Set<T>(QStringLiteral("_sellength#@#n"), [](T& c, TGuiCall& call) { c.Select(c.SelStart(), call.Int(1)); });
  r.Get<T>(QStringLiteral("_seltext$@#"), [](T& c) { return c.SelText(); });
  r.Set<T>(QStringLiteral("_selectall#@#"), [](T& c, TGuiCall&) { c.SelectAll(); });
  r.Set<T>(QStringLiteral("_clearselection#@#"), [](T& c, TGuiCall&) { c.Select(c.SelStart(), 0); });
}

void EditingRows(TGuiRegistrar& r, const QString& deleteSuffix) {
  r.Set<T>(QStringLiteral("_gotoend#@#"), [](T& c, TGuiCall&) { c.GoToTextEnd(); });
  r.Set<T>(QStringLiteral("_gotobegin#@#"), [](T& c, TGuiCall&) { c.GoToTextBegin(); });
  r.Set<T>(QStringLiteral("_copy#@#"), [](T& c, TGuiCall&) { c.CopyToClipboard(); });
  // Cut, paste and delete pass through ProgramEdit, so they raise the program's change events and
  // leave a read-only control as it is.
  r.Set<T>(QStringLiteral("_cut#@#"), [](T& c, TGuiCall&) { c.CutToClipboard(); });
  r.Set<T>(QStringLiteral("_paste#@#"), [](T& c, TGuiCall&) { c.PasteFromClipboard(); });
  r.Set<T>(deleteSuffix, [](T& c, TGuiCall&) { c.DeleteSelection(); });
}

void PlacementRows(TGuiRegistrar& r, bool fourMargins) {
  gui::PositionProps(r);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), true);
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  if (fourMargins) {
    gui::MarginProps(r);
  } else {
    r.Prop(QStringLiteral("_marginleft"), gui::MarginLeft);
    r.Prop(QStringLiteral("_margintop"), gui::MarginTop);
    gui::Margins(r, QStringLiteral("_margins#@#nnnn"));
    gui::Margin(r, QStringLiteral("_margin#@#n"));
  }
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_enabled"), gui::Enabled);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  gui::IsFocused(r);
  gui::SetFocus(r);
  gui::ResetFocus(r);
  r.Prop(QStringLiteral("_taborder"), gui::TabOrder);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  gui::ParentAndZOrder(r);
}

}  // namespace textcontrol
