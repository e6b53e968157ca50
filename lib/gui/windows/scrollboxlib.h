#pragma once
// Scroll boxes: vertically scrolling containers. Controls made with a scroll
// box as their parent go into its content, which is as wide as the visible
// area and as tall as its children reach.

#include <QPointer>

#include "lib/gui/frame/guiobject.h"

class QScrollArea;
class TBasicEngine;
class TLineList;
class TFunctionTable;

class TBasScrollBox : public TGuiControl {
public:
  TBasScrollBox();
  QString ClassName() const override { return QStringLiteral("TVertScrollBox"); }

  QWidget* ContentWidget() const override { return FContent; }
  // Children align in the visible area: the box less its scroll bar.
  QSizeF ClientSize() const override { return {FViewWidth, Height()}; }
  void ChildrenChanged() override { UpdateContent(); }

  bool ShowScrollBars() const { return FShowBars; }
  void SetShowScrollBars(bool on);
  // The bounds of the content: the visible children with their margins and
  // the origin; as wide as the visible area, since the box never scrolls
  // sideways.
  float ContentWidth() const { return FViewWidth; }
  float ContentHeight() const;

protected:
  void SizeChanged(float oldW, float oldH) override;

private:
  float ContentTop() const;
  float ContentBottom() const;
  bool NeedsBar() const;
  float ViewWidth(bool bar) const;
  void UpdateContent();
  void RealignTo(float viewWidth, float oldW, float oldH);
  void ApplyContent();

  QScrollArea* FArea;
  QPointer<QWidget> FContent;
  float FViewWidth = 0;
  bool FShowBars = true;
  bool FUpdating = false;
};

void RegisterScrollBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
