#pragma once
// The JSON document model: values held by handle, members kept in insertion
// order with duplicate names, numbers kept as their text. A value's address
// never changes while its document grows, so a handle to a value inside a
// document stays good as long as the value is part of a live document or is
// held detached. Objects of many members find names through an index;
// reading a position may close up the holes that detached members leave,
// so a document must not be read from two threads at once.

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/handles.h"

enum class TJsonKind : std::uint8_t { Null, Object, Array, String, Number, True, False };

// Handle kind of every JSON value.
extern const THandleKind kJsonValueKind;

// Registry tags of the values the JSON and SQLite built-ins make.
inline const QString kJsonTag = QStringLiteral("BASIC_JSON");
inline const QString kSqliteJsonTag = QStringLiteral("BASIC_SQLITE");

class TJsonValue;
using TJsonPtr = std::unique_ptr<TJsonValue>;

class TJsonValue final : public THandleObject {
public:
  explicit TJsonValue(TJsonKind kind, QString text = QString())
      : FKind(kind), FText(std::move(text)) {}
  ~TJsonValue() override;  // frees nested values without recursion
  QString ClassName() const override;

  static TJsonPtr MakeNull() { return std::make_unique<TJsonValue>(TJsonKind::Null); }
  static TJsonPtr MakeObject() { return std::make_unique<TJsonValue>(TJsonKind::Object); }
  static TJsonPtr MakeArray() { return std::make_unique<TJsonValue>(TJsonKind::Array); }
  static TJsonPtr MakeBool(bool v) {
    return std::make_unique<TJsonValue>(v ? TJsonKind::True : TJsonKind::False);
  }
  static TJsonPtr MakeString(QString text) {
    return std::make_unique<TJsonValue>(TJsonKind::String, std::move(text));
  }
  // A number from a float, written by the number text rule (3 -> "3.0").
  static TJsonPtr MakeNumber(double v);
  // A number from an integer, plain decimal ("3").
  static TJsonPtr MakeInteger(std::int64_t v);
  // A number with the given text, which must be a JSON number.
  static TJsonPtr MakeNumberText(QString text) {
    return std::make_unique<TJsonValue>(TJsonKind::Number, std::move(text));
  }

  TJsonKind Kind() const { return FKind; }
  bool IsObject() const { return FKind == TJsonKind::Object; }
  bool IsArray() const { return FKind == TJsonKind::Array; }
  bool IsContainer() const { return IsObject() || IsArray(); }

  // Text of a string, number text of a number; empty otherwise.
  const QString& Text() const { return FText; }
  // A number's text read as a float (non-finite texts included); 0 otherwise.
  double NumberValue() const;

  // Elements of an array, members of an object, in order.
  qsizetype Count() const { return qsizetype(FItems.size() - FHoles); }
  TJsonValue* At(qsizetype i) const {
    if (FHoles) Compact();
    return FItems[std::size_t(i)].get();
  }
  // The member name of a value that sits in an object.
  const QString& Name() const { return FName; }
  // First member with exactly this name, or nullptr.
  TJsonValue* Member(QStringView name) const;

  // Appends an element or a member without looking at other names.
  TJsonValue* Append(TJsonPtr v);
  TJsonValue* AddMember(QString name, TJsonPtr v);
  // Member replacement: detaches the first member of that name (when there
  // is one) and appends the new member at the end.
  TJsonValue* SetMember(QString name, TJsonPtr v);
  // Detaches element or member i (see DiscardDetachedJson).
  void RemoveAt(qsizetype i);
  // Detaches the first member of that name; false when there is none.
  bool RemoveMember(QStringView name);

private:
  friend TJsonPtr CloneJsonValue(const TJsonValue* src);
  struct TNameHash {
    // Seeded per process: names come from outside text.
    std::size_t operator()(QStringView s) const noexcept { return qHash(s, QHashSeed::globalSeed()); }
  };
  // Each name's first member. Keys are views of the members' own names,
  // which never change while they sit in the object.
  using TNameIndex = std::unordered_map<QStringView, TJsonValue*, TNameHash>;
  // Objects this small are searched in order; larger ones through the index.
  static constexpr qsizetype kIndexFrom = 32;

  void BuildIndex() const;
  // Takes an object's member out of its slot, leaving a hole; the holes
  // are closed up when positions are next needed or when they are half
  // the list, so that detaching a member costs no shift of the others.
  TJsonPtr Detach(std::size_t slot);
  void Compact() const;

  TJsonKind FKind;
  // Whether two members may share a name, so that detaching the first of
  // them must look for the next.
  mutable bool FSharedNames = false;
  QString FText;
  QString FName;
  // A member's place in its object's list, holes included.
  std::size_t FSlot = 0;
  mutable std::vector<TJsonPtr> FItems;
  mutable std::size_t FHoles = 0;
  // Built on the first look-up by name of a large object, then kept right
  // by every change.
  mutable std::unique_ptr<TNameIndex> FIndex;
};

// The handle of a value, made on first request.
THandle JsonHandle(TJsonValue* v);
// The JSON value a handle names; nullptr for nil, freed ids and other kinds.
inline TJsonValue* ResolveJson(THandle h) { return ResolveHandle<TJsonValue>(h, kJsonValueKind); }

// Hands a new top-level value to the runtime-object registry under `tag`
// and returns its handle. Without a registry the value is kept for the rest
// of the process.
THandle AdoptJsonRoot(TJsonPtr v, const QString& tag = kJsonTag);

// A value taken out of its container: when a program may hold a handle to
// it or to anything inside it, it stays readable as a registered value of
// its own; otherwise it is freed now.
void DiscardDetachedJson(TJsonPtr v);

// Deep copy; numbers are rewritten from their float value ("3" -> "3.0");
// nil gives a new null.
TJsonPtr CloneJsonValue(const TJsonValue* src);

// Number text of a float: general format, 15 significant digits (17 at the
// ends of the range), ".0" appended to whole numbers; "NAN", "INF", "-INF".
QString JsonNumberText(double v);

// Strict JSON text (RFC 8259) to a value; nullptr when the text is not one
// JSON value, blanks around it allowed, or when a run's stop cut the
// reading short.
TJsonPtr ParseJson(QStringView text);

// JSON text of a value: compact when indent < 0, else one member or element
// per line (CR LF), indented by `indent` blanks per level. Control
// characters are escaped and non-finite numbers written as null, so the
// text is always valid JSON. Empty when the text would pass the text cap
// or a run's stop cut the writing short.
QString JsonText(const TJsonValue* v, int indent = -1);
// A string's JSON form, quotes included, appended to `out`.
void AppendJsonString(QString& out, QStringView text);
