#include "lib/gui/buttons/radiobuttonlib.h"

#include <QVector>

#include "lib/gui/buttons/checkable.h"

const THandleKind kRadioButtonKind{"radiobutton", &kControlKind};

namespace {

TControlUnit& RadioButtonUnit();

// Where a radio button's groups live: its window, or the top of a tree that
// lies in no window.
const TGuiObject* GroupRoot(const TGuiObject* o) {
  while (const TGuiObject* h = o->Holder()) o = h;
  return o;
}

class TBasRadioButton : public TCheckableControl {
public:
  explicit TBasRadioButton(const TControlPlace& at)
      : TCheckableControl(RadioButtonUnit(), at, TWidgetKind::RadioButton) {}
  QString ClassName() const override { return QStringLiteral("TBasRadioButton"); }

  const QString& GroupName() const { return FGroupName; }
  // Buttons already checked stay so until the next check in either group.
  void SetGroupName(const QString& name) { FGroupName = name; }

  // Checking unchecks the other checked buttons of the group: their change
  // events first, then this one's. Unchecking checks no other button.
  bool SetChecked(bool checked) override {
    if (!checked || IsChecked()) return TCheckableControl::SetChecked(checked);
    const QVector<THandle> losers = CheckedOthers();
    ChangeState(true);
    const THandle self = Handle();
    // Any change function may free any button, this one included: each
    // handle is looked up again after every call.
    for (THandle h : losers) {
      auto* b = ResolveHandle<TBasRadioButton>(h, kRadioButtonKind);
      if (b && b->ChangeState(false)) b->AnnounceChange();
    }
    auto* me = ResolveHandle<TBasRadioButton>(self, kRadioButtonKind);
    return me && me->AnnounceChange();
  }
  // A click checks the button; a checked one stays checked.
  void UserClicked() override {
    if (!IsChecked()) SetChecked(true);
  }

private:
  // The checked buttons of this one's group but itself.
  QVector<THandle> CheckedOthers() const {
    QVector<THandle> found;
    const TGuiObject* root = nullptr;
    for (TGuiObject* o : TGuiObject::AllObjects()) {
      if (o == this || o->Kind() != &kRadioButtonKind || o->FreePending()) continue;
      const auto* b = static_cast<const TBasRadioButton*>(o);
      if (!b->IsChecked() || b->FGroupName.compare(FGroupName, Qt::CaseInsensitive) != 0) continue;
      if (!root) root = GroupRoot(this);
      if (GroupRoot(b) == root) found.append(b->Handle());
    }
    return found;
  }

  QString FGroupName;
};

// The font colour text: "#" and three hexadecimal pairs, red, green, blue
// (opaque; characters after the seventh are ignored). A shorter text or
// one without "#" changes nothing; a pair that is not hexadecimal is code 3.
bool ParseFontColor(TGuiCall& c, const QString& text, TAlphaColor& color) {
  if (text.size() < 7 || text[0] != QLatin1Char('#')) return false;
  return RunRecorded(c, 3, [&] {
    const auto pair = [&text](int at) { return TAlphaColor(HexNumber(text.mid(at, 2))); };
    const TAlphaColor r = pair(1), g = pair(3), b = pair(5);
    color = 0xFF000000u | r << 16 | g << 8 | b;
  });
}

TControlUnit& RadioButtonUnit() {
  static TControlUnit unit([] {
    TControlPoints p = CheckablePoints("radiobutton", kRadioButtonKind);
    p.ErrorTexts = {{0, "No error"},     {1, "Invalid radio button pointer"},  {2, "Invalid parent pointer"},
                    {3, "Invalid value"}, {4, "Failed to create radio button"}, {5, "Index out of range"}};
    p.ReportWord = "RadioButton";
    p.ParseFontColor = ParseFontColor;
    p.Make = [](const TControlPlace& at) { return new TBasRadioButton(at); };
    return p;
  }());
  return unit;
}

using R = TBasRadioButton;

}  // namespace

void RegisterRadioButtonLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterIsChecked(kRadioButtonKind);
  TOwnRows rows = CheckedRows();
  rows.push_back({"_groupname$@#", [](TGuiRegistrar& r, const QString& s) {
                    r.Get<R>(s, [](R& b) { return b.GroupName(); });
                  }});
  rows.push_back({"_groupname#@#$", [](TGuiRegistrar& r, const QString& s) {
                    r.Set<R>(s, [](R& b, TGuiCall& c) { b.SetGroupName(c.Text(1)); });
                  }});
  // The colour without its alpha: "#RRGGBB".
  rows.push_back({"_fontcolor$@#", [](TGuiRegistrar& r, const QString& s) {
                    r.Get<R>(s, [](R& b) {
                      const TAlphaColor rgb = b.Settings().FontColor & 0xFFFFFFu;
                      return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
                    });
                  }});
  RegisterControlUnit(table, RadioButtonUnit(), {engine, console}, CheckableKeys(true), rows);
}
