/*
 * Puts a native slider in front of the range that a track bar keeps in its model, and carries
 * changes both ways. The program's changes reach the slider through ShowRange; the user's moves
 * come back as slider positions through Slid, which turns them into a new value in the model.
 * ValueChanged then raises the two value events. The unit object built by TrackBarUnit holds the
 * texts, default size, event names and factory that RegisterTrackBarLib hands on together with the
 * list of keys.
 */
#include "lib/gui/buttons/trackbarlib.h"

#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "lib/gui/buttons/rangecontrol.h"

const THandleKind kTrackBarKind{"trackbar", &kControlKind};

namespace {

// Declared ahead because the two depend on each other: the class needs the unit in its constructor
// and events, and the unit's factory needs the complete class.
TControlUnit& TrackBarUnit();

class TBasTrackBar : public TRangeControl {
public:
  explicit TBasTrackBar(const TControlPlace& at) : TRangeControl(TrackBarUnit(), at) {
    auto* slider = new QSlider(Qt::Horizontal, HostWidget());
    // QSlider counts in integers, so the slider runs over a fixed scale and the doubles of the
    // model are mapped onto it. A new minimum or maximum moves the thumb but leaves this range
    // alone.
    slider->setRange(0, kScale);
    slider->setFocusPolicy(Qt::StrongFocus);
    SetWidget(slider, false);
    ShowRange();
    // The user's moves (thumb, keys, wheel) come through here; the program's
    // are shown with the signal blocked. The widget is the context and the
    // owner is looked up through it, so nothing reaches a freed track bar.
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [slider](int pos) {
      try {
        if (auto* self = dynamic_cast<TBasTrackBar*>(TGuiObject::OfWidget(slider))) self->Slid(pos);
      } catch (...) {
        // nothing escapes into Qt's event loop
      }
    });
  }
  QString ClassName() const override { return QStringLiteral("TBasTrackBar"); }

protected:
  void ShowRange() override {
    auto* slider = static_cast<QSlider*>(Widget());
    if (!slider) return;
    // Without the blocker, setValue would emit valueChanged and lead into Slid, which could put
    // the rounded scale position in place of the exact value in the model.
    QSignalBlocker quiet(slider);
    slider->setValue(ScalePosition());
    // Keys step by the frequency (at least one step of the scale), or by a
    // hundredth of the range; a page is a tenth.
    const TValueRange& r = Range();
    const double span = r.Max - r.Min;
    // The fallback when there is no frequency, or when the range is empty or too wide for a finite
    // span.
    int step = kScale / 100;
    if (r.Frequency > 0 && span > 0 && std::isfinite(span))
      step = int(std::clamp(std::round(r.Frequency / span * kScale), 1.0, double(kScale)));
    slider->setSingleStep(step);
    // A page is at least one step: a frequency of 25 over 0..100 makes the step a quarter of the
    // scale, and the page grows from a tenth to the same quarter.
    slider->setPageStep(std::max(step, kScale / 10));
  }
  void ShowOrientation() override {
    if (auto* slider = static_cast<QSlider*>(Widget()))
      slider->setOrientation(Vertical() ? Qt::Vertical : Qt::Horizontal);
  }
  // The thumb reports tracking, then the change; a track bar freed by the
  // first raises no second.
  void ValueChanged() override {
    if (Fire(TrackBarUnit().Family.EventIndex("tracking")).Alive) Fire(TrackBarUnit().Family.EventIndex("change"));
  }

private:
  void Slid(int pos) {
    if (Silenced()) return;
    // Opened before the value changes, since the events raised by the change run BASIC functions
    // that may free this track bar.
    TEventScope keep(this);
    SetScalePosition(pos);
  }
};

// The unit's keys in registration order.
const std::initializer_list<const char*> kKeys = {
    "_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#nnnn", "_free@#", "_value@#",
    "_value#@#n", "_min@#", "_min#@#n", "_max@#", "_max#@#n", "_frequency@#", "_frequency#@#n",
    "_orientation@#", "_orientation#@#n", "_x@#", "_x#@#n", "_y@#", "_y#@#n", "_width@#", "_width#@#n",
    "_height@#", "_height#@#n", "_bounds#@#nnnn", "_move#@#nn", "_size#@#nn", "_align@#", "_align#@#n",
    "_marginleft@#", "_marginleft#@#n", "_margintop@#", "_margintop#@#n", "_marginright@#", "_marginright#@#n",
    "_marginbottom@#", "_marginbottom#@#n", "_margins#@#nnnn", "_margin#@#n", "_visible@#", "_visible#@#n",
    "_enabled@#", "_enabled#@#n", "_opacity@#", "_opacity#@#n", "_isfocused@#", "_setfocus#@#",
    "_resetfocus#@#", "_taborder@#", "_taborder#@#n", "_canfocus@#", "_canfocus#@#n", "_tag@#", "_tag#@#n",
    "_hittest@#", "_hittest#@#n", "_dragmode@#", "_dragmode#@#n", "_parent#@#", "_parent#@##",
    "_bringtofront#@#", "_sendtoback#@#", "_onchange#@#$", "_onchange$@#", "_ontracking#@#$", "_ontracking$@#",
    "_onclick#@#$", "_onclick$@#", "_ondblclick#@#$", "_ondblclick$@#", "_onenter#@#$", "_onenter$@#",
    "_onexit#@#$", "_onexit$@#", "_onkeydown#@#$", "_onkeydown$@#", "_onkeyup#@#$", "_onkeyup$@#",
    "_onmousedown#@#$", "_onmousedown$@#", "_onmouseup#@#$", "_onmouseup$@#", "_onmousemove#@#$",
    "_onmousemove$@#", "_onmouseenter#@#$", "_onmouseenter$@#", "_onmouseleave#@#$", "_onmouseleave$@#",
    "_onresize#@#$", "_onresize$@#", "_ondragenter#@#$", "_ondragenter$@#", "_ondragover#@#$", "_ondragover$@#",
    "_ondragdrop#@#$", "_ondragdrop$@#", "_ondragleave#@#$", "_ondragleave$@#", "_clearcallbacks#@#",
};

TControlUnit& TrackBarUnit() {
  // Built by the first call and shared by all later ones, so the constructor, the events and the
  // registration work on the same unit.
  static TControlUnit unit([] {
    TControlPoints p = TControlPoints::ValueStyle("trackbar", kTrackBarKind);
    p.ErrorTexts = {{0, "No error"},     {1, "Invalid track bar"}, {2, "Invalid parent"},
                    {3, "Invalid value"}, {4, "Creation failed"},  {5, "Index out of range"}};
    p.ReportWord = "TrackBar";
    p.DefaultWidth = 100;
    p.DefaultHeight = 20;
    // ValueChanged finds "tracking" and "change" by name, so those two must stay in this list,
    // while their places in it do not matter to that method.
    p.Events = {"change",     "tracking",   "click",  "dblclick",  "enter",    "exit",
                "keydown",    "keyup",      "mousedown", "mouseup", "mousemove", "mouseenter",
                "mouseleave", "resize",     "dragenter", "dragover", "dragdrop", "dragleave"};
    p.Make = [](const TControlPlace& at) { return new TBasTrackBar(at); };
    return p;
  }());
  return unit;
}

}  // namespace

void RegisterTrackBarLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterControlUnit(table, TrackBarUnit(), {engine, console}, kKeys, RangeRows());
  RegisterRangeProperties(kTrackBarKind);
}
