/*
 * Gives each id a plain function pointer that leads to a stored closure. One template function
 * exists per slot, a table built on first use holds their addresses, and a hash remembers which id
 * owns which slot. BindClosure joins the three.
 */
#include "lib/gui/frame/closure.h"

#include <QHash>
#include <array>
#include <utility>

#include "core/errors.h"

namespace {

constexpr int kSlots = 6144;

std::array<TBuiltinClosure, kSlots>& Slots() {
  static auto* pool = new std::array<TBuiltinClosure, kSlots>;  // outlives every engine
  return *pool;
}

template <int I>
TAsmData Trampoline(TArgs args) {
  // The slot is read at call time, so a pointer handed out earlier reaches the closure bound last.
  return Slots()[I](args);
}

// Built in pieces: one pack of six thousand is hard on the compiler.
template <int Base, int... I>
constexpr std::array<TBindFunction, sizeof...(I)> MakeBlock(std::integer_sequence<int, I...>) {
  return {&Trampoline<Base + I>...};
}

constexpr int kBlock = 512;

template <int... B>
std::array<TBindFunction, kSlots> MakeAll(std::integer_sequence<int, B...>) {
  std::array<TBindFunction, kSlots> all{};
  int at = 0;
  auto put = [&](const auto& block) {
    for (TBindFunction f : block) all[std::size_t(at++)] = f;
  };
  (put(MakeBlock<B * kBlock>(std::make_integer_sequence<int, kBlock>())), ...);
  return all;
}

const std::array<TBindFunction, kSlots>& Trampolines() {
  static const auto all = MakeAll(std::make_integer_sequence<int, kSlots / kBlock>());
  return all;
}

QHash<QString, int>& SlotOfId() {
  static auto* ids = new QHash<QString, int>;
  return *ids;
}

}  // namespace

static_assert(kSlots % kBlock == 0);

TBindFunction BindClosure(const QString& id, TBuiltinClosure fn) {
  QHash<QString, int>& ids = SlotOfId();
  auto it = ids.constFind(id);
  int slot;
  if (it != ids.constEnd()) {
    slot = it.value();
  } else {
    if (ids.size() >= kSlots)
      throw EBasicError(QStringLiteral("Too many built-ins: no entry left for ") + id);
    // Slots are never given back, so the number of ids is also the next free slot.
    slot = int(ids.size());
    ids.insert(id, slot);
  }
  Slots()[std::size_t(slot)] = std::move(fn);
  return Trampolines()[std::size_t(slot)];
}

int ClosureSlotsUsed() { return int(SlotOfId().size()); }
int ClosureSlotCapacity() { return kSlots; }
