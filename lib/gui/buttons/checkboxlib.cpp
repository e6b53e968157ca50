#include "lib/gui/buttons/checkboxlib.h"

#include "lib/gui/buttons/checkable.h"

const THandleKind kCheckBoxKind{"checkbox", &kControlKind};

namespace {

TControlUnit& CheckBoxUnit();

class TBasCheckBox : public TCheckableControl {
public:
  explicit TBasCheckBox(const TControlPlace& at) : TCheckableControl(CheckBoxUnit(), at, TWidgetKind::CheckBox) {}
  QString ClassName() const override { return QStringLiteral("TBasCheckBox"); }
};

// The font colour text: an optional "#", then hexadecimal digits, six of
// them opaque; the low 32 bits are alpha, red, green, blue ("#123" is a
// transparent colour). Colour names are not hexadecimal: code 3.
bool ParseFontColor(TGuiCall& c, const QString& text, TAlphaColor& color) {
  return RunRecorded(c, 3, [&] {
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
    color = TAlphaColor(HexNumber(digits));
  });
}

TControlUnit& CheckBoxUnit() {
  static TControlUnit unit([] {
    TControlPoints p = CheckablePoints("checkbox", kCheckBoxKind);
    p.ErrorTexts = {{0, "No error"},     {1, "Invalid checkbox pointer"},  {2, "Invalid parent pointer"},
                    {3, "Invalid value"}, {4, "Failed to create checkbox"}, {5, "Index out of range"}};
    // Platform failures pass silently, but for the colour and free (code 3).
    p.Fail = TFailRule::Swallow;
    p.FreeFailCode = 3;
    p.ReportWord = "CheckBox";
    p.BoundsOneCall = false;
    p.ParseFontColor = ParseFontColor;
    p.Make = [](const TControlPlace& at) { return new TBasCheckBox(at); };
    return p;
  }());
  return unit;
}

}  // namespace

void RegisterCheckBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterIsChecked(kCheckBoxKind);
  RegisterControlUnit(table, CheckBoxUnit(), {engine, console}, CheckableKeys(false), CheckedRows());
}
