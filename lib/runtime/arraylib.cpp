/*
 * Implements BASIC arrays of numbers, strings and handles, each kept as one flat block with
 * 1-based indices where the first index varies fastest. Creation checks the dimensions, computes
 * strides and total in TBasArrayBase, then allocates the elements and returns a handle, with the
 * object also registered with the garbage collector when there is one. Element access goes from
 * handle to array, through a type check, to Offset, which turns the indices into a position in the
 * block. Errors are raised as EBasicError.
 */
#include "lib/runtime/arraylib.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/args.h"
#include "core/errors.h"
#include "core/fileio.h"
#include "core/numtext.h"
#include "core/registry.h"

namespace {

[[noreturn]] void Fail(const QString& message) { throw EBasicError(message); }

// Bytes the system can still hand out, from MemAvailable; -1 when unknown.
// /proc files report size 0, so the file is read to its end rather than
// up to a size known beforehand.
std::int64_t AvailableMemory() {
  QByteArray info;
  if (ReadWholeFile(QStringLiteral("/proc/meminfo"), info, 1 << 20) != 0) return -1;
  for (const QByteArray& line : info.split('\n')) {
    if (!line.startsWith("MemAvailable:")) continue;
    bool ok = false;
    // 13 is the length of "MemAvailable:"; a rest of "  2048 kB" gives 2048 and so 2097152 bytes.
    const qint64 kb = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kb * 1024 : -1;
  }
  return -1;
}

// Index conversion for sizes, indices and dimension numbers.
inline std::int64_t ToIndex(double v) {
  // NaN and infinity have no integer value, so they are stopped before the truncation.
  if (!std::isfinite(v)) Fail(QStringLiteral("Invalid array index (NaN or Infinite)"));
  return TruncToInt64(v);
}

template <class Store>
void Allocate(Store& data, std::int64_t count) {
  try {
    // Stores with a resize member use it, and TZeroedStore uses its own Allocate. Either way a
    // failed allocation reaches the program as a BASIC error instead of a C++ library exception.
    if constexpr (requires { data.resize(std::size_t(count)); })
      data.resize(std::size_t(count));
    else
      data.Allocate(std::size_t(count));
  } catch (const std::bad_alloc&) {
    Fail(QStringLiteral("Not enough memory for an array of %1 elements").arg(count));
  } catch (const std::length_error&) {
    Fail(QStringLiteral("Not enough memory for an array of %1 elements").arg(count));
  }
}

}  // namespace

// ---- Array objects ----------------------------------------------------------

namespace {
// Blocks from this size on are mapped rather than taken from the heap.
constexpr std::size_t kMapBytes = std::size_t(1) << 20;
}  // namespace

template <class T>
void TZeroedStore<T>::Allocate(std::size_t count) {
  // The old block goes first, so if the allocation below throws, the store is left empty and can
  // still be released.
  Release();
  if (count == 0) return;
  // Keeps the byte count from wrapping round, which would map a block far smaller than the count
  // promises.
  if (count > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
  const std::size_t bytes = count * sizeof(T);
  // Both branches deliver zeroed memory. For doubles, 131072 elements are exactly 1 MiB and are
  // mapped, while 131071 come from calloc. Mapped pages take physical memory only once they are
  // touched.
  if (bytes >= kMapBytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint; refused where huge pages are off
#endif
    FData = static_cast<T*>(p);
    FMapped = true;
  } else {
    FData = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!FData) throw std::bad_alloc();
  }
  FSize = count;
}

// FMapped decides how the block goes back, and munmap needs the same byte length that was mapped,
// so FSize must not change while a block is held. Resetting the fields makes a repeated call
// harmless, since free accepts a null pointer.
template <class T>
void TZeroedStore<T>::Release() {
  if (FMapped)
    munmap(FData, FSize * sizeof(T));
  else
    std::free(FData);
  FData = nullptr;
  FSize = 0;
  FMapped = false;
}

// The template bodies are in this file, so an element type used elsewhere needs its own
// instantiation here. All-zero bytes must be a valid starting value for it, because no
// constructors run.
template class TZeroedStore<double>;
template class TZeroedStore<THandle>;

TBasArrayBase::TBasArrayBase(TBasArrayType type, std::span<const std::int32_t> sizes,
                             std::size_t elementBytes)
    : FArrayType(type) {
  if (sizes.empty() || sizes.size() > std::size_t(kMaxDimensions))
    Fail(QStringLiteral("Invalid dimension count: %1 (valid: 1..%2)").arg(sizes.size()).arg(kMaxDimensions));
  for (std::int32_t s : sizes) {
    if (s < 1) Fail(QStringLiteral("Invalid dimension size: %1 (must be >= 1)").arg(s));
    // A dimension's stride is the product of the sizes before it: sizes 3, 4 and 5 give strides 1,
    // 3 and 12 and a total of 60.
    FStrides[std::size_t(FDimCount)] = FTotal;
    FDimensions[std::size_t(FDimCount++)] = s;
    // Every size is at least 1, so the product only grows; stop before it
    // leaves the supported range.
    if (FTotal > kMaxElements / s)
      Fail(QStringLiteral("Array too large: more than %1 elements").arg(kMaxElements));
    FTotal *= s;
  }
  const std::int64_t bytes = FTotal * std::int64_t(elementBytes);
  // Arrays up to 64 MiB skip the reading of /proc/meminfo; 8388608 doubles are just at that limit.
  // The check matters because Linux may grant a mapping larger than the memory it can back and
  // fail only when the pages are touched. An unknown amount (-1) lets the array through to the
  // allocation itself. This runs before the derived class allocates anything.
  if (bytes > (std::int64_t(64) << 20)) {
    const std::int64_t avail = AvailableMemory();
    if (avail >= 0 && bytes > avail)
      Fail(QStringLiteral("Not enough memory for an array of %1 elements").arg(FTotal));
  }
}

std::int32_t TBasArrayBase::GetBound(std::int64_t d) const {
  // The range is tested on the 64-bit value, before it becomes an array subscript. Since indices
  // start at 1, the size returned is also the upper bound.
  if (d < 1 || d > FDimCount)
    Fail(QStringLiteral("Invalid dimension: %1 (valid: 1..%2)").arg(d).arg(FDimCount));
  return FDimensions[std::size_t(d - 1)];
}

// Sums (index - 1) * stride over the dimensions. In a 3 by 4 array the strides are 1 and 3, so
// indices 2 and 3 give 1 * 1 + 2 * 3 = 7.
std::int64_t TBasArrayBase::Offset(std::span<const TAsmData> indices) const {
  if (indices.size() != std::size_t(FDimCount))
    Fail(QStringLiteral("Dimension mismatch: array has %1 dimensions, got %2 indices")
             .arg(FDimCount)
             .arg(indices.size()));
  std::int64_t offset = 0;
  for (int j = 0; j < FDimCount; ++j) {
    // Fractions are cut off, so with size 3 an index of 3.9 means 3, while 0.9 and 4 are refused.
    // For NaN or infinity the ToIndex call in the message raises its own error first.
    const double v = indices[std::size_t(j)].n;
    const std::int32_t size = FDimensions[std::size_t(j)];
    // In bounds after truncation (NaN fails the test); the rest is reported.
    if (!(v >= 1 && v < double(size) + 1.0))
      Fail(QStringLiteral("Index %1 out of bounds: %2 (valid: 1..%3)").arg(j + 1).arg(ToIndex(v)).arg(size));
    offset += (TruncToInt32(v) - 1) * FStrides[std::size_t(j)];
  }
  return offset;
}

QString TBasArrayBase::TypeName(TBasArrayType t) {
  switch (t) {
    case batNumeric: return QStringLiteral("numeric");
    case batString: return QStringLiteral("string");
    case batPointer: return QStringLiteral("pointer");
  }
  return QStringLiteral("unknown");
}

TBasNumericArray::TBasNumericArray(std::span<const std::int32_t> sizes)
    : TBasArrayBase(batNumeric, sizes, sizeof(double)) {
  Allocate(Data, GetTotalSize());
}

// The memory check in the base counts the QString objects only, not the text they will hold later.
TBasStringArray::TBasStringArray(std::span<const std::int32_t> sizes)
    : TBasArrayBase(batString, sizes, sizeof(QString)) {
  Allocate(Data, GetTotalSize());
}

TBasPointerArray::TBasPointerArray(std::span<const std::int32_t> sizes)
    : TBasArrayBase(batPointer, sizes, sizeof(THandle)) {
  Allocate(Data, GetTotalSize());
}

// The handle number in the tag keeps arrays with different handles apart in the collector, which
// arr_free relies on.
QString ArrayTag(THandle h) { return QStringLiteral("BASIC_ARRAY_") + QString::number(h); }

// ---- Built-ins --------------------------------------------------------------

namespace {

// Ties each array class to its type code and to the name of its creating built-in for messages.
// ElementArray relies on kType matching the class, as its cast rests on that comparison.
template <class T>
struct TArrayTraits;
template <>
struct TArrayTraits<TBasNumericArray> {
  static constexpr TBasArrayType kType = batNumeric;
  static constexpr const char* kDim = "dim#";
};
template <>
struct TArrayTraits<TBasStringArray> {
  static constexpr TBasArrayType kType = batString;
  static constexpr const char* kDim = "sdim#";
};
template <>
struct TArrayTraits<TBasPointerArray> {
  static constexpr TBasArrayType kType = batPointer;
  static constexpr const char* kDim = "pdim#";
};

template <class T>
TAsmData CreateArray(TArgs a) {
  const QLatin1String p(TArrayTraits<T>::kDim);
  if (a.empty()) Fail(p + QStringLiteral(" requires at least one dimension"));
  // Must come before the loop, which writes into an array with room for kMaxDimensions sizes.
  if (a.size() > std::size_t(TBasArrayBase::kMaxDimensions))
    Fail(p + QStringLiteral(" supports maximum 10 dimensions"));
  std::array<std::int32_t, TBasArrayBase::kMaxDimensions> sizes{};
  for (std::size_t j = 0; j < a.size(); ++j) {
    // Sizes are truncated, so 3.7 becomes 3 and 0.5 becomes 0 and is refused. The upper limit is
    // tested before the value is narrowed to 32 bits; the product of all sizes is checked by the
    // TBasArrayBase constructor.
    const std::int64_t v = ToIndex(a[j].n);
    if (v < 1) Fail(QStringLiteral("Dimension %1 must be >= 1, got %2").arg(j + 1).arg(v));
    if (v > TBasArrayBase::kMaxElements)
      Fail(QStringLiteral("Array too large: more than %1 elements").arg(TBasArrayBase::kMaxElements));
    sizes[j] = std::int32_t(v);
  }
  T* arr = new T(std::span<const std::int32_t>(sizes.data(), a.size()));
  const THandle h = THandleTable::Add(arr, kArrayKind);
  if (GarbageCollector) {
    // If registering fails, the caller never receives the handle, so the array is freed here
    // before the error goes on.
    try {
      GarbageCollector->Add(arr, ArrayTag(h));
    } catch (...) {
      FreeHandleObject(arr);
      throw;
    }
  }
  return TAsmData::Handle(h);
}

// Array check for element access; `p` names the built-in in messages.
template <class T>
T* ElementArray(THandle h, const char* p) {
  // The handle kind only shows that this is some array; the type comparison below is what makes
  // the static_cast valid.
  auto* arr = ResolveOrRaise<TBasArrayBase>(h, kArrayKind, p, "array");
  if (arr->ArrayType() != TArrayTraits<T>::kType)
    Fail(QLatin1String(p) + QStringLiteral(": Expected %1 array, got %2 array")
                                .arg(TBasArrayBase::TypeName(TArrayTraits<T>::kType),
                                     TBasArrayBase::TypeName(arr->ArrayType())));
  return static_cast<T*>(arr);
}

// Element reference for a set: array, indices, value.
template <class A>
auto& SetElement(TArgs a, const char* p) {
  if (a.size() < 3)
    Fail(QLatin1String(p) + QStringLiteral(" requires array, at least one index, and value"));
  A* arr = ElementArray<A>(a[0].p, p);
  // Leaves out the array in front and the value at the end: five arguments give three indices. The
  // result refers to the element in the array's own store, so the caller's assignment changes the
  // array.
  return arr->Data[std::size_t(arr->Offset(a.subspan(1, a.size() - 2)))];
}

// Like SetElement, but without a value at the end, so everything after the array is an index.
template <class A>
auto& ReadElement(TArgs a, const char* p) {
  if (a.size() < 2) Fail(QLatin1String(p) + QStringLiteral(" requires array and at least one index"));
  A* arr = ElementArray<A>(a[0].p, p);
  return arr->Data[std::size_t(arr->Offset(a.subspan(1)))];
}

TAsmData NarrGet(TArgs a) { return TAsmData::Number(ReadElement<TBasNumericArray>(a, "narr_get")); }
TAsmData SarrGet(TArgs a) { return TAsmData::Text(ReadElement<TBasStringArray>(a, "sarr_get")); }
TAsmData ParrGet(TArgs a) { return TAsmData::Handle(ReadElement<TBasPointerArray>(a, "parr_get")); }

TAsmData NarrSet(TArgs a) {
  SetElement<TBasNumericArray>(a, "narr_set") = a.back().n;
  return TAsmData::Handle(a[0].p);
}
TAsmData SarrSet(TArgs a) {
  SetElement<TBasStringArray>(a, "sarr_set") = a.back().s;
  return TAsmData::Handle(a[0].p);
}
TAsmData ParrSet(TArgs a) {
  // Only the handle value is stored; TZeroedStore gives its block back without looking at the
  // handles in it.
  SetElement<TBasPointerArray>(a, "parr_set") = a.back().p;
  return TAsmData::Handle(a[0].p);
}

// Array check for the fixed built-ins.
TBasArrayBase* InfoArray(TArgs a, const char* p, std::size_t need = 1) {
  if (a.size() < need)
    Fail(QLatin1String(p) + (need > 1 ? QStringLiteral(" requires array and dimension arguments")
                                      : QStringLiteral(" requires array argument")));
  return ResolveOrRaise<TBasArrayBase>(a[0].p, kArrayKind, p, "array");
}

TAsmData NDims(TArgs a) { return TAsmData::Number(InfoArray(a, "ndims")->GetDimensionCount()); }
TAsmData UBound(TArgs a) {
  TBasArrayBase* arr = InfoArray(a, "ubound", 2);
  return TAsmData::Number(arr->GetBound(ToIndex(a[1].n)));
}
TAsmData LBound(TArgs a) {
  TBasArrayBase* arr = InfoArray(a, "lbound", 2);
  // Called only for its range check, so an invalid dimension fails here as in ubound; the lower
  // bound itself is 1 for every dimension.
  arr->GetBound(ToIndex(a[1].n));
  return TAsmData::Number(1);
}
TAsmData ArraySize(TArgs a) { return TAsmData::Number(double(InfoArray(a, "arraysize")->GetTotalSize())); }
TAsmData ArrayType(TArgs a) { return TAsmData::Number(InfoArray(a, "arraytype")->ArrayType()); }
TAsmData ArrayTypeName(TArgs a) {
  return TAsmData::Text(TBasArrayBase::TypeName(InfoArray(a, "arraytypename$")->ArrayType()));
}

TAsmData ArrFree(TArgs a) {
  // A missing or zero handle returns 0 without an error, so freeing a variable that holds no array
  // does nothing. A nonzero handle that does not resolve to an array raises an error, and a freed
  // array returns 1.
  const THandle h = a.empty() ? 0 : a[0].p;
  if (!h) return TAsmData::Number(0);
  auto* arr = ResolveHandle<TBasArrayBase>(h, kArrayKind);
  if (!arr) Fail(QStringLiteral("arr_free: Invalid array pointer"));
  // The array is the only object under its tag: releasing it and freeing it
  // is collecting the tag, without a scan of the whole registry.
  FreeRegisteredObject(arr);
  return TAsmData::Number(1);
}

}  // namespace

void RegisterArrayLib(TFunctionTable& table) {
  QString n;
  // Adds one key per dimension count, with one n for each index. For k = 2 these include dim#@nn,
  // narr_get@#nn and narr_set#@#nnn, whose last n is the value. All counts share one function,
  // which works out the number of indices from its arguments.
  for (int k = 1; k <= TBasArrayBase::kMaxDimensions; ++k) {
    n += QLatin1Char('n');
    table.Add(QStringLiteral("dim#@") + n, CreateArray<TBasNumericArray>);
    table.Add(QStringLiteral("sdim#@") + n, CreateArray<TBasStringArray>);
    table.Add(QStringLiteral("pdim#@") + n, CreateArray<TBasPointerArray>);
    table.Add(QStringLiteral("narr_get@#") + n, NarrGet);
    table.Add(QStringLiteral("narr_set#@#") + n + QLatin1Char('n'), NarrSet);
    table.Add(QStringLiteral("sarr_get$@#") + n, SarrGet);
    table.Add(QStringLiteral("sarr_set#@#") + n + QLatin1Char('$'), SarrSet);
    table.Add(QStringLiteral("parr_get#@#") + n, ParrGet);
    table.Add(QStringLiteral("parr_set#@#") + n + QLatin1Char('#'), ParrSet);
  }
  static constexpr TBuiltin kFixed[] = {
      {"ndims@#", NDims},         {"ubound@#n", UBound},   {"lbound@#n", LBound},
      {"arraysize@#", ArraySize}, {"arraytype@#", ArrayType},
      {"arraytypename$@#", ArrayTypeName}, {"arr_free@#", ArrFree},
  };
  RegisterBuiltins(table, kFixed);
}
