/*
 * Builds layouts and panels from one control class, with a TContainerSpec choosing the look, the
 * events and some rules. SetUpContainerFamily fills the family's messages and event table, and
 * RegisterContainerLib adds the keys, whose creators all go through Make. The constructor picks
 * the widget, and FilterEvent later notes when a drawn container gets its style and so its first
 * child. Containers and creator rows hold the spec by reference or pointer, so it must outlive
 * them.
 */
#include "lib/gui/windows/container.h"

#include <QEvent>
#include <QFrame>
#include <QWidget>

#include "lib/gui/frame/controlrows.h"

namespace {

// Kind of the style objects' ids; never on the handle table.
const THandleKind kStyleObjectKind{"style object", nullptr};

QWidget* MakeWidget(bool drawn) {
  if (!drawn) return new QWidget;  // draws nothing: the parent shows through
  auto* panel = new QFrame;
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  panel->setAutoFillBackground(true);
  // Without a role of its own the panel would fill with the one it inherits from its parent.
  panel->setBackgroundRole(QPalette::Button);
  return panel;
}

QVector<TEventDef> ContainerEvents(const TContainerSpec& spec) {
  QVector<TEventDef> events = {
      {"click", TEventId::Click},
      {"dblclick", TEventId::DblClick},
      {"mousedown", TEventId::MouseDown, "bxys"},
      {"mouseup", TEventId::MouseUp, "bxys"},
      {"mousemove", TEventId::MouseMove, "xys"},
      {"mouseenter", TEventId::MouseEnter},
      {"mouseleave", TEventId::MouseLeave},
      {"mousewheel", TEventId::MouseWheel, "ws", TEventResult::Handled},
      {"resize", TEventId::Resize, "WH"},
      {"resized", TEventId::Resized, "WH"},
  };
  // The optional paint event shifts the drag events: dragenter has index 10 without it and 11 with
  // it.
  if (spec.PaintEvent) events.append({"paint", TEventId::Paint, "P"});
  // The drag events stay in the table either way; the flag says only whether they get built-ins.
  const bool drag = spec.DragBuiltins;
  events.append({"dragenter", TEventId::DragEnter, "xy", TEventResult::Ignored, drag});
  events.append({"dragover", TEventId::DragOver, "xy", TEventResult::DragMove, drag});
  events.append({"dragdrop", TEventId::DragDrop, "xy", TEventResult::Ignored, drag});
  events.append({"dragleave", TEventId::DragLeave, "", TEventResult::Ignored, drag});
  return events;
}

TGuiObject* Make(const TContainerSpec& spec, TGuiObject* parent, float x, float y, float w, float h) {
  auto* c = new TBasContainer(spec);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  c->SetAlign(TAlignLayout::None);
  return c;
}

}  // namespace

TBasContainer::TBasContainer(const TContainerSpec& spec) : TGuiControl(spec.Family()), FSpec(spec) {
  SetWidget(MakeWidget(spec.Drawn), true);
  SetHitTest(spec.HitTest);
}

// Returns false, so Qt goes on to polish the widget. FStyled lets this happen once, and a
// container that is not drawn never gets it, so its PlatformChildCount stays 0.
bool TBasContainer::FilterEvent(QEvent* event) {
  // Qt polishes a widget once, before it first shows: the moment the style
  // is applied, when the style's object joins the children.
  if (event->type() == QEvent::Polish && FSpec.Drawn && !FStyled) {
    FStyled = true;
    // Adding gives the object its id and removing takes it off the table at once, so PlatformChild
    // can report an id that resolves to nothing.
    THandleTable::Add(&FStyleObject, kStyleObjectKind);
    THandleTable::Remove(&FStyleObject);
  }
  return false;
}

void SetUpContainerFamily(TGuiFamily& f, const TContainerSpec& spec) {
  // The prefix fills the messages and the word starts a sentence: "layout" gives "Invalid or nil
  // layout", "Layout" gives "Layout creation failed".
  const QString kind = QString::fromLatin1(spec.Prefix);
  const QString word = QString::fromLatin1(spec.Word);
  f.HandleTexts = {QStringLiteral(": Nil %1 pointer").arg(kind), QStringLiteral(": Invalid %1 object").arg(kind),
                   QStringLiteral(": Invalid %1 pointer").arg(kind)};
  f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent object"),
                   QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
  f.ErrorTexts = {{0, QStringLiteral("No error")},
                  {1, QStringLiteral("Invalid or nil %1").arg(kind)},
                  {2, QStringLiteral("Invalid parent control")},
                  {3, QStringLiteral("Invalid value")},
                  {4, QStringLiteral("%1 creation failed").arg(word)},
                  {5, QStringLiteral("Invalid callback function")},
                  {6, QStringLiteral("Invalid control")}};
  f.UnknownWithCode = true;
  f.Events = ContainerEvents(spec);
  f.Input.ShiftLetters = "SCAMLRX";
  f.ReportWord = word;
  f.ReportThreeLines = true;
}

void RegisterContainerLib(TFunctionTable& table, const TContainerSpec& spec, TEventTarget target) {
  TGuiRegistrar r(table, spec.Family(), target);
  // The creators run after this call has returned, so they capture a pointer to the spec instead
  // of copying it.
  const TContainerSpec* s = &spec;
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [s](TGuiCall&, TGuiObject* p) { return Make(*s, p, 0, 0, 100, 100); });
  // Two numbers are a size at 0, 0; four are x, y, width and height. They start at argument 1,
  // after the parent.
  r.Creator(QStringLiteral("#@#nn"), [s](TGuiCall& c, TGuiObject* p) {
    return Make(*s, p, 0, 0, c.Single(1), c.Single(2));
  });
  r.Creator(QStringLiteral("#@#nnnn"), [s](TGuiCall& c, TGuiObject* p) {
    return Make(*s, p, c.Single(1), c.Single(2), c.Single(3), c.Single(4));
  });
  r.Free();
  gui::ParentGet(r);
  gui::ParentSet(r);
  gui::ChildCount(r);
  gui::Child(r);
  gui::BringToFront(r);
  gui::SendToBack(r);
  gui::PositionProps(r);
  // The spec decides whether this is one change or four in a row: x, y, width, then height.
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), spec.BoundsInOneCall);
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  gui::MarginProps(r);
  r.Prop(QStringLiteral("_paddingleft"), gui::PaddingLeft);
  r.Prop(QStringLiteral("_paddingtop"), gui::PaddingTop);
  r.Prop(QStringLiteral("_paddingright"), gui::PaddingRight);
  r.Prop(QStringLiteral("_paddingbottom"), gui::PaddingBottom);
  gui::Paddings(r, QStringLiteral("_paddings#@#nnnn"));
  gui::Padding(r, QStringLiteral("_padding#@#n"));
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_enabled"), gui::Enabled);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  r.Prop(QStringLiteral("_clipchildren"), gui::ClipChildren);
  r.Prop(QStringLiteral("_hittest"), gui::HitTest);
  r.Prop(QStringLiteral("_locked"), gui::Locked);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  gui::Invalidate(r);
  r.Events();
  r.ClearCallbacks();
}
