#include "lib/gui/windows/scrollboxlib.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"

namespace {

const THandleKind kScrollBoxKind{"scroll box", &kControlKind};

TGuiFamily& ScrollBoxFamily() {
  static TGuiFamily f("scrollbox", kScrollBoxKind);
  static const bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil scroll box pointer"), QStringLiteral(": Invalid scroll box object"),
                     QStringLiteral(": Invalid scroll box pointer")};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent object"),
                     QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid or nil scroll box"}, {2, "Invalid parent control"},
                     {3, "Invalid value"}, {4, "Scroll box creation failed"}});
    f.UnknownWithCode = true;
    return true;
  }();
  (void)ready;
  return f;
}

// Pixels of a model length as the widgets get them.
int Pixels(float v) { return std::isfinite(v) ? int(std::clamp(std::round(double(v)), 0.0, 1e7)) : 0; }
int PixelsUp(float v) { return std::isfinite(v) ? int(std::clamp(std::ceil(double(v)), 0.0, 1e7)) : 0; }

}  // namespace

TBasScrollBox::TBasScrollBox() : TGuiControl(ScrollBoxFamily()) {
  FArea = new QScrollArea;
  FArea->setFrameShape(QFrame::NoFrame);
  FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FArea->setWidgetResizable(false);
  FContent = new QWidget;
  FArea->setWidget(FContent);
  // Transparent like any container: what lies behind the box shows.
  FContent->setAutoFillBackground(false);
  FArea->viewport()->setAutoFillBackground(false);
  SetWidget(FArea, false);
  // Children's widgets are kept within what of the content shows.
  QObject::connect(FArea->verticalScrollBar(), &QScrollBar::valueChanged, FArea, [area = FArea] {
    try {
      if (TGuiObject* box = TGuiObject::OfWidget(area)) box->ChildAreaChanged();
    } catch (...) {
    }
  });
}

void TBasScrollBox::SetShowScrollBars(bool on) {
  if (on == FShowBars) return;
  FShowBars = on;
  UpdateContent();
}

// By class, not by kind: a child being made has no handle yet.
float TBasScrollBox::ContentTop() const {
  float top = 0;
  for (const TGuiObject* o : Children())
    if (const auto* c = dynamic_cast<const TGuiControl*>(o); c && c->Visible())
      top = std::min(top, c->Y() - c->Margins().Top);
  return top;
}

float TBasScrollBox::ContentBottom() const {
  float bottom = 0;
  for (const TGuiObject* o : Children())
    if (const auto* c = dynamic_cast<const TGuiControl*>(o); c && c->Visible())
      bottom = std::max(bottom, c->Y() + c->Height() + c->Margins().Bottom);
  return bottom;
}

float TBasScrollBox::ContentHeight() const { return ContentBottom() - ContentTop(); }

bool TBasScrollBox::NeedsBar() const { return FShowBars && PixelsUp(ContentBottom()) > Pixels(Height()); }

float TBasScrollBox::ViewWidth(bool bar) const {
  const float extent = bar ? float(FArea->verticalScrollBar()->sizeHint().width()) : 0.0f;
  return std::max(0.0f, Width() - extent);
}

void TBasScrollBox::RealignTo(float viewWidth, float oldW, float oldH) {
  FViewWidth = viewWidth;
  // The children's moves come back here; they are looked at once afterwards.
  struct TBusy {
    bool& flag;
    bool was;
    explicit TBusy(bool& f) : flag(f), was(std::exchange(f, true)) {}
    ~TBusy() { flag = was; }
  } busy(FUpdating);
  Realign(oldW, oldH);
}

void TBasScrollBox::UpdateContent() {
  if (FUpdating) return;
  TEventScope keep(this);
  // The scroll bar takes its width from the children once they reach below
  // the box; aligning them to the narrower width may change their heights,
  // so a second look, and no more, settles it.
  for (int pass = 0; pass < 2; ++pass) {
    const float view = ViewWidth(NeedsBar());
    if (view == FViewWidth) break;
    RealignTo(view, FViewWidth, Height());
  }
  ApplyContent();
}

void TBasScrollBox::SizeChanged(float oldW, float oldH) {
  TEventScope keep(this);
  const float oldView = FViewWidth;
  RealignTo(ViewWidth(NeedsBar()), oldView, oldH);
  (void)oldW;
  UpdateContent();
}

void TBasScrollBox::ApplyContent() {
  if (!FContent) return;
  const bool bar = NeedsBar();
  FArea->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  FContent->resize(Pixels(FViewWidth), std::max(PixelsUp(ContentBottom()), Pixels(Height())));
}

void RegisterScrollBoxLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // Scroll boxes raise no events; the engine and console are kept all the same.
  TGuiRegistrar r(table, ScrollBoxFamily(), {engine, console});
  r.ErrorCode();
  r.ClearErrorBuiltin();
  r.StrError();
  auto make = [](TGuiObject* parent, float x, float y, float w, float h) {
    auto* box = new TBasScrollBox;
    box->SetParent(parent);
    box->SetBounds(x, y, w, h);
    return box;
  };
  r.Creator(QStringLiteral("#@#"), [make](TGuiCall&, TGuiObject* p) {
    auto* box = make(p, 0, 0, 100, 100);
    // The align engine moves only controls it finds on the handle table.
    THandleTable::Add(box, kScrollBoxKind);
    box->SetAlign(TAlignLayout::Client);
    return box;
  });
  r.Creator(QStringLiteral("#@#nnnn"), [make](TGuiCall& c, TGuiObject* p) {
    return make(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4));
  });
  r.Free();
  r.GetterOf(QStringLiteral("_x"), gui::X);
  r.GetterOf(QStringLiteral("_y"), gui::Y);
  gui::Move(r, QStringLiteral("_move#@#nn"));
  r.Prop(QStringLiteral("_width"), gui::Width);
  r.Prop(QStringLiteral("_height"), gui::Height);
  gui::AlignProp(r, QStringLiteral("_align"));
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  r.Prop(QStringLiteral("_showscrollbars"),
         TGuiProp<TBasScrollBox, bool>{[](TBasScrollBox& b) { return b.ShowScrollBars(); },
                                       [](TBasScrollBox& b, bool on) { b.SetShowScrollBars(on); }});
  r.Get<TBasScrollBox>(QStringLiteral("_contentwidth@#"), [](TBasScrollBox& b) { return b.ContentWidth(); });
  r.Get<TBasScrollBox>(QStringLiteral("_contentheight@#"), [](TBasScrollBox& b) { return b.ContentHeight(); });
}
