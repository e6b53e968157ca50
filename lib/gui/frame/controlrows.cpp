/*
 * Defines the properties and rows that families share, each a small lambda that works on the
 * object passed to it. A property holds only a getter and a setter, and gets its name when it is
 * passed to Prop. The functions add rows to the registrar in the order of their calls, with the
 * compound ones built from the single ones. Rows that set several values read them from the call,
 * starting at index 1.
 */
#include "lib/gui/frame/controlrows.h"

namespace gui {

namespace {

using C = TGuiControl;

// Works on a copy of the bounds and replaces one side, since the control's setters take all four
// at once. With left 1, top 2, right 3 and bottom 4, setting Left to 9 gives 9, 2, 3, 4.
template <float TBoundsF::*Side>
TBoundsF With(TBoundsF b, float v) {
  b.*Side = v;
  return b;
}

}  // namespace

const TFloatProp X{[](C& c) { return c.X(); }, [](C& c, float v) { c.SetX(v); }};
const TFloatProp Y{[](C& c) { return c.Y(); }, [](C& c, float v) { c.SetY(v); }};
const TFloatProp Width{[](C& c) { return c.Width(); }, [](C& c, float v) { c.SetWidth(v); }};
const TFloatProp Height{[](C& c) { return c.Height(); }, [](C& c, float v) { c.SetHeight(v); }};

// Setting one side reads the current margins and writes all four back, so it goes through the same
// SetMargins as the compound rows.
const TFloatProp MarginLeft{[](C& c) { return c.Margins().Left; },
                            [](C& c, float v) { c.SetMargins(With<&TBoundsF::Left>(c.Margins(), v)); }};
const TFloatProp MarginTop{[](C& c) { return c.Margins().Top; },
                           [](C& c, float v) { c.SetMargins(With<&TBoundsF::Top>(c.Margins(), v)); }};
const TFloatProp MarginRight{[](C& c) { return c.Margins().Right; },
                             [](C& c, float v) { c.SetMargins(With<&TBoundsF::Right>(c.Margins(), v)); }};
const TFloatProp MarginBottom{[](C& c) { return c.Margins().Bottom; },
                              [](C& c, float v) { c.SetMargins(With<&TBoundsF::Bottom>(c.Margins(), v)); }};

// No group below registers the padding sides; a family that wants them passes them to Prop under a
// name of its own.
const TFloatProp PaddingLeft{[](C& c) { return c.Padding().Left; },
                             [](C& c, float v) { c.SetPadding(With<&TBoundsF::Left>(c.Padding(), v)); }};
const TFloatProp PaddingTop{[](C& c) { return c.Padding().Top; },
                            [](C& c, float v) { c.SetPadding(With<&TBoundsF::Top>(c.Padding(), v)); }};
const TFloatProp PaddingRight{[](C& c) { return c.Padding().Right; },
                              [](C& c, float v) { c.SetPadding(With<&TBoundsF::Right>(c.Padding(), v)); }};
const TFloatProp PaddingBottom{[](C& c) { return c.Padding().Bottom; },
                               [](C& c, float v) { c.SetPadding(With<&TBoundsF::Bottom>(c.Padding(), v)); }};

const TFloatProp Opacity{[](C& c) { return c.Opacity(); }, [](C& c, float v) { c.SetOpacity(v); }};
const TFloatProp RotationAngle{[](C& c) { return c.RotationAngle(); }, [](C& c, float v) { c.SetRotationAngle(v); }};

const TFlagProp Visible{[](C& c) { return c.Visible(); }, [](C& c, bool v) { c.SetVisible(v); }};
const TFlagProp Enabled{[](C& c) { return c.Enabled(); }, [](C& c, bool v) { c.SetEnabled(v); }};
const TFlagProp HitTest{[](C& c) { return c.HitTest(); }, [](C& c, bool v) { c.SetHitTest(v); }};
const TFlagProp ClipChildren{[](C& c) { return c.ClipChildren(); }, [](C& c, bool v) { c.SetClipChildren(v); }};
const TFlagProp Locked{[](C& c) { return c.Locked(); }, [](C& c, bool v) { c.SetLocked(v); }};
const TGuiProp<TGuiControl, std::int64_t> Tag{[](C& c) { return c.Tag(); },
                                              [](C& c, std::int64_t v) { c.SetTag(v); }};
const TGuiProp<TGuiControl, std::int16_t> TabOrder{[](C& c) { return c.TabOrder(); },
                                                   [](C& c, std::int16_t v) { c.SetTabOrder(v); }};

const TFlagProp CanFocus{[](C& c) { return c.CanFocus(); }, [](C& c, bool v) { c.SetCanFocus(v); }};

void PositionProps(TGuiRegistrar& r) {
  r.Prop(QStringLiteral("_x"), X);
  r.Prop(QStringLiteral("_y"), Y);
  r.Prop(QStringLiteral("_width"), Width);
  r.Prop(QStringLiteral("_height"), Height);
}

void MarginProps(TGuiRegistrar& r) {
  r.Prop(QStringLiteral("_marginleft"), MarginLeft);
  r.Prop(QStringLiteral("_margintop"), MarginTop);
  r.Prop(QStringLiteral("_marginright"), MarginRight);
  r.Prop(QStringLiteral("_marginbottom"), MarginBottom);
  Margins(r, QStringLiteral("_margins#@#nnnn"));
  Margin(r, QStringLiteral("_margin#@#n"));
}

void PaintedStateProps(TGuiRegistrar& r) {
  r.Prop(QStringLiteral("_visible"), Visible);
  r.Prop(QStringLiteral("_enabled"), Enabled);
  r.Prop(QStringLiteral("_opacity"), Opacity);
  r.Prop(QStringLiteral("_hittest"), HitTest);
  r.Prop(QStringLiteral("_tag"), Tag);
  r.Prop(QStringLiteral("_rotation"), RotationAngle);
}

void AlignProp(TGuiRegistrar& r, const QString& name) {
  AlignGetter(r, name);
  AlignSetter(r, name);
}

void AlignGetter(TGuiRegistrar& r, const QString& name) {
  // Copied so that the row keeps the family's map without holding on to the registrar, which is
  // only a reference here.
  const TAlignMap map = r.Fam.AlignMap;
  r.Get<C>(name + QStringLiteral("@#"), [map](C& c) { return AlignLayoutToBasicAlign(c.Align(), map); });
}

void AlignSetter(TGuiRegistrar& r, const QString& name) {
  r.Set<C>(name + QStringLiteral("#@#n"), [](C& c, TGuiCall& call) { c.SetAlign(call.Align(1)); });
}

void DragModeProp(TGuiRegistrar& r, const QString& name, bool asFlag) {
  DragModeGetter(r, name);
  DragModeSetter(r, name, asFlag);
}

void DragModeGetter(TGuiRegistrar& r, const QString& name) {
  r.Get<C>(name + QStringLiteral("@#"), [](C& c) { return c.DragMode() == TDragMode::Automatic ? 1 : 0; });
}

void DragModeSetter(TGuiRegistrar& r, const QString& name, bool asFlag) {
  r.Set<C>(name + QStringLiteral("#@#n"), [asFlag](C& c, TGuiCall& call) {
    if (asFlag) {
      c.SetDragMode(call.Flag(1) ? TDragMode::Automatic : TDragMode::Manual);
      return;
    }
    const int n = call.Int(1);
    // The range is tested before the cast, so no TDragMode outside the two modes is ever made; 2
    // or -1 leaves the mode as it was.
    if (n == 0 || n == 1) c.SetDragMode(TDragMode(n));
  });
}

void Bounds(TGuiRegistrar& r, const QString& suffix, bool oneCall) {
  r.Set<C>(suffix, [oneCall](C& c, TGuiCall& call) {
    // All four numbers are read before the control changes, whichever way they are applied.
    const float x = call.Single(1), y = call.Single(2), w = call.Single(3), h = call.Single(4);
    if (oneCall) {
      c.SetBounds(x, y, w, h);
      return;
    }
    // Field by field, each setter runs while the later fields still hold their old values:
    // whatever SetX sets off sees the old y, width and height. SetBounds gets all four together.
    c.SetX(x);
    c.SetY(y);
    c.SetWidth(w);
    c.SetHeight(h);
  });
}

// Two setter calls, x first, so work set off by SetX still sees the old y.
void Move(TGuiRegistrar& r, const QString& suffix) {
  r.Set<C>(suffix, [](C& c, TGuiCall& call) {
    c.SetX(call.Single(1));
    c.SetY(call.Single(2));
  });
}

void Size(TGuiRegistrar& r, const QString& suffix) {
  r.Set<C>(suffix, [](C& c, TGuiCall& call) {
    c.SetWidth(call.Single(1));
    c.SetHeight(call.Single(2));
  });
}

void Margins(TGuiRegistrar& r, const QString& suffix) {
  r.Set<C>(suffix, [](C& c, TGuiCall& call) {
    c.SetMargins({call.Single(1), call.Single(2), call.Single(3), call.Single(4)});
  });
}

void Margin(TGuiRegistrar& r, const QString& suffix) {
  r.Set<C>(suffix, [](C& c, TGuiCall& call) {
    // Read once and used for every side: 5 gives margins of 5 all round, in a single SetMargins
    // call.
    const float v = call.Single(1);
    c.SetMargins({v, v, v, v});
  });
}

void Paddings(TGuiRegistrar& r, const QString& suffix) {
  r.Set<TGuiObject>(suffix, [](TGuiObject& o, TGuiCall& call) {
    o.SetPadding({call.Single(1), call.Single(2), call.Single(3), call.Single(4)});
  });
}

void Padding(TGuiRegistrar& r, const QString& suffix) {
  r.Set<TGuiObject>(suffix, [](TGuiObject& o, TGuiCall& call) {
    const float v = call.Single(1);
    o.SetPadding({v, v, v, v});
  });
}

void ParentGet(TGuiRegistrar& r) {
  r.Get<TGuiObject>(QStringLiteral("_parent#@#"), [](TGuiObject& o) { return o.Parent(); });
}

void MoveInto(TGuiObject& o, TGuiObject* parent, TGuiCall& call) {
  try {
    o.SetParent(parent);
  } catch (const EStackRoom& e) {
    call.Fail(call.Fam.ParentTexts.OtherCode, e.Message());
  }
}

void ParentSet(TGuiRegistrar& r) {
  r.Set<TGuiObject>(QStringLiteral("_parent#@##"), [](TGuiObject& o, TGuiCall& call) {
    // A null from call.Parent ends the row with the object where it was, so this row never hands
    // MoveInto a nullptr and cannot take an object out of its parent.
    if (TGuiObject* p = call.Parent(1)) MoveInto(o, p, call);
  });
}

void ParentAndZOrder(TGuiRegistrar& r) {
  ParentGet(r);
  ParentSet(r);
  BringToFront(r);
  SendToBack(r);
}

// Counts the platform's own children together with the object's. Child numbers them the same way,
// so the two must change together, or a loop up to this count would miss children or run out of
// range.
void ChildCount(TGuiRegistrar& r) {
  r.Get<TGuiObject>(QStringLiteral("_childcount@#"),
                    [](TGuiObject& o) { return o.PlatformChildCount() + int(o.Children().size()); });
}

void Child(TGuiRegistrar& r, int rangeCode, const QString& rangeText) {
  // The text is captured by value because the row outlives this call, and the default argument is
  // a temporary.
  r.Act<TGuiObject>(QStringLiteral("_child#@#n"), [rangeCode, rangeText](TGuiObject& o, TGuiCall& call) {
    const int i = call.Int(1);
    const int lead = o.PlatformChildCount();
    if (i < 0 || i >= lead + o.Children().size()) {
      call.Fail(rangeCode, rangeText);
      return TAsmData();
    }
    // Platform children come first, then the object's own. With 2 platform children and 3 others,
    // index 1 is PlatformChild(1), index 3 is Children()[1], and 5 or -1 has already failed above.
    return TAsmData::Handle(i < lead ? o.PlatformChild(i) : o.Children()[i - lead]->Handle());
  });
}

void IsFocused(TGuiRegistrar& r) {
  // An object without a widget counts as not focused.
  r.Get<TGuiObject>(QStringLiteral("_isfocused@#"), [](TGuiObject& o) { return o.Widget() && o.Widget()->hasFocus(); });
}

void SetFocus(TGuiRegistrar& r) {
  r.Set<TGuiObject>(QStringLiteral("_setfocus#@#"), [](TGuiObject& o, TGuiCall&) {
    // QWidget::setFocus does not check the policy itself, so a widget that must not take the focus
    // is ruled out here.
    if (QWidget* w = o.Widget(); w && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
  });
}

void ResetFocus(TGuiRegistrar& r) {
  r.Set<TGuiObject>(QStringLiteral("_resetfocus#@#"), [](TGuiObject& o, TGuiCall&) {
    // Only the widget that holds the focus gives it up; resetting another object leaves the focus
    // where it is.
    if (QWidget* w = o.Widget(); w && w->hasFocus()) w->clearFocus();
  });
}

void BringToFront(TGuiRegistrar& r) {
  r.Set<TGuiObject>(QStringLiteral("_bringtofront#@#"), [](TGuiObject& o, TGuiCall&) { o.BringToFront(); });
}

void SendToBack(TGuiRegistrar& r) {
  r.Set<TGuiObject>(QStringLiteral("_sendtoback#@#"), [](TGuiObject& o, TGuiCall&) { o.SendToBack(); });
}

void Invalidate(TGuiRegistrar& r) {
  r.Set<TGuiObject>(QStringLiteral("_invalidate#@#"), [](TGuiObject& o, TGuiCall&) {
    // update() schedules the painting instead of doing it at once, so several calls in one handler
    // can merge into one paint event.
    if (QWidget* w = o.Widget()) w->update();
  });
}

}  // namespace gui
