#pragma once
// Multi-dimensional arrays of numbers, texts and handles (1 to 10
// dimensions, 1-based indices, first index fastest), held by handle and
// registered in the runtime-object registry under a tag of their own.

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/handles.h"
#include "core/value.h"

enum TBasArrayType : std::uint8_t { batNumeric = 0, batString = 1, batPointer = 2 };

// Any array; the element kind is read from ArrayType().
inline const THandleKind kArrayKind{"TBasArrayBase"};

class TBasArrayBase : public THandleObject {
public:
  static constexpr int kMaxDimensions = 10;
  static constexpr std::int64_t kMaxElements = 2147483647;

  TBasArrayType ArrayType() const { return FArrayType; }
  std::span<const std::int32_t> Dimensions() const { return {FDimensions.data(), std::size_t(FDimCount)}; }
  int GetDimensionCount() const { return FDimCount; }
  // Size of dimension d (1-based); throws "Invalid dimension: ..." outside 1..count.
  std::int32_t GetBound(std::int64_t d) const;
  std::int64_t GetTotalSize() const { return FTotal; }

  // Offset of the element at the given 1-based indices; throws the
  // family's dimension-mismatch, NaN and out-of-bounds errors.
  std::int64_t Offset(std::span<const TAsmData> indices) const;

  // "numeric", "string" or "pointer".
  static QString TypeName(TBasArrayType t);

protected:
  // Stores and checks the sizes and bounds the element count (count and
  // memory); throws EBasicError when the array cannot be made.
  TBasArrayBase(TBasArrayType type, std::span<const std::int32_t> sizes, std::size_t elementBytes);

private:
  TBasArrayType FArrayType;
  int FDimCount = 0;
  std::array<std::int32_t, kMaxDimensions> FDimensions{};
  std::array<std::int64_t, kMaxDimensions> FStrides{};
  std::int64_t FTotal = 1;
};

class TBasNumericArray final : public TBasArrayBase {
public:
  explicit TBasNumericArray(std::span<const std::int32_t> sizes);
  QString ClassName() const override { return QStringLiteral("TBasNumericArray"); }
  std::vector<double> Data;
};

class TBasStringArray final : public TBasArrayBase {
public:
  explicit TBasStringArray(std::span<const std::int32_t> sizes);
  QString ClassName() const override { return QStringLiteral("TBasStringArray"); }
  std::vector<QString> Data;
};

// Elements name objects the array does not own; 0 is nil.
class TBasPointerArray final : public TBasArrayBase {
public:
  explicit TBasPointerArray(std::span<const std::int32_t> sizes);
  QString ClassName() const override { return QStringLiteral("TBasPointerArray"); }
  std::vector<THandle> Data;
};

// Registry tag of an array: "BASIC_ARRAY_" and the handle in decimal.
QString ArrayTag(THandle h);

void RegisterArrayLib(TFunctionTable& table);
