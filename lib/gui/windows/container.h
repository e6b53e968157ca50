#pragma once
// Layouts and panels: one container class and one key table on the GUI
// frame, with what differs between the two families as data. A layout is an
// invisible container that takes no hits until asked; a panel draws the
// style's panel, takes hits at once, and, once its style is applied, counts
// the style's object as its first child.

#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

struct TContainerSpec {
  const char* Prefix;     // "layout": keys and handle messages
  const char* Word;       // "Layout": error texts and console lines
  const char* ClassName;  // "TBasLayout"
  const THandleKind& Kind;
  TGuiFamily& (*Family)();
  bool Drawn;            // the style's panel look and its style object
  bool HitTest;          // a new container takes hits
  bool PaintEvent;       // a paint event with built-ins
  bool DragBuiltins;     // built-ins for the four drag events
  bool BoundsInOneCall;  // "_bounds": one change, or x, y, width, height each
};

class TBasContainer : public TGuiControl {
public:
  explicit TBasContainer(const TContainerSpec& spec);
  QString ClassName() const override { return QString::fromLatin1(FSpec.ClassName); }

  bool Styled() const { return FStyled; }
  int PlatformChildCount() const override { return FStyled ? 1 : 0; }
  THandle PlatformChild(int) const override { return FStyleObject.Handle(); }
  bool FilterEvent(QEvent* event) override;

private:
  const TContainerSpec& FSpec;
  bool FStyled = false;
  // Stands for the style's object among the children: it has an id of its
  // own that no handle check ever resolves.
  THandleObject FStyleObject;
};

// Sets a container family's texts, rules and events from its spec.
void SetUpContainerFamily(TGuiFamily& family, const TContainerSpec& spec);
// Adds the family's keys in their registration order.
void RegisterContainerLib(TFunctionTable& table, const TContainerSpec& spec, TEventTarget target);
