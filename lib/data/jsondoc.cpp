/*
 * Builds, edits, copies, frees, reads and writes trees of JSON values with explicit work lists in
 * place of recursion, so deep nesting uses heap and not call stack. Each container owns its
 * children through FItems; an object may also have null holes there and a name index, and the
 * editing methods keep slots, holes and index in step. A value taken out of a container goes
 * through DiscardDetachedJson, which decides whether it is freed or registered. ParseJson fills a
 * tree through AddMember and Append, and JsonText runs the same writer twice, first to count and
 * then to build.
 */
#include "lib/data/jsondoc.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/utils.h"

const THandleKind kJsonValueKind{"json"};

namespace {

// Values made while no registry exists (tests, tools) live for the process.
std::vector<TJsonPtr>& Unregistered() {
  static auto* values = new std::vector<TJsonPtr>;  // never destroyed, like the handle table
  return *values;
}

// These spellings stand for floats that JSON has no number for. JsonNumberText leaves them without
// ".0", NumberValue turns them back into floats, and the writer puts null in their place.
bool IsNonFiniteText(const QString& t) {
  return t == QLatin1String("NAN") || t == QLatin1String("INF") || t == QLatin1String("-INF");
}

}  // namespace

TJsonValue::~TJsonValue() {
  if (FItems.empty()) return;
  // Deep documents would overflow the stack if freed recursively.
  std::vector<TJsonPtr> work = std::move(FItems);
  while (!work.empty()) {
    // The child list is moved onto the work list before v goes out of scope, so v's own destructor
    // finds FItems empty and returns at once. That keeps the destructor calls from nesting more
    // than one level below this one.
    TJsonPtr v = std::move(work.back());
    work.pop_back();
    if (!v) continue;  // a hole left by a detached member
    for (TJsonPtr& c : v->FItems) work.push_back(std::move(c));
    v->FItems.clear();
  }
}

QString TJsonValue::ClassName() const {
  switch (FKind) {
    case TJsonKind::Null: return QStringLiteral("TJSONNull");
    case TJsonKind::Object: return QStringLiteral("TJSONObject");
    case TJsonKind::Array: return QStringLiteral("TJSONArray");
    case TJsonKind::String: return QStringLiteral("TJSONString");
    case TJsonKind::Number: return QStringLiteral("TJSONNumber");
    case TJsonKind::True: return QStringLiteral("TJSONTrue");
    case TJsonKind::False: return QStringLiteral("TJSONFalse");
  }
  return QStringLiteral("TJSONValue");
}

QString JsonNumberText(double v) {
  // Near the largest double, 15 digits would round up past the range: 1.7976931348623157E308 would
  // become 1.79769313486232E308, which no finite double can hold. 17 digits keep it readable.
  const bool extreme = !std::isfinite(v) || std::fabs(v) >= 1.7976931348623151E308;
  QString t = FormatGeneral(v, extreme ? 17 : 15);
  // A whole number such as 3 comes out as "3" and gets ".0"; 2.5 has its point and stays as it is.
  // The non-finite texts contain neither a point nor an "E", so they need their own test or "INF"
  // would become "INF.0".
  if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('E')) && !IsNonFiniteText(t))
    t += QLatin1String(".0");
  return t;
}

TJsonPtr TJsonValue::MakeNumber(double v) { return MakeNumberText(JsonNumberText(v)); }

// The digits come straight from the integer, so values beyond 2^53 keep all of them in the text; a
// detour through a double could lose the last ones.
TJsonPtr TJsonValue::MakeInteger(std::int64_t v) { return MakeNumberText(QString::number(v)); }

// The text is parsed at every call, nothing is cached. Other kinds, and number texts that match
// neither ParseDecimal nor the three non-finite spellings, give 0.
double TJsonValue::NumberValue() const {
  if (FKind != TJsonKind::Number) return 0;
  double v = 0;
  if (ParseDecimal(FText, v)) return v;
  if (FText == QLatin1String("NAN")) return std::numeric_limits<double>::quiet_NaN();
  if (FText == QLatin1String("INF")) return std::numeric_limits<double>::infinity();
  if (FText == QLatin1String("-INF")) return -std::numeric_limits<double>::infinity();
  return 0;
}

// try_emplace leaves an existing entry alone, so walking in order keeps the first member of each
// name, the same one the linear search in Member would find. The keys are views into the members'
// FName, so an entry must leave the index before its member is freed or renamed.
void TJsonValue::BuildIndex() const {
  FIndex = std::make_unique<TNameIndex>();
  FIndex->reserve(FItems.size());
  for (const TJsonPtr& m : FItems)
    if (m && !FIndex->try_emplace(QStringView(m->FName), m.get()).second) FSharedNames = true;
}

TJsonValue* TJsonValue::Member(QStringView name) const {
  if (FKind != TJsonKind::Object) return nullptr;
  // The threshold only decides when the index is first built. Once it exists it is used even if
  // the object shrinks below 32 members, which is why AddMember and Detach must keep it current.
  if (!FIndex && Count() >= kIndexFrom) BuildIndex();
  if (FIndex) {
    const auto it = FIndex->find(name);
    return it == FIndex->end() ? nullptr : it->second;
  }
  for (const TJsonPtr& m : FItems)
    if (m && m->FName == name) return m.get();
  return nullptr;
}

// Moves the live items down over the holes and renumbers their slots, keeping the order. It is
// const because At calls it while reading; the index needs no change, as it holds addresses of the
// values and not positions.
void TJsonValue::Compact() const {
  std::size_t w = 0;
  for (TJsonPtr& m : FItems)
    if (m) {
      m->FSlot = w;
      // Before the first hole, source and target are the same element; moving a unique_ptr onto
      // itself keeps its pointer.
      FItems[w++] = std::move(m);
    }
  FItems.resize(w);
  FHoles = 0;
}

// Sets no name and does not touch the index, so an object that already has an index must grow
// through AddMember.
TJsonValue* TJsonValue::Append(TJsonPtr v) {
  v->FSlot = FItems.size();
  FItems.push_back(std::move(v));
  return FItems.back().get();
}

TJsonValue* TJsonValue::AddMember(QString name, TJsonPtr v) {
  v->FName = std::move(name);
  TJsonValue* added = Append(std::move(v));
  // The entry is made after the name has its final place in the value, since the key is a view of
  // it. If the name is taken, the older member stays the one found and FSharedNames records the
  // duplicate.
  if (FIndex && !FIndex->try_emplace(QStringView(added->FName), added).second) FSharedNames = true;
  return added;
}

// The slot must hold a live member. It is left null, so the FSlot of the other members stays right
// until Compact renumbers them. Called for objects only; arrays are closed up directly in
// RemoveAt.
TJsonPtr TJsonValue::Detach(std::size_t slot) {
  TJsonPtr v = std::move(FItems[slot]);
  ++FHoles;
  if (FIndex) {
    const auto it = FIndex->find(QStringView(v->FName));
    // With duplicate names the index may point to an earlier member than v; then that entry is
    // still right and must stay.
    if (it != FIndex->end() && it->second == v.get()) {
      FIndex->erase(it);
      // A later member of the same name is now the first.
      if (FSharedNames)
        for (std::size_t j = slot + 1; j < FItems.size(); ++j)
          if (FItems[j] && FItems[j]->FName == v->FName) {
            // The old entry has to be erased first, or emplace would do nothing. The new key views
            // the successor's own name, because v's name disappears with v.
            FIndex->emplace(QStringView(FItems[j]->FName), FItems[j].get());
            break;
          }
    }
  }
  // In a list of 10 slots the fifth hole changes nothing (10 > 10 fails) and the sixth closes up
  // the list (12 > 10). The cost of moving is thus spread over many removals.
  if (FHoles * 2 > FItems.size()) Compact();
  return v;
}

// Only the first member of the name is replaced. Setting "a" to 3 in an object holding a:1, a:2
// leaves a:2, a:3, and Member then finds 2.
TJsonValue* TJsonValue::SetMember(QString name, TJsonPtr v) {
  if (const TJsonValue* old = Member(name)) DiscardDetachedJson(Detach(old->FSlot));
  return AddMember(std::move(name), std::move(v));
}

bool TJsonValue::RemoveMember(QStringView name) {
  const TJsonValue* m = Member(name);
  if (!m) return false;
  DiscardDetachedJson(Detach(m->FSlot));
  return true;
}

void TJsonValue::RemoveAt(qsizetype i) {
  // Position i counts live members while Detach takes a slot; with the holes closed the two are
  // equal. The caller must keep i within 0 to Count() - 1.
  if (FHoles) Compact();
  if (IsObject()) {
    DiscardDetachedJson(Detach(std::size_t(i)));
    return;
  }
  TJsonPtr v = std::move(FItems[std::size_t(i)]);
  FItems.erase(FItems.begin() + i);
  DiscardDetachedJson(std::move(v));
}

THandle JsonHandle(TJsonValue* v) { return v ? THandleTable::Add(v, kJsonValueKind) : 0; }

THandle AdoptJsonRoot(TJsonPtr v, const QString& tag) {
  if (!v) return 0;
  // The handle is taken while v still owns the value, since both branches below empty v. With a
  // registry, ownership passes to it through AddObject, so release must follow or the value would
  // have two owners.
  const THandle h = JsonHandle(v.get());
  if (GarbageCollector) {
    GarbageCollector->AddObject(v.get(), tag);
    v.release();
  } else {
    Unregistered().push_back(std::move(v));
  }
  return h;
}

void DiscardDetachedJson(TJsonPtr v) {
  if (!v) return;
  // Only values that were handed out by handle can still be reached.
  std::vector<const TJsonValue*> work{v.get()};
  while (!work.empty()) {
    const TJsonValue* x = work.back();
    work.pop_back();
    // One handle anywhere in the tree keeps the whole tree, because the inner value is owned by
    // its parents up to v. Without a handle, v is freed on return.
    if (x->Handle()) {
      AdoptJsonRoot(std::move(v));
      return;
    }
    for (qsizetype i = 0; i < x->Count(); ++i) work.push_back(x->At(i));
  }
}

// Scalars are copied by value and containers start out empty, to be filled from the work list.
// Handles and the name index are not copied; a large copy builds its own index when Member is
// first called on it.
TJsonPtr CloneJsonValue(const TJsonValue* src) {
  auto shallow = [](const TJsonValue* s) -> TJsonPtr {
    switch (s->Kind()) {
      case TJsonKind::Number: return TJsonValue::MakeNumber(s->NumberValue());
      case TJsonKind::String: return TJsonValue::MakeString(s->Text());
      default: return std::make_unique<TJsonValue>(s->Kind());
    }
  };
  if (!src) return TJsonValue::MakeNull();
  TJsonPtr root = shallow(src);
  std::vector<std::pair<const TJsonValue*, TJsonValue*>> work{{src, root.get()}};
  while (!work.empty()) {
    // The pair is copied out, not referenced, because pop_back and the later push_back calls would
    // leave a reference dangling.
    auto [s, d] = work.back();
    work.pop_back();
    d->FItems.reserve(std::size_t(s->Count()));
    for (qsizetype i = 0; i < s->Count(); ++i) {
      const TJsonValue* c = s->At(i);
      TJsonPtr copy = shallow(c);
      copy->FName = c->FName;
      // Append suffices although d may be an object: the name is already set and a fresh copy has
      // no index to update. The raw pointer stays good when FItems grows, since only the owning
      // pointers move.
      TJsonValue* raw = d->Append(std::move(copy));
      if (c->Count()) work.push_back({c, raw});
    }
  }
  return root;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Where JSON text goes: the text itself, or only its length, so that a text
// too long to hold is refused before any of it is built.
struct TTextLength {
  qint64 n = 0;
  void operator+=(QChar) { ++n; }
  void operator+=(QLatin1StringView s) { n += s.size(); }
  void operator+=(QStringView s) { n += s.size(); }
};

// Past the cap the exact length no longer matters, so measuring ends there.
bool Full(const TTextLength& out) { return out.n > TUtils::MaxTextLength; }
// The building pass needs no test, as the counting pass has already refused a text beyond the cap.
constexpr bool Full(const QString&) { return false; }

// The blanks are kept in pad and grown only when a deeper level needs more, so most lines just
// copy a part of it. The counting version must add exactly the same length: 2 for CR LF plus n.
void AppendIndent(QString& out, QString& pad, qsizetype n) {
  out += QLatin1String("\r\n");
  if (pad.size() < n) pad.fill(QLatin1Char(' '), n);
  out += QStringView(pad).left(n);
}
void AppendIndent(TTextLength& out, QString&, qsizetype n) { out.n += 2 + n; }

template <class Out>
void WriteJsonString(Out& out, QStringView text) {
  if constexpr (std::is_same_v<Out, TTextLength>) {
    // Escapes only lengthen a text: one that cannot fit is not scanned.
    if (out.n + text.size() + 2 > TUtils::MaxTextLength) {
      // This count is already past the cap, so Full ends the writing at the next test in
      // WriteJson.
      out.n += text.size() + 2;
      return;
    }
  }
  static const char hex[] = "0123456789abcdef";
  out += QLatin1Char('"');
  // Characters that need no escape are copied in runs. For a"b the quote at index 1 flushes "a",
  // writes the escape and sets plain to 2; the final flush writes "b".
  qsizetype plain = 0;  // start of the run not yet copied
  auto flush = [&](qsizetype upTo) {
    if (upTo > plain) out += text.mid(plain, upTo - plain);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const char* esc = nullptr;
    switch (c) {
      case u'"': esc = "\\\""; break;
      case u'\\': esc = "\\\\"; break;
      case u'\b': esc = "\\b"; break;
      case u'\t': esc = "\\t"; break;
      case u'\n': esc = "\\n"; break;
      case u'\f': esc = "\\f"; break;
      case u'\r': esc = "\\r"; break;
      default: break;
    }
    bool unicodeEscape = c < 0x20;
    if (QChar::isSurrogate(c)) {
      // A lone surrogate has no UTF-8 form; a proper pair is copied.
      const bool pairHigh = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                            QChar::isLowSurrogate(text[i + 1].unicode());
      if (pairHigh) {
        // Skips the low half too, so the pair stays inside the current run and is not mistaken for
        // a lone surrogate on the next turn.
        ++i;
        continue;
      }
      unicodeEscape = true;
    }
    if (!esc && !unicodeEscape) continue;
    flush(i);
    plain = i + 1;
    if (esc) {
      out += QLatin1String(esc);
    } else {
      const char buf[7] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15],
                           hex[(c >> 4) & 15], hex[c & 15], 0};
      out += QLatin1String(buf, 6);
    }
  }
  flush(text.size());
  out += QLatin1Char('"');
}

template <class Out>
void WriteScalar(Out& out, const TJsonValue* v) {
  switch (v->Kind()) {
    case TJsonKind::Null: out += QLatin1String("null"); break;
    case TJsonKind::True: out += QLatin1String("true"); break;
    case TJsonKind::False: out += QLatin1String("false"); break;
    case TJsonKind::String: WriteJsonString(out, v->Text()); break;
    case TJsonKind::Number:
      // Finite number texts go out unchanged, so a parsed 1.50 is written as 1.50 again.
      if (IsNonFiniteText(v->Text())) out += QLatin1String("null");
      else out += QStringView(v->Text());
      break;
    default: break;
  }
}

// False when the text passed the cap or a stop cut the writing short.
template <class Out>
bool WriteJson(Out& out, const TJsonValue* root, int indent, TStopPoll& stop) {
  const bool pretty = indent >= 0;
  QString pad;
  struct Frame {
    const TJsonValue* v;
    qsizetype next;
  };
  std::vector<Frame> stack;
  auto open = [&](const TJsonValue* v) {
    if (!v->IsContainer()) {
      WriteScalar(out, v);
      return;
    }
    out += QLatin1Char(v->IsObject() ? '{' : '[');
    stack.push_back({v, 0});
  };
  open(root);
  while (!stack.empty()) {
    if (Full(out) || stop()) return false;
    const TJsonValue* c = stack.back().v;
    const qsizetype i = stack.back().next;
    if (i < c->Count()) {
      // The position is advanced before open is called, because open may push a frame and so move
      // the stack's storage.
      ++stack.back().next;
      if (i > 0) out += QLatin1Char(',');
      if (pretty) AppendIndent(out, pad, qsizetype(stack.size()) * indent);
      const TJsonValue* child = c->At(i);
      if (c->IsObject()) {
        WriteJsonString(out, child->Name());
        out += pretty ? QLatin1String(": ") : QLatin1String(":");
      }
      open(child);
    } else {
      // The frame is popped before indenting, so the closing bracket lines up with its container's
      // own level. With indent 2, [1] becomes "[", CR LF, two blanks, "1", CR LF, "]", 9
      // characters in all.
      stack.pop_back();
      if (pretty) AppendIndent(out, pad, qsizetype(stack.size()) * indent);
      out += QLatin1Char(c->IsObject() ? '}' : ']');
    }
  }
  // The last piece written, or a root that is a scalar, has not been seen by the test inside the
  // loop.
  return !Full(out);
}

}  // namespace

void AppendJsonString(QString& out, QStringView text) { WriteJsonString(out, text); }

QString JsonText(const TJsonValue* root, int indent) {
  if (!root) return QString();
  // Measured first: indentation grows with the square of the depth, and
  // shared texts make a small document write a long one.
  TStopPoll stop(1024);
  TTextLength length;
  // A value's JSON text has at least one character, so callers can tell an empty result from a
  // written document.
  if (!WriteJson(length, root, indent, stop)) return QString();
  QString out;
  out.reserve(qsizetype(length.n));
  if (!WriteJson(out, root, indent, stop)) return QString();
  return out;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

class TJsonParser {
public:
  explicit TJsonParser(QStringView s) : S(s) {}

  TJsonPtr Run() {
    TJsonPtr root;
    std::vector<TJsonValue*> stack;
    QString key;
    TStopPoll stop(65536);
    // A container is attached to its parent before its contents are read, and stack holds plain
    // pointers to the open ones. On failure, root frees whatever has been built so far.
    auto attach = [&](TJsonPtr v) -> TJsonValue* {
      if (stack.empty()) {
        root = std::move(v);
        return root.get();
      }
      if (stack.back()->IsObject()) return stack.back()->AddMember(std::move(key), std::move(v));
      return stack.back()->Append(std::move(v));
    };
    for (;;) {
      // A value is expected here.
      if (stop()) return nullptr;
      SkipBlanks();
      if (I >= S.size()) return nullptr;
      const char16_t c = S[I].unicode();
      bool closed = false;
      if (c == u'{' || c == u'[') {
        ++I;
        TJsonValue* v = attach(c == u'{' ? TJsonValue::MakeObject() : TJsonValue::MakeArray());
        stack.push_back(v);
        SkipBlanks();
        if (Peek(c == u'{' ? u'}' : u']')) {
          ++I;
          stack.pop_back();
          // An empty container is already complete, so control falls through to the part that
          // follows a value; otherwise the loop starts again to read its first value.
          closed = true;
        } else if (c == u'{' && !ReadKey(key)) {
          return nullptr;
        }
        if (!closed) continue;
      } else {
        TJsonPtr v = ReadScalar();
        if (!v) return nullptr;
        attach(std::move(v));
      }
      // After a value: close containers or go on after a comma.
      for (;;) {
        if (stack.empty()) {
          SkipBlanks();
          return I == S.size() ? std::move(root) : nullptr;
        }
        SkipBlanks();
        const bool inObject = stack.back()->IsObject();
        if (Peek(u',')) {
          ++I;
          // The next key is read together with the comma, so the outer loop can expect a value in
          // objects and arrays alike. A trailing comma is refused: {"a":1,} fails here, [1,] fails
          // when "]" is not a scalar.
          if (inObject && !ReadKey(key)) return nullptr;
          break;
        }
        if (Peek(inObject ? u'}' : u']')) {
          ++I;
          stack.pop_back();
          continue;
        }
        return nullptr;
      }
    }
  }

private:
  QStringView S;
  qsizetype I = 0;

  bool Peek(char16_t c) const { return I < S.size() && S[I].unicode() == c; }
  void SkipBlanks() {
    while (I < S.size()) {
      const char16_t c = S[I].unicode();
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') break;
      ++I;
    }
  }

  // A member name and its colon.
  bool ReadKey(QString& key) {
    SkipBlanks();
    if (!Peek(u'"') || !ReadString(key)) return false;
    SkipBlanks();
    if (!Peek(u':')) return false;
    ++I;
    return true;
  }

  // The cursor moves only on a full match. What follows the word is left to Run, which refuses the
  // "x" in "truex".
  bool Literal(const char* word) {
    qsizetype j = I;
    for (const char* p = word; *p; ++p, ++j)
      if (j >= S.size() || S[j].unicode() != char16_t(*p)) return false;
    I = j;
    return true;
  }

  TJsonPtr ReadScalar() {
    const char16_t c = S[I].unicode();
    if (c == u'"') {
      QString text;
      return ReadString(text) ? TJsonValue::MakeString(std::move(text)) : nullptr;
    }
    if (c == u't') return Literal("true") ? TJsonValue::MakeBool(true) : nullptr;
    if (c == u'f') return Literal("false") ? TJsonValue::MakeBool(false) : nullptr;
    if (c == u'n') return Literal("null") ? TJsonValue::MakeNull() : nullptr;
    if (c == u'-' || (c >= u'0' && c <= u'9')) return ReadNumber();
    return nullptr;
  }

  bool Digit() const { return I < S.size() && S[I] >= QLatin1Char('0') && S[I] <= QLatin1Char('9'); }
  bool Digits() {
    if (!Digit()) return false;
    while (Digit()) ++I;
    return true;
  }

  TJsonPtr ReadNumber() {
    const qsizetype start = I;
    if (Peek(u'-')) ++I;
    // A leading zero stands alone: in "01" the number ends after "0", and Run then refuses the
    // "1".
    if (Peek(u'0')) {
      ++I;
    } else if (!Digits()) {
      return nullptr;
    }
    if (Peek(u'.')) {
      ++I;
      if (!Digits()) return nullptr;
    }
    if (Peek(u'e') || Peek(u'E')) {
      ++I;
      if (Peek(u'+') || Peek(u'-')) ++I;
      if (!Digits()) return nullptr;
    }
    return TJsonValue::MakeNumberText(S.mid(start, I - start).toString());
  }

  static int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  // Expects the cursor on the opening quote and leaves it behind the closing one. The output is
  // cleared first because Run reuses one key string for all member names.
  bool ReadString(QString& out) {
    ++I;  // opening quote
    out.clear();
    qsizetype run = I;
    for (;;) {
      if (I >= S.size()) return false;
      const char16_t c = S[I].unicode();
      if (c == u'"') {
        out += S.mid(run, I - run);
        ++I;
        return true;
      }
      if (c < 0x20) return false;
      if (c != u'\\') {
        ++I;
        continue;
      }
      out += S.mid(run, I - run);
      if (++I >= S.size()) return false;
      const char16_t e = S[I++].unicode();
      switch (e) {
        case u'"': out += QLatin1Char('"'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        case u'/': out += QLatin1Char('/'); break;
        case u'b': out += QLatin1Char('\b'); break;
        case u'f': out += QLatin1Char('\f'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'u': {
          if (I + 4 > S.size()) return false;
          int code = 0;
          for (int k = 0; k < 4; ++k) {
            const int h = HexValue(S[I + k].unicode());
            if (h < 0) return false;
            // Four hexadecimal digits build one UTF-16 unit: 0041 gives 0, 0, 4, then 4 * 16 + 1 =
            // 65, "A". A surrogate pair written as two escapes becomes two adjacent units and so
            // forms the pair by itself.
            code = code * 16 + h;
          }
          I += 4;
          out += QChar(char16_t(code));
          break;
        }
        default: return false;
      }
      run = I;
    }
  }
};

}  // namespace

TJsonPtr ParseJson(QStringView text) { return TJsonParser(text).Run(); }
