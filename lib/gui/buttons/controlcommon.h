#pragma once
// The frame of the button family and the value controls: buttons, speed
// buttons, check boxes, radio buttons, switches, progress bars and track
// bars. The seven units differ in a few settled points (when the error
// clears, what a failed setter returns, how numbers become integers and
// flags, the mouse cells and shift letters, the report words, the text
// settings the style supplies, the parent texts, the creator defaults, how
// bounds and drag mode are applied); a unit declares them as data in a
// TControlPoints and lists its keys in registration order. Every row the
// units share (errors, creators, free, geometry, align, margins, flags,
// opacity, tag, parent and z-order, event names, callbacks, focus, caption
// and font) is built here; a unit writes only the rows that are its own.
//
//   TControlUnit& ButtonUnit() {
//     static TControlUnit u([] {
//       TControlPoints p = TControlPoints::ButtonStyle("button", kButtonKind);
//       ...                                   // the unit's own values
//       return p;
//     }());
//     return u;
//   }
//   RegisterControlUnit(table, ButtonUnit(), target, kKeys, {{"_modalresult@#", ...}});

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/utils.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

// Members of the text settings that the style supplies; the control's own
// value of a member counts only once the member is left out.
enum TStyledSetting : std::uint8_t {
  kStyledFamily = 1,
  kStyledSize = 2,
  kStyledStyle = 4,
  kStyledFontColor = 8,
  kStyledOther = 16,
  kStyledAll = 31,
};

// Font styles.
enum TFontStyle : std::uint8_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

class TCommonControl;

// Where a new control goes: its parent and its bounds.
struct TControlPlace {
  TGuiObject* Parent = nullptr;
  TRectF Bounds;
};

// A unit's values of the variation points, and what it makes.
struct TControlPoints {
  const char* Prefix = "";
  const THandleKind* Kind = nullptr;
  // Error texts by code (0 "No error" included) and the text of any other code.
  std::vector<std::pair<int, const char*>> ErrorTexts;
  const char* UnknownText = "Unknown error";
  // When a successful built-in clears the error, what a failed setter
  // returns, and what a platform failure inside a built-in does (code 1).
  TClearRule Clear = TClearRule::OnCheck;
  TSetterResult SetterResult = TSetterResult::Handle;
  TFailRule Fail = TFailRule::Swallow;
  int FreeFailCode = 1;
  // Mouse cells: button, X, Y, shift ("@#nnn$", move "@#nn$") with buttons
  // 0, 1, 2; or button, shift, X, Y ("@#n$nn", move "@#$nn") with buttons
  // 1, 2, 3 and 0 for any other.
  bool ButtonFirst = true;
  const char* ShiftLetters = "SCA";
  // Console words of a failed event function: without and with a result
  // ("Button" / "Button Event"); one word for both when the second is null.
  const char* ReportWord = "";
  const char* ResultReportWord = nullptr;
  // The text settings the style supplies at creation (font setters leave
  // out their own member whatever this is).
  std::uint8_t Styled = kStyledAll;
  // Parent check texts: ": Nil pointer" ... or ": Nil parent pointer" ...
  bool LongParentTexts = false;
  // Numbers to integers (align, tag, tab order, ...), to flags, and the code
  // of _strerror$.
  TIntRule Int = TIntRule::Trunc;
  TFlagRule Flag = TFlagRule::NonZero;
  TCodeRule CodeRule = TCodeRule::Trunc;
  // _bounds#@#nnnn in one change (else x, y, width, height one by one);
  // drag mode as a flag (else as the ordinal).
  bool BoundsOneCall = true;
  bool DragModeAsFlag = true;
  // Creator defaults: the caption (null for units without text; a unit with
  // one makes TTextControls and may list the caption and font keys), the
  // size.
  const char* DefaultText = nullptr;
  float DefaultWidth = 80, DefaultHeight = 22;
  // The unit's events in the order of its fields (the order of
  // _clearcallbacks); the input events get their cells from the settings
  // above, any other name is one the unit raises itself.
  std::vector<const char*> Events;
  // The click comes from the widget's own click (a QAbstractButton, so
  // keys click as well), not from the frame's mouse press and release.
  bool ClickFromWidget = false;
  // Reads the text of _fontcolor#@#$; false leaves the colour as it is (the
  // parser records its own failure on the call). Default: a colour name or
  // "#" and six or eight hexadecimal digits, anything else opaque black.
  std::function<bool(TGuiCall&, const QString&, TAlphaColor&)> ParseFontColor;
  // Makes a control of the unit in the place given.
  std::function<TCommonControl*(const TControlPlace& at)> Make;

  // The values of buttons and speed buttons: a passed check clears the
  // error, setters return their handle, platform failures are swallowed.
  static TControlPoints ButtonStyle(const char* prefix, const THandleKind& kind);
  // The values of the other units: the error clears on success, failed
  // setters return nil, platform failures record code 1 with the message,
  // mouse cells with the shift first and buttons 1, 2, 3, shift letters
  // "SACM", one report word, an empty styled set, long parent texts.
  static TControlPoints ValueStyle(const char* prefix, const THandleKind& kind);
};

// A unit: its family (the frame's settings and error state) and its points.
class TControlUnit {
public:
  explicit TControlUnit(TControlPoints points);
  TControlUnit(const TControlUnit&) = delete;
  TControlUnit& operator=(const TControlUnit&) = delete;

  const TControlPoints Points;
  TGuiFamily Family;
};

// The control class every unit derives from. It takes its place first, so
// the unit makes its widget inside HostWidget() and Qt places it once.
class TCommonControl : public TGuiControl {
public:
  TCommonControl(TControlUnit& unit, const TControlPlace& at);
  ~TCommonControl() override;

  TControlUnit& ControlUnit() const { return FUnit; }
  // Units that filter events themselves call this one first: it turns the
  // second press of a double click into a mouse down.
  bool FilterEvent(QEvent* event) override;

protected:
  // Nothing of the family happens when Qt polishes a widget.
  bool ShowsWithParent() const override { return true; }
  // The click comes from the widget's own clicked signal (the widget is a
  // QAbstractButton), connected once something needs it: a click function,
  // or the unit's own use (NeedClicks). Most buttons of a big window never
  // need it.
  void NeedClicks();
  // The widget was clicked: raises the click event.
  virtual void Clicked();
  void EventHooked(int index, bool hooked) override;

private:
  TControlUnit& FUnit;
  QMetaObject::Connection FClickConnection;
};

// The text settings of a control with a caption.
struct TCaptionSettings {
  QString Family;
  float Size = 12;
  std::uint8_t Style = 0;              // TFontStyle bits
  TAlphaColor FontColor = 0xFF000000;  // opaque black
  std::uint8_t Styled = kStyledAll;    // TStyledSetting bits
};

// A control with a caption and text settings. The unit calls
// ApplyTextSettings once its widget exists (a unit whose style supplies
// nothing shows its own settings from the start).
class TCaptionControl : public TCommonControl {
public:
  TCaptionControl(TControlUnit& unit, const TControlPlace& at);

  // The whole caption, as set.
  const QString& Text() const { return FText; }
  void SetText(const QString& text);
  const TCaptionSettings& Settings() const { return FSettings; }
  // Each setter leaves its member out of the styled set first.
  void SetFontFamily(const QString& family);
  void SetFontSize(float size);
  void SetFontColor(TAlphaColor color);
  void SetFontStyle(std::uint8_t style, bool on);

protected:
  // Puts the part of the caption a control draws (ShownText) on the widget,
  // with "&" as a plain character.
  virtual void ShowText(const QString& text) = 0;
  // Gives the widget the font and text colour of the settings, where the
  // style does not supply them.
  virtual void ApplyTextSettings();

private:
  void Unstyle(std::uint8_t member);
  QString FText;
  TCaptionSettings FSettings;
};

// One row of a unit's own: adds the entry for the suffix given.
using TRowAdder = std::function<void(TGuiRegistrar&, const QString& suffix)>;
using TOwnRows = std::vector<std::pair<const char*, TRowAdder>>;

// A unit's own getter (body(T&) gives the value) or setter (body(T&,
// TGuiCall&) applies the arguments) on its class T, under the suffix given.
template <class T, class F>
TRowAdder OwnGetter(F body) {
  return [body](TGuiRegistrar& r, const QString& suffix) { r.Get<T>(suffix, body); };
}
template <class T, class F>
TRowAdder OwnSetter(F body) {
  return [body](TGuiRegistrar& r, const QString& suffix) { r.Set<T>(suffix, body); };
}

// Registers a unit: each suffix of `order` ("_error@", "#@#", "_x#@#n", ...)
// in that order, by the unit's own row when `own` has one, otherwise by the
// shared row. Throws when a suffix has neither.
void RegisterControlUnit(TFunctionTable& table, TControlUnit& unit, TEventTarget target,
                         std::initializer_list<const char*> order, const TOwnRows& own = {});
// The same with an order that units put together (units whose lists differ
// by a few keys).
void RegisterControlUnit(TFunctionTable& table, TControlUnit& unit, TEventTarget target,
                         const std::vector<const char*>& order, const TOwnRows& own = {});
