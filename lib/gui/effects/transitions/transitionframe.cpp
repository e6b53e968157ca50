/*
 * Turns a unit's definition into a scripted transition and runs that transition on a picture. The
 * TTransitionUnit constructor prepares the effect kind, the error texts and the Progress property;
 * Register then adds the script rows, whose texts, order and presence follow the unit's style and
 * target form. Those rows change a TTransition through SetProgress and SetTarget, which both ask
 * for a redraw. ApplyEffect fits the target to the object's rectangle, keeps that placement for
 * later frames and hands both pictures to the unit's Blend. The helpers in trans give blends one
 * reading of the object's rectangle and a banded walk over its rows.
 */
#include "lib/gui/effects/transitions/transitionframe.h"

#include <QPainter>
#include <cmath>

#include "core/registry.h"
#include "lib/gui/frame/properties.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/windows/picture.h"
#include "lib/net/webload.h"

namespace {

// Built on the first call, so a unit can be constructed before anything else here has run, and not
// destroyed at exit. It holds bare pointers, so a unit must live as long as the list is read; the
// families keep theirs in function statics.
QList<const TTransitionUnit*>& Units() {
  static auto* units = new QList<const TTransitionUnit*>;
  return *units;
}

TAsmData Self(const TPixelEffect& e) { return TAsmData::Handle(e.Handle()); }
// The unchecked cast holds because the Make in EffectDef creates nothing but TTransition for these
// units.
TTransition& AsTransition(TPixelEffect& e) { return static_cast<TTransition&>(e); }

// The registry's tag of a transition: its handle in decimal.
QString RegistryTag(const TPixelEffect& e) { return QString::number(qint64(e.Handle())); }

bool IsWebAddress(const QString& text) {
  // Not trimmed: a blank in front makes it a file name.
  return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

// Runs while the unit is still being constructed: the pointer is only stored for Make, which uses
// it when an effect is created. It also reads Def, so Def has to be initialized ahead of Effects.
TEffectUnitDef EffectDef(const TTransitionUnitDef& d, const TTransitionUnit* unit) {
  return {.Prefix = d.Prefix,
          .ClassName = d.ClassName,
          .Params = d.Params,
          .Creation = d.Creation,
          .Make = [unit](const TEffectUnit&) -> TPixelEffect* { return new TTransition(*unit); },
          .BaseKind = &kTransitionKind};
}

// Codes 1 and 2 are for the effect handle and 4 and 5 for the parent in all styles; only the
// wording differs. The suffix texts start with a colon because they follow the name of the called
// function.
void SetTexts(TGuiFamily& f, const TTransitionUnitDef& d) {
  using S = TTransitionStyle;
  const QString cls = QString::fromLatin1(d.ClassName);
  switch (d.Style) {
    case S::A:
      f.HandleTexts = {QStringLiteral(": effect is nil"), QStringLiteral(": invalid effect object"), QStringLiteral(": invalid effect object"), 1, 2, 2};
      f.ParentTexts = {QStringLiteral(": parent is nil"), QStringLiteral(": invalid parent object"), QStringLiteral(": invalid parent object"), 4, 5, 5};
      f.SetErrorTexts({{0, "No error"}, {1, "Effect is nil"}, {2, "Invalid effect object"}, {3, "Invalid value"},
                       {4, "Parent is nil"}, {5, "Invalid parent object"}, {6, "Failed to load target image"},
                       {7, "Bitmap is nil"}});
      f.UnknownText = QStringLiteral("Unknown error code");
      break;
    case S::B:
      f.HandleTexts = {QStringLiteral(": effect is nil"), QStringLiteral(": not a ") + cls, QStringLiteral(": not a ") + cls, 1, 2, 2};
      f.ParentTexts = {QStringLiteral(": parent is nil"), QStringLiteral(": not a valid parent"), QStringLiteral(": not a valid parent"), 4, 5, 5};
      f.SetErrorTexts({{0, "No error"}, {1, "Effect is nil"}, {2, "Invalid effect type"}, {3, "Invalid value"},
                       {4, "Parent is nil"}, {5, "Invalid parent type"}, {6, "Failed to load image"},
                       {7, "Bitmap is nil"}});
      f.UnknownText = QStringLiteral("Unknown error");
      break;
    case S::C0:
      f.HandleTexts = {QStringLiteral(": effect is nil"), QStringLiteral(": invalid type"), QStringLiteral(": invalid type"), 1, 2, 2};
      f.ParentTexts = {QStringLiteral(": parent is nil"), QStringLiteral(": invalid parent"), QStringLiteral(": invalid parent"), 4, 5, 5};
      f.SetErrorTexts({{0, "No error"}, {1, "Effect is nil"}, {2, "Invalid effect"}, {3, "Invalid value"},
                       {4, "Parent is nil"}, {5, "Invalid parent"}, {6, "Load failed"}, {7, "Bitmap is nil"}});
      f.UnknownText = QStringLiteral("Unknown error");
      break;
    case S::C1:
    case S::C2: {
      // C1 and C2 share one error table and differ just in these suffixes.
      const bool bare = d.Style == S::C2;
      const QString nil = bare ? QString() : QStringLiteral(": nil");
      const QString invalid = bare ? QString() : QStringLiteral(": invalid");
      f.HandleTexts = {nil, invalid, invalid, 1, 2, 2};
      f.ParentTexts = {nil, invalid, invalid, 4, 5, 5};
      f.SetErrorTexts({{0, "No error"}, {1, "Effect nil"}, {2, "Invalid effect"}, {3, "Invalid value"},
                       {4, "Parent nil"}, {5, "Invalid parent"}, {6, "Load failed"}, {7, "Bitmap nil"}});
      f.UnknownText = QStringLiteral("Unknown");
      break;
    }
  }
  // Has to come after the switch, which fills the table this replaces an entry of: with "Invalid"
  // given, code 2 reads "Invalid" instead of "Invalid effect".
  if (d.InvalidText) f.ErrorTexts.insert(2, QString::fromUtf8(d.InvalidText));
  // Codes 6 and 7 are raised only by the target rows, which a family without a target does not
  // get.
  if (d.Target == TTargetForm::None) {
    f.ErrorTexts.remove(6);
    f.ErrorTexts.remove(7);
  }
  f.UnknownWithCode = d.Style == S::A;
  f.CodeRule = TCodeRule::TruncLow32;
  f.Flag = d.Style == S::A ? TFlagRule::TruncNonZero : TFlagRule::NonZero;
  f.FailCode = 3;
  f.CreateFailCode = 3;
  f.FreeFailCode = 2;
}

}  // namespace

// --------------------------------------------------------- TTransitionUnit

TTransitionUnit::TTransitionUnit(TTransitionUnitDef def) : Def(std::move(def)), Effects(EffectDef(Def, this)) {
  SetTexts(Family(), Def);
  // What an animation made on the transition moves, as on the platform.
  if (Def.HasProgress)
    RegisterProperty(Effects.Kind, QStringLiteral("Progress"),
                     TPropAccess<float>{[](TGuiObject& o) { return static_cast<TTransition&>(o).Progress(); },
                                        [](TGuiObject& o, float v) { static_cast<TTransition&>(o).SetProgress(v); }});
  Units().append(this);
}

const QList<const TTransitionUnit*>& TransitionUnits() { return Units(); }

// A missing file, for example, is reported as "file" in C1 and C2, and as the called name followed
// by ": file not found" in the others.
QString TTransitionUnit::Said(const QString& name, const char* suffix, const char* bare) const {
  if (Def.Style == TTransitionStyle::C1 || Def.Style == TTransitionStyle::C2) return QString::fromLatin1(bare);
  return name + QLatin1String(suffix);
}

void TTransitionUnit::Caught(TGuiCall& c, int code, const QString& message) const {
  if (Def.Style == TTransitionStyle::C1 || Def.Style == TTransitionStyle::C2) Family().SetError(code, message);
  else c.Fail(code, message);
}

// The row functions outlive this call, so they capture the unit and family pointers by value; the
// unit must stay alive as long as the table is used.
void TTransitionUnit::Register(TFunctionTable& table) const {
  using S = TTransitionStyle;
  TGuiRegistrar r(table, Family(), TEventTarget{});
  const TTransitionUnit* u = this;
  TGuiFamily* f = &Family();
  const effects::TCaught caught = [u](TGuiCall& c, int code, const QString& m) { u->Caught(c, code, m); };
  const bool checked = Def.Target == TTargetForm::Checked;
  constexpr int kGetCode = 2;

  // Called from at most one of three places below, since the target rows stand before the progress
  // row, after it or last, depending on style and target form. It may capture by reference because
  // it runs only within Register.
  auto targetKeys = [&] {
    effects::AddRow(r, QStringLiteral("_target#@##"), 3, [u, f, checked](TPixelEffect& e, TGuiCall& c) -> TAsmData {
      const THandle h = c.Handle(1);
      if (auto* b = ResolveHandle<TGuiBitmap>(h, kBitmapKind)) {
        AsTransition(e).SetTarget(b->Picture());
        return Self(e);
      }
      // In the checked form a zero handle clears the target, and anything else that is not a
      // bitmap is error 7.
      if (checked) {
        if (!h) {
          AsTransition(e).SetTarget(QImage());
          return Self(e);
        }
        f->SetError(7, c.Name + QStringLiteral(": invalid bitmap"));
        return TAsmData();
      }
      // Copied without a test of its own: what is no picture fails in the copy.
      const THandleObject* other = THandleTable::ResolveAny(h);
      // A handle that resolves to no object counts as nil (7); a live object of another class is
      // an assignment failure (3) that names the class.
      if (!other) f->SetError(7, u->Said(c.Name, ": bitmap is nil", "nil"));
      else u->Caught(c, 3, QStringLiteral("Cannot assign a ") + other->ClassName() + QStringLiteral(" to a TBitmap"));
      return TAsmData();
    }, QString(), caught);
    // Gives the handle of the transition's own bitmap. SetTarget replaces the picture inside that
    // bitmap, so the handle stays the same when the target changes.
    effects::AddRow(r, QStringLiteral("_target#@#"), kGetCode, [](TPixelEffect& e, TGuiCall&) {
      return TAsmData::Handle(AsTransition(e).Target().Handle());
    }, checked ? QString::fromLatin1(Def.Prefix) + QStringLiteral("_target") : QString(), caught);
    // The target is set only after a load has succeeded, so a failed one leaves the previous
    // target in place.
    effects::AddRow(r, QStringLiteral("_loadtarget#@#$"), 6, [u, f, checked](TPixelEffect& e, TGuiCall& c) -> TAsmData {
      const QString& source = c.Text(1);
      if (checked && source.isEmpty()) {
        f->SetError(3, c.Name + QStringLiteral(": empty path"));
        return TAsmData();
      }
      QImage picture;
      if (IsWebAddress(source)) {
        if (!LoadImageFromWeb(source, picture)) {
          const char* failed = u->Def.Style == S::C0 ? ": URL load failed" : ": failed to load from URL";
          f->SetError(6, u->Said(c.Name, failed, "URL"));
          return TAsmData();
        }
      } else {
        QString error;
        // A missing file gets the style's own text, while a file that was found but could not be
        // loaded passes on the loader's message.
        switch (LoadPictureFile(source, picture, error)) {
          case TPictureLoad::NotFound: f->SetError(6, u->Said(c.Name, ": file not found", "file")); return TAsmData();
          case TPictureLoad::Failed: u->Caught(c, 6, error); return TAsmData();
          case TPictureLoad::Loaded: break;
        }
      }
      AsTransition(e).SetTarget(picture);
      return Self(e);
    }, QString(), caught);
    if (u->Def.Style != S::A) return;
    effects::AddRow(r, QStringLiteral("_targetfromimage#@##"), 3, [f, checked](TPixelEffect& e, TGuiCall& c) -> TAsmData {
      const THandle h = c.Handle(1);
      if (!h) {
        f->SetError(7, c.Name + QStringLiteral(": image is nil"));
        return TAsmData();
      }
      TGuiBitmap* shown = ImageControlBitmap(h);
      if (!shown) {
        f->SetError(3, c.Name + (checked ? QStringLiteral(": not an image control") : QStringLiteral(": not a TImage")));
        return TAsmData();
      }
      AsTransition(e).SetTarget(shown->Picture());
      return Self(e);
    }, QString(), caught);
  };

  r.ErrorBuiltins();
  effects::AddCreator(r, Effects, [u](TPixelEffect& e) {
    // Only style A sets the progress to 0 here; in the other styles a new transition keeps the
    // value it was constructed with.
    if (u->Def.Style == S::A && u->Def.HasProgress) AsTransition(e).SetProgress(0);
    if (u->Def.InRegistry && GarbageCollector) GarbageCollector->Add(&e, RegistryTag(e));
  }, caught);
  // A failed free is "name: message" in every style.
  effects::AddRow(r, QStringLiteral("_free@#"), 2, [u](TPixelEffect& e, TGuiCall&) {
    // What the registry holds is released through it, under the tag it was added with. A
    // transition made while there was no registry, or no longer held by it, is freed directly.
    if (u->Def.InRegistry && GarbageCollector && GarbageCollector->Contains(&e))
      GarbageCollector->Collect(RegistryTag(e));  // deleted once the row lets go of it
    else
      FreeGuiObject(&e);
    return TAsmData::Number(1);
  });
  if (Def.Style == S::A && checked) targetKeys();
  if (Def.HasProgress) {
    effects::AddRow(r, QStringLiteral("_progress#@#n"), 3, [](TPixelEffect& e, TGuiCall& c) {
      AsTransition(e).SetProgress(ProgressPercent(c.Num(1)));
      return Self(e);
    }, QString(), caught);
    // Answers a fraction whichever form was set: both 0.5 and 50 read back as 0.5.
    effects::AddRow(r, QStringLiteral("_progress@#"), kGetCode, [](TPixelEffect& e, TGuiCall&) {
      return TAsmData::Number(double(AsTransition(e).Progress()) / 100.0);
    }, QString(), caught);
  }
  if (Def.Style != S::A && Def.Target != TTargetForm::None) targetKeys();
  for (const TEffectKey& k : Def.Keys) effects::AddKey(r, k, kGetCode, caught);
  effects::AddEnabled(r, kGetCode, caught);
  if (Def.Style == S::A) effects::AddTrigger(r, kGetCode, caught);
  if (Def.Style == S::A && Def.Target == TTargetForm::Plain) targetKeys();
}

// Values up to and including 1 are fractions, larger ones percent: 0.5 gives 50, 1 gives 100, but
// 1.5 stays 1.5 percent. Then the range is held, so -0.2 becomes -20 and ends at 0, and 250 ends
// at 100.
float ProgressPercent(double n) {
  float x = gui::ToSingle(n);
  if (x <= 1) x = gui::ToSingle(double(x) * 100);
  if (x < 0) x = 0;
  if (x > 100) x = 100;
  return x;
}

// ------------------------------------------------------------- TTransition

TTransition::TTransition(const TTransitionUnit& unit)
    : TPixelEffect(unit.Effects), FTransitionUnit(unit), FTarget(new TGuiBitmap(this)) {}

// Takes percent only. The Progress property comes straight here, so 0.5 written there is half a
// percent, not half way. NaN is tested first because clamp would let it through.
void TTransition::SetProgress(double percent) {
  FProgress = std::isnan(percent) ? 0.0f : gui::ToSingle(std::clamp(percent, 0.0, 100.0));
  Redraw();
}

void TTransition::SetTarget(const QImage& picture) {
  FTarget->SetPicture(picture);
  Redraw();
}

QImage TTransition::ApplyEffect(const QImage& picture, const TEffectContext& where) {
  const TTransitionBlend blend = FTransitionUnit.Def.Blend;
  if (!blend) return QImage();
  const QRect rect = trans::ObjectRect(where);
  const QImage& target = FTarget->Picture();
  // Placing may mean a smooth scaling, so it is redone only when something it depends on has
  // changed; during an animation just the progress does. The cache key changes with the target's
  // contents, which is why SetTarget need not reset anything. Any further input to PlaceTarget
  // must join this test.
  if (FPlaced.isNull() || FPlacedKey != target.cacheKey() || FPlacedSize != picture.size() || FPlacedRect != rect) {
    FPlaced = trans::PlaceTarget(target, picture.size(), rect);
    FPlacedKey = target.cacheKey();
    FPlacedSize = picture.size();
    FPlacedRect = rect;
  }
  return blend(picture, FPlaced, double(FProgress) / 100.0, Values(), where);
}

// ------------------------------------------------------------ pixel helpers

namespace trans {

// Width and height are rounded separately, halves away from zero: 101 by 50 at scale 1.5 gives 152
// by 75. The origin is taken unscaled, and a scale that is not positive counts as 1.
QRect ObjectRect(const TEffectContext& where) {
  const qreal s = where.Scale > 0 ? where.Scale : 1;
  return {where.Origin, QSize(int(std::lround(where.Size.width() * s)), int(std::lround(where.Size.height() * s)))};
}

// The result has the size of the whole picture, transparent outside the rectangle. Without a
// target, or with an empty rectangle, it is transparent throughout, so a blend fades to nothing.
QImage PlaceTarget(const QImage& target, QSize size, QRect rect) {
  QImage out = pix::NewPicture(size);
  if (out.isNull()) return out;
  out.fill(0);
  if (target.isNull() || rect.isEmpty()) return out;
  // Equal sizes are drawn one to one, which keeps the pixels free of resampling.
  if (target.size() == rect.size()) {
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect.topLeft(), target);
    return out;
  }
  QPainter p(&out);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(rect), target);
  return out;
}

// The rectangle is clipped to `into` alone, so `over` must cover the same rows and columns.
void MixInside(QImage& into, const QImage& over, std::uint32_t w, QRect rect) {
  const pix::TPixelRows to(into);  // detached here, not by the bands writing rows at once
  const pix::TConstRows from(over);
  ForEachRow(into, rect, [&](int y, int x0, int x1) { pix::MixRow(to[y] + x0, from[y] + x0, x1 - x0, w); });
}

QImage Writable(const QImage& picture) { return pix::Copy(picture); }

// With size and format already right, the returned image shares the target's pixels and nothing is
// drawn.
QImage Fitted(const QImage& target, const QImage& picture, const TEffectContext& where) {
  if (target.size() == picture.size() && target.format() == QImage::Format_ARGB32_Premultiplied) return target;
  return PlaceTarget(target.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture.size(), ObjectRect(where));
}

// Passes x1 as one past the last column: a rectangle from -5, 20 wide, on a picture 10 wide gives
// 0 and 10. Bands may run at once, so the body should write only to its own row, in an image
// detached beforehand. Nothing is called when the clipped rectangle is empty.
void ForEachRow(const QImage& picture, QRect rect, const std::function<void(int y, int x0, int x1)>& body) {
  rect &= picture.rect();
  if (rect.isEmpty()) return;
  pix::ParallelRows(rect.height(), rect.width(), [&](int first, int last) {
    for (int y = rect.top() + first; y < rect.top() + last; ++y) body(y, rect.left(), rect.right() + 1);
  });
}

}  // namespace trans
