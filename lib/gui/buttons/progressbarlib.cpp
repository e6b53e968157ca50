/*
 * Ties a native QProgressBar to the range model of TRangeControl and offers the pair to BASIC
 * programs. Registration fetches the control unit, which is built on first use, and hands it to
 * the function table with the key list and the shared range rows; the unit's Make function creates
 * the bars. A number set by a program goes into the range first, then the base class calls
 * ShowRange, which copies the resulting position to the widget. Nothing is read back from the
 * widget.
 */
#include "lib/gui/buttons/progressbarlib.h"

#include <QProgressBar>

#include "lib/gui/buttons/rangecontrol.h"

const THandleKind kProgressBarKind{"progressbar", &kControlKind};

namespace {

// Declared ahead because the constructor below needs the unit, while the unit's Make function
// needs the complete class.
TControlUnit& ProgressBarUnit();

class TBasProgressBar : public TRangeControl {
public:
  explicit TBasProgressBar(const TControlPlace& at) : TRangeControl(ProgressBarUnit(), at) {
    auto* bar = new QProgressBar(HostWidget());
    bar->setRange(0, kScale);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    // The bar has no input of its own: mouse input handled here stops here.
    SetWidget(bar, true);
    // The base constructor cannot reach this override, so the first position is set here, after
    // SetWidget. Orientation needs no such call: the native bar starts horizontal, as the model
    // does.
    ShowRange();
  }
  QString ClassName() const override { return QStringLiteral("TBasProgressBar"); }

protected:
  void ShowRange() override {
    // The bar counts in integers from 0 to kScale, so a range that is a quarter full arrives as
    // 2500.
    if (auto* bar = static_cast<QProgressBar*>(Widget())) bar->setValue(ScalePosition());
  }
  void ShowOrientation() override {
    if (auto* bar = static_cast<QProgressBar*>(Widget()))
      bar->setOrientation(Vertical() ? Qt::Vertical : Qt::Horizontal);
  }
};

// The unit's keys in registration order.
const std::initializer_list<const char*> kKeys = {
    "_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#nnnn", "_free@#", "_value@#",
    "_value#@#n", "_min@#", "_min#@#n", "_max@#", "_max#@#n", "_orientation@#", "_orientation#@#n", "_x@#",
    "_x#@#n", "_y@#", "_y#@#n", "_width@#", "_width#@#n", "_height@#", "_height#@#n", "_bounds#@#nnnn",
    "_move#@#nn", "_size#@#nn", "_align@#", "_align#@#n", "_marginleft@#", "_marginleft#@#n", "_margintop@#",
    "_margintop#@#n", "_marginright@#", "_marginright#@#n", "_marginbottom@#", "_marginbottom#@#n",
    "_margins#@#nnnn", "_margin#@#n", "_visible@#", "_visible#@#n", "_enabled@#", "_enabled#@#n", "_opacity@#",
    "_opacity#@#n", "_tag@#", "_tag#@#n", "_hittest@#", "_hittest#@#n", "_dragmode@#", "_dragmode#@#n",
    "_parent#@#", "_parent#@##", "_bringtofront#@#", "_sendtoback#@#", "_onclick#@#$", "_onclick$@#",
    "_ondblclick#@#$", "_ondblclick$@#", "_onmousedown#@#$", "_onmousedown$@#", "_onmouseup#@#$",
    "_onmouseup$@#", "_onmousemove#@#$", "_onmousemove$@#", "_onmouseenter#@#$", "_onmouseenter$@#",
    "_onmouseleave#@#$", "_onmouseleave$@#", "_onresize#@#$", "_onresize$@#", "_ondragenter#@#$",
    "_ondragenter$@#", "_ondragover#@#$", "_ondragover$@#", "_ondragdrop#@#$", "_ondragdrop$@#",
    "_ondragleave#@#$", "_ondragleave$@#", "_clearcallbacks#@#",
};

TControlUnit& ProgressBarUnit() {
  // Built once, at the first call; every later call returns the same unit.
  static TControlUnit unit([] {
    TControlPoints p = TControlPoints::ValueStyle("progressbar", kProgressBarKind);
    p.ErrorTexts = {{0, "No error"},     {1, "Invalid progress bar"}, {2, "Invalid parent"},
                    {3, "Invalid value"}, {4, "Creation failed"},     {5, "Index out of range"}};
    p.ReportWord = "ProgressBar";
    p.CodeRule = TCodeRule::TruncLow32;
    p.DefaultWidth = 100;
    p.DefaultHeight = 20;
    p.Events = {"click",      "dblclick", "mousedown", "mouseup",  "mousemove", "mouseenter",
                "mouseleave", "resize",   "dragenter", "dragover", "dragdrop",  "dragleave"};
    p.Make = [](const TControlPlace& at) { return new TBasProgressBar(at); };
    return p;
  }());
  return unit;
}

}  // namespace

void RegisterProgressBarLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // RangeRows also carries the "_frequency" rows, which kKeys does not list.
  RegisterControlUnit(table, ProgressBarUnit(), {engine, console}, kKeys, RangeRows());
  RegisterRangeProperties(kProgressBarKind);
}
