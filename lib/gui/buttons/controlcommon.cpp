/*
 * Turns one set of settings per unit into working controls and function-table entries. A unit
 * copies its points into the frame's family settings once, at construction; registration then
 * walks the unit's key list and finds for each key the unit's own row, a shared row or an event
 * row. When a program calls a creator, the unit's Make function builds the control and the caption
 * is put on it afterwards. Caption and font setters store the value first and then push it to the
 * widget, so the getters read the stored settings and not the widget. Some rows keep the address
 * of the points, so a unit must outlive the entries made from it.
 */
#include "lib/gui/buttons/controlcommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/errors.h"
#include "lib/gui/frame/bridge.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/showntext.h"

// ------------------------------------------------------------- the points

TControlPoints TControlPoints::ButtonStyle(const char* prefix, const THandleKind& kind) {
  // The member defaults of TControlPoints already are the button values, so only the identity is
  // filled in here; changing a default in the struct changes every unit built on this style.
  TControlPoints p;
  p.Prefix = prefix;
  p.Kind = &kind;
  return p;
}

// Sets just the points that differ from the struct's defaults. Kind is kept by address, so the
// kind passed in must live as long as the unit.
TControlPoints TControlPoints::ValueStyle(const char* prefix, const THandleKind& kind) {
  TControlPoints p;
  p.Prefix = prefix;
  p.Kind = &kind;
  p.Clear = TClearRule::OnSuccess;
  p.SetterResult = TSetterResult::Nil;
  p.Fail = TFailRule::Record;
  p.ButtonFirst = false;
  p.ShiftLetters = "SACM";
  // No member is left to the style, so the stored family, size, style and colour all apply from
  // the first ApplyTextSettings.
  p.Styled = 0;
  p.LongParentTexts = true;
  return p;
}

namespace {

// The events every unit takes from the input adapter, by name; others
// are raised by the unit itself.
TEventDef ControlEvent(const char* name, const TControlPoints& p) {
  // A click taken from the widget is declared as an event without an input id; Clicked raises it
  // by its index in the family instead. With the click's input id it could be raised a second time
  // from the mouse press and release.
  if (p.ClickFromWidget && std::strcmp(name, "click") == 0) return {"click", TEventId::Other};
  return InputEvent(name, {"kcs", p.ButtonFirst ? "bxys" : "bsxy", p.ButtonFirst ? "xys" : "sxy"});
}

}  // namespace

// Family is initialised from the member Points and not from the parameter, which has been moved
// from by then. This relies on Points being declared before Family in the class.
TControlUnit::TControlUnit(TControlPoints points)
    : Points(std::move(points)), Family(Points.Prefix, *Points.Kind) {
  TGuiFamily& f = Family;
  const TControlPoints& p = Points;
  if (p.LongParentTexts)
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent type"),
                     QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
  // The family may start with texts of its own; they are dropped so that a code the unit does not
  // list falls to UnknownText.
  f.ErrorTexts.clear();
  for (const auto& [code, text] : p.ErrorTexts) f.ErrorTexts.insert(code, QString::fromUtf8(text));
  f.UnknownText = QString::fromUtf8(p.UnknownText);
  f.CodeRule = p.CodeRule;
  f.Clear = p.Clear;
  f.SetterResult = p.SetterResult;
  f.Int = p.Int;
  f.Flag = p.Flag;
  f.Fail = p.Fail;
  f.FailCode = 1;
  // Creation has its own code, 4, for every unit, while other platform failures use 1 and free
  // uses the unit's choice.
  f.CreateFailCode = 4;
  f.FreeFailCode = p.FreeFailCode;
  f.AlignMap = TAlignMap::Subset;
  // The position in this list is the event's index, which EventIndex looks up and which sets the
  // order in which callbacks are cleared.
  for (const char* name : p.Events) f.Events.append(ControlEvent(name, p));
  f.Input.ShiftLetters = p.ShiftLetters;
  // Units with the shift cell first number the buttons from 1 and keep 0 for any other button; the
  // rest keep the numbering the family starts with.
  if (!p.ButtonFirst) {
    f.Input.Buttons[0] = 1;
    f.Input.Buttons[1] = 2;
    f.Input.Buttons[2] = 3;
    f.Input.Buttons[3] = 0;
  }
  f.ReportWord = QString::fromUtf8(p.ReportWord);
  if (p.ResultReportWord) f.ResultReportWord = QString::fromUtf8(p.ResultReportWord);
}

// ------------------------------------------------------- the control class

TCommonControl::TCommonControl(TControlUnit& unit, const TControlPlace& at) : TGuiControl(unit.Family), FUnit(unit) {
  // Both calls run before the derived constructor's body, so parent and bounds are already settled
  // when the unit makes its widget.
  SetParent(at.Parent);
  SetBounds(at.Bounds.X, at.Bounds.Y, at.Bounds.W, at.Bounds.H);
}

// The click handler holds a pointer to this control but is tied to the button's lifetime. Without
// the disconnect, a button that outlives the control could call into a destroyed object.
// Disconnecting a connection that was never made does nothing.
TCommonControl::~TCommonControl() { QObject::disconnect(FClickConnection); }

// Returns true, which stops Qt's further handling, only when the mouse-down function freed the
// control; otherwise the event goes on to the widget as usual. Other event types, and controls
// that take no mouse, pass straight through.
bool TCommonControl::FilterEvent(QEvent* event) {
  if (event->type() != QEvent::MouseButtonDblClick || !TakesMouse()) return false;
  // Qt turns the second press of a double click into a double-click event;
  // it is a mouse down all the same (the double click follows).
  auto* me = static_cast<QMouseEvent*>(event);
  const QPointF p = WidgetToLocal(me->position());
  TInputInfo in;
  in.X = p.x();
  in.Y = p.y();
  in.Shift = TGuiBridge::ShiftFlags(me->modifiers(), me->buttons());
  in.Button = TGuiBridge::ButtonIndex(me->button());
  return !Fire(TEventId::MouseDown, in).Alive;
}

// May be called repeatedly: an existing connection ends it early, so one click never raises the
// event twice. It needs the widget to exist; called before that it does nothing, and a later call
// has to make the connection.
void TCommonControl::NeedClicks() {
  auto* button = qobject_cast<QAbstractButton*>(Widget());
  if (FClickConnection || !button || !FUnit.Points.ClickFromWidget) return;
  FClickConnection = QObject::connect(button, &QAbstractButton::clicked, button, [this] {
    try {
      Clicked();
    } catch (...) {
      // nothing escapes into Qt's event loop
    }
  });
}

// Removing the click function leaves the connection in place, since the unit itself may need it.
void TCommonControl::EventHooked(int index, bool hooked) {
  TGuiControl::EventHooked(index, hooked);
  if (hooked && index == FUnit.Family.EventIndex("click")) NeedClicks();
}

// The event function may free the control, so nothing here touches it after Fire.
void TCommonControl::Clicked() { Fire(FUnit.Family.EventIndex("click")); }

// ---------------------------------------------------------- text controls

TCaptionControl::TCaptionControl(TControlUnit& unit, const TControlPlace& at) : TCommonControl(unit, at) {
  // The application's font family, looked up once: many controls are made.
  static const QString family = QApplication::font().family();
  FSettings.Family = family;
  FSettings.Styled = unit.Points.Styled;
}

// The caption is stored unchanged, so Text returns what was set even when the widget shows less.
// Qt reads a single "&" as a shortcut mark, so each one is doubled: "Save & Exit" reaches the
// widget as "Save && Exit". ShowText is pure virtual here, so this must not be called from this
// class's constructor.
void TCaptionControl::SetText(const QString& text) {
  FText = text;
  QString shown = ShownText(text);
  if (shown.contains(QLatin1Char('&'))) shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  ShowText(shown);
}

// Clears one bit of the styled set: 31 without kStyledSize (2) leaves 29. A cleared bit is not set
// again by the other setters.
void TCaptionControl::Unstyle(std::uint8_t member) { FSettings.Styled &= std::uint8_t(~member); }

// The member must leave the styled set before the settings are applied, because ApplyTextSettings
// skips whatever the style still supplies.
void TCaptionControl::SetFontFamily(const QString& family) {
  Unstyle(kStyledFamily);
  FSettings.Family = family;
  ApplyTextSettings();
}

// The size is stored as given, even one that cannot be drawn such as 0 or a negative number;
// ApplyTextSettings decides what reaches the widget, and the getter returns the stored value.
void TCaptionControl::SetFontSize(float size) {
  Unstyle(kStyledSize);
  FSettings.Size = size;
  ApplyTextSettings();
}

void TCaptionControl::SetFontColor(TAlphaColor color) {
  Unstyle(kStyledFontColor);
  FSettings.FontColor = color;
  ApplyTextSettings();
}

// Adds or removes one flag and keeps the others: bold and italic (3) with bold switched off gives
// 2. The style bit covers all four flags together, so the first call for any of them puts the
// stored values of the other three in force too.
void TCaptionControl::SetFontStyle(std::uint8_t style, bool on) {
  Unstyle(kStyledStyle);
  if (on) FSettings.Style |= style;
  else FSettings.Style &= std::uint8_t(~style);
  ApplyTextSettings();
}

// Without a widget the settings are just kept, and the unit calls this again once the widget
// exists. The font is touched unless the style supplies family, size and style all three; the
// colour is decided separately.
void TCaptionControl::ApplyTextSettings() {
  QWidget* w = Widget();
  if (!w) return;
  const TCaptionSettings& s = FSettings;
  if ((s.Styled & (kStyledFamily | kStyledSize | kStyledStyle)) != (kStyledFamily | kStyledSize | kStyledStyle)) {
    // Starts from the application's font for this widget rather than its current one, so members
    // left to the style get the style's value and not a leftover. Size 12 becomes 9 points, and
    // sizes above 4096 are held at 3072 points.
    QFont f = QApplication::font(w);
    if (!(s.Styled & kStyledFamily) && !s.Family.isEmpty()) f.setFamily(s.Family);
    // Sizes are in units of 1/96 inch; a size Qt cannot draw keeps the style's.
    if (!(s.Styled & kStyledSize) && std::isfinite(s.Size) && s.Size >= 1)
      f.setPointSizeF(std::min(s.Size, 4096.0f) * 0.75);
    // All four flags are written, not just the ones that are on, so a flag that was switched off,
    // or that the application's font has, is really removed.
    if (!(s.Styled & kStyledStyle)) {
      f.setBold(s.Style & kFontBold);
      f.setItalic(s.Style & kFontItalic);
      f.setUnderline(s.Style & kFontUnderline);
      f.setStrikeOut(s.Style & kFontStrikeOut);
    }
    w->setFont(f);
  }
  if (!(s.Styled & kStyledFontColor)) {
    // Active and inactive text; disabled text stays the style's.
    QPalette pal = w->palette();
    // The alpha byte counts: 0xFF000000 is opaque black, while 0x00000000 is fully transparent.
    const QColor c = QColor::fromRgba(s.FontColor);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
      for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        pal.setColor(g, role, c);
    w->setPalette(pal);
  }
}

// ------------------------------------------------------------- the rows

namespace {

using C = TGuiControl;
using TShared = std::function<void(TGuiRegistrar&, const TControlPoints&, const QString&)>;

TGuiObject* MakeControl(const TControlPoints& p, TGuiCall& c, TGuiObject* parent, bool withText, bool withBounds) {
  // Argument 0 is the parent. With a caption the text is argument 1 and the bounds are 2 to 5;
  // without one the bounds are 1 to 4. They are read before Make runs.
  const std::size_t i = withText ? 2 : 1;
  const TRectF bounds = withBounds ? TRectF{c.Single(i), c.Single(i + 1), c.Single(i + 2), c.Single(i + 3)}
                                   : TRectF{0, 0, p.DefaultWidth, p.DefaultHeight};
  TCommonControl* made = p.Make({parent, bounds});
  try {
    // The cast is unchecked, so a unit that sets DefaultText must make controls derived from
    // TCaptionControl. An empty default still counts as having text; only null means none.
    if (p.DefaultText)
      static_cast<TCaptionControl*>(made)->SetText(withText ? c.Text(1) : QString::fromUtf8(p.DefaultText));
  } catch (...) {
    // The control already has its parent at this point, so a failure while setting the caption
    // must free it before the error goes on, or a half-made control would stay behind.
    FreeGuiObject(made);
    throw;
  }
  return made;
}

// Runs while the rows are being registered, not when a program calls them. A unit without text
// that lists a caption or font key therefore fails at startup.
void NeedsText(const TControlPoints& p, const QString& suffix) {
  if (!p.DefaultText)
    throw EBasicError(QString::fromUtf8(p.Prefix) + suffix + QStringLiteral(": the unit has no text"));
}

// Adds the getter and setter rows of one property, for example "_x@#" and "_x#@#n"; the last
// letter follows from the value type. The lambdas copy the name and the property because they are
// run long after this call returns.
template <class V>
void AddProp(QHash<QString, TShared>& rows, const char* name, TGuiProp<C, V> prop) {
  const QString n = QString::fromLatin1(name);
  rows.insert(n + QStringLiteral("@#"), [n, prop](TGuiRegistrar& r, const TControlPoints&, const QString&) {
    r.GetterOf(n, prop);
  });
  rows.insert(n + QStringLiteral("#@#") + QLatin1Char(SetterLetter<V>()),
              [n, prop](TGuiRegistrar& r, const TControlPoints&, const QString&) { r.SetterOf(n, prop); });
}

// A font style flag: the getter and the setter.
void AddStyle(QHash<QString, TShared>& rows, const char* name, std::uint8_t style) {
  const QString n = QString::fromLatin1(name);
  rows.insert(n + QStringLiteral("@#"), [style](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
    NeedsText(p, s);
    r.Get<TCaptionControl>(s, [style](TCaptionControl& t) { return (t.Settings().Style & style) != 0; });
  });
  rows.insert(n + QStringLiteral("#@#n"), [style](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
    NeedsText(p, s);
    r.Set<TCaptionControl>(s, [style](TCaptionControl& t, TGuiCall& c) { t.SetFontStyle(style, c.Flag(1)); });
  });
}

// The table is built on first use and shared by every unit. Its entries hold no unit: the
// registrar, the points and the suffix are passed in when a row is registered, which is how one
// entry can serve units with different points.
const QHash<QString, TShared>& SharedRows() {
  static const QHash<QString, TShared> rows = [] {
    QHash<QString, TShared> t;
    auto add = [&t](const char* suffix, TShared f) { t.insert(QString::fromLatin1(suffix), std::move(f)); };
    // Wraps rows that need neither the points nor the suffix, so they can be written as plain
    // functions.
    auto plain = [&t](const char* suffix, void (*f)(TGuiRegistrar&)) {
      t.insert(QString::fromLatin1(suffix), [f](TGuiRegistrar& r, const TControlPoints&, const QString&) { f(r); });
    };
    // Errors.
    plain("_error@", [](TGuiRegistrar& r) { r.ErrorCode(); });
    plain("_errormsg$@", [](TGuiRegistrar& r) { r.ErrorMessage(); });
    plain("_strerror$@n", [](TGuiRegistrar& r) { r.StrError(); });
    plain("_clearerror@", [](TGuiRegistrar& r) { r.ClearErrorBuiltin(); });
    // Creators: with or without a caption, with the default or the given bounds.
    for (const bool withText : {false, true})
      for (const bool withBounds : {false, true}) {
        // The two loops give four creators: "#@#", "#@#nnnn", "#@#$" and "#@#$nnnn". Only the two
        // with "$" demand a unit with text.
        const QString suffix = QStringLiteral("#@#") + (withText ? QStringLiteral("$") : QString()) +
                               (withBounds ? QStringLiteral("nnnn") : QString());
        t.insert(suffix, [withText, withBounds](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
          if (withText) NeedsText(p, s);
          const TControlPoints* points = &p;
          r.Creator(s, [points, withText, withBounds](TGuiCall& c, TGuiObject* parent) {
            return MakeControl(*points, c, parent, withText, withBounds);
          });
        });
      }
    plain("_free@#", [](TGuiRegistrar& r) { r.Free(); });
    // Geometry, margins, flags, opacity, tag, focus.
    AddProp(t, "_x", gui::X);
    AddProp(t, "_y", gui::Y);
    AddProp(t, "_width", gui::Width);
    AddProp(t, "_height", gui::Height);
    AddProp(t, "_marginleft", gui::MarginLeft);
    AddProp(t, "_margintop", gui::MarginTop);
    AddProp(t, "_marginright", gui::MarginRight);
    AddProp(t, "_marginbottom", gui::MarginBottom);
    AddProp(t, "_visible", gui::Visible);
    AddProp(t, "_enabled", gui::Enabled);
    AddProp(t, "_hittest", gui::HitTest);
    AddProp(t, "_opacity", gui::Opacity);
    AddProp(t, "_tag", gui::Tag);
    AddProp(t, "_taborder", gui::TabOrder);
    AddProp(t, "_canfocus", gui::CanFocus);
    // Whether the four values are applied as one change or one after the other is fixed per unit
    // when the row is registered.
    add("_bounds#@#nnnn", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      gui::Bounds(r, s, p.BoundsOneCall);
    });
    add("_move#@#nn", [](TGuiRegistrar& r, const TControlPoints&, const QString& s) { gui::Move(r, s); });
    add("_size#@#nn", [](TGuiRegistrar& r, const TControlPoints&, const QString& s) { gui::Size(r, s); });
    add("_margins#@#nnnn", [](TGuiRegistrar& r, const TControlPoints&, const QString& s) { gui::Margins(r, s); });
    add("_margin#@#n", [](TGuiRegistrar& r, const TControlPoints&, const QString& s) { gui::Margin(r, s); });
    plain("_align@#", [](TGuiRegistrar& r) { gui::AlignGetter(r, QStringLiteral("_align")); });
    plain("_align#@#n", [](TGuiRegistrar& r) { gui::AlignSetter(r, QStringLiteral("_align")); });
    plain("_dragmode@#", [](TGuiRegistrar& r) { gui::DragModeGetter(r, QStringLiteral("_dragmode")); });
    add("_dragmode#@#n", [](TGuiRegistrar& r, const TControlPoints& p, const QString&) {
      gui::DragModeSetter(r, QStringLiteral("_dragmode"), p.DragModeAsFlag);
    });
    plain("_isfocused@#", gui::IsFocused);
    plain("_setfocus#@#", gui::SetFocus);
    plain("_resetfocus#@#", gui::ResetFocus);
    // Parent and z-order.
    plain("_parent#@#", gui::ParentGet);
    plain("_parent#@##", gui::ParentSet);
    plain("_bringtofront#@#", gui::BringToFront);
    plain("_sendtoback#@#", gui::SendToBack);
    plain("_clearcallbacks#@#", [](TGuiRegistrar& r) { r.ClearCallbacks(); });
    // Caption and font.
    add("_text$@#", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Get<TCaptionControl>(s, [](TCaptionControl& c) { return c.Text(); });
    });
    add("_text#@#$", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Set<TCaptionControl>(s, [](TCaptionControl& c, TGuiCall& call) { c.SetText(call.Text(1)); });
    });
    add("_fontfamily$@#", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Get<TCaptionControl>(s, [](TCaptionControl& c) { return c.Settings().Family; });
    });
    add("_fontfamily#@#$", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Set<TCaptionControl>(s, [](TCaptionControl& c, TGuiCall& call) { c.SetFontFamily(call.Text(1)); });
    });
    add("_fontsize@#", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Get<TCaptionControl>(s, [](TCaptionControl& c) { return c.Settings().Size; });
    });
    add("_fontsize#@#n", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Set<TCaptionControl>(s, [](TCaptionControl& c, TGuiCall& call) { c.SetFontSize(call.Single(1)); });
    });
    add("_fontcolor$@#", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      r.Get<TCaptionControl>(s, [](TCaptionControl& c) { return TUtils::AlphaColorToStr(c.Settings().FontColor); });
    });
    add("_fontcolor#@#$", [](TGuiRegistrar& r, const TControlPoints& p, const QString& s) {
      NeedsText(p, s);
      const TControlPoints* points = &p;
      r.Set<TCaptionControl>(s, [points](TCaptionControl& c, TGuiCall& call) {
        // When the unit's own parser returns false the setter ends before SetFontColor, so both
        // the colour and its styled bit stay as they were. Without a parser the text is converted
        // directly and the result is applied in every case.
        TAlphaColor color = 0;
        if (!points->ParseFontColor) color = TUtils::ColorToAlphaColor(call.Text(1));
        else if (!points->ParseFontColor(call, call.Text(1), color)) return;
        c.SetFontColor(color);
      });
    });
    AddStyle(t, "_bold", kFontBold);
    AddStyle(t, "_italic", kFontItalic);
    AddStyle(t, "_underline", kFontUnderline);
    AddStyle(t, "_strikeout", kFontStrikeOut);
    return t;
  }();
  return rows;
}

// "_on<event>#@#$" and "_on<event>$@#" of any event of the unit.
bool AddEventRow(TGuiRegistrar& r, const QString& suffix) {
  // Cuts the event name out of the key: "_onclick#@#$" has 12 characters, less 3 for "_on" and 4
  // for the setter's tail leaves the 5 of "click"; a getter's tail "$@#" takes 3.
  if (!suffix.startsWith(QLatin1String("_on"))) return false;
  const bool setter = suffix.endsWith(QLatin1String("#@#$"));
  if (!setter && !suffix.endsWith(QLatin1String("$@#"))) return false;
  const QString name = suffix.mid(3, suffix.size() - 3 - (setter ? 4 : 3));
  for (const TEventDef& e : r.Fam.Events) {
    if (name != QLatin1String(e.Name)) continue;
    if (setter) r.EventSetter(e.Name);
    else r.EventGetter(e.Name);
    return true;
  }
  // An event the unit does not declare ends here, and RegisterControlUnit turns the false into an
  // error.
  return false;
}

}  // namespace

void RegisterControlUnit(TFunctionTable& table, TControlUnit& unit, TEventTarget target,
                         std::initializer_list<const char*> order, const TOwnRows& own) {
  // The explicit vector selects the other overload; passing the list on as it is would call this
  // function again.
  RegisterControlUnit(table, unit, target, std::vector<const char*>(order), own);
}

// The order of the keys is the order of registration. For each key the unit's own row wins over a
// shared one, and event names are tried last, so a unit can replace a shared row by listing the
// same key in `own`.
void RegisterControlUnit(TFunctionTable& table, TControlUnit& unit, TEventTarget target,
                         const std::vector<const char*>& order, const TOwnRows& own) {
  TGuiRegistrar r(table, unit.Family, target);
  const QHash<QString, TShared>& shared = SharedRows();
  for (const char* key : order) {
    const QString suffix = QString::fromLatin1(key);
    // Keys are compared by their characters, since equal literals may have different addresses. An
    // own row whose key is not in `order` is not registered, and nothing reports it.
    auto mine = std::find_if(own.begin(), own.end(), [key](const auto& row) { return qstrcmp(row.first, key) == 0; });
    if (mine != own.end()) {
      mine->second(r, suffix);
      continue;
    }
    if (auto it = shared.constFind(suffix); it != shared.constEnd()) {
      it.value()(r, unit.Points, suffix);
      continue;
    }
    // The throw comes in the middle of the walk, so the keys before the unknown one have already
    // been handled.
    if (!AddEventRow(r, suffix))
      throw EBasicError(QString::fromUtf8(unit.Points.Prefix) + suffix + QStringLiteral(": no row for this key"));
  }
}
