// JSON literals: [ ... ] and { ... } written where a handle is expected are
// lowered to calls of the JSON built-ins that build the container element by
// element, leaving the container's handle on the stack.
#include "core/parser.h"

namespace {

QString Quoted(QStringView text) { return QLatin1Char('"') % text % QLatin1Char('"'); }

// The JSON built-ins that append a value to an array or set it on an object
// (and return the container), by the value's kind: none, number, Boolean,
// null, text, handle.
constexpr const char16_t* kPushers[] = {u"", u"json_pushn#@#n", u"json_pushb#@#n",
                                        u"json_pushnull#@#", u"json_pushs#@#$", u"json_push#@##"};
constexpr const char16_t* kSetters[] = {u"", u"json_setn#@#$n", u"json_setb#@#$n",
                                        u"json_setnull#@#$", u"json_sets#@#$$", u"json_set#@#$#"};

}  // namespace

void TBasicParser::SkipLineEnds() {
  while (Cur() == btkCRLF) Next();
}

// A JSON string keeps its text exactly as written: the intermediate-code
// reader decodes what is written here back to the raw text.
QString TBasicParser::EscapeLiteral(QStringView text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    switch (c.unicode()) {
      case '\t': out.append(QLatin1String("\\t")); break;
      case '\n': out.append(QLatin1String("\\n")); break;
      case '\r': out.append(QLatin1String("\\r")); break;
      case '"': out.append(QLatin1String("\\\"")); break;
      case '\\': out.append(QLatin1String("\\\\")); break;
      default: out.append(c); break;
    }
  }
  return out;
}

// The empty container, then past the opening bracket and any line ends.
void TBasicParser::OpenJsonContainer(QStringView constructor) {
  EmitNumber(0);
  EmitCall(u"CALLEX#", constructor);
  Next();
  SkipLineEnds();
}

void TBasicParser::ParseJsonArray() {
  TNestGuard nest(*this);
  OpenJsonContainer(u"json_array#@");
  if (TakeSquareClose()) return;
  ParseJsonValue();
  SkipLineEnds();
  for (;;) {
    switch (Cur()) {
      case btkComma:
        Next();
        SkipLineEnds();
        if (Cur() == btkSquareClose || Cur() == btkDoubleSquareClose)
          Fail(QStringLiteral("Trailing comma not allowed in JSON array"));
        ParseJsonValue();
        SkipLineEnds();
        break;
      case btkSquareClose:
      case btkDoubleSquareClose: TakeSquareClose(); return;
      case btkCurlyClose:
        Fail(QStringLiteral("Mismatched bracket: found \"}\" but expected \"]\" in JSON array"));
      case btkNull:
        Fail(QStringLiteral("Unexpected end of program inside JSON array - missing \"]\""));
      default: Fail(u"] expected in JSON array, found " % Quoted(lexer.CurrView()));
    }
  }
}

void TBasicParser::ParseJsonObject() {
  TNestGuard nest(*this);
  OpenJsonContainer(u"json_object#@");
  if (Cur() == btkCurlyClose) {
    Next();
    return;
  }
  ParseJsonMember();
  SkipLineEnds();
  for (;;) {
    switch (Cur()) {
      case btkComma:
        Next();
        SkipLineEnds();
        if (Cur() == btkCurlyClose) Fail(QStringLiteral("Trailing comma not allowed in JSON object"));
        ParseJsonMember();
        SkipLineEnds();
        break;
      case btkCurlyClose: Next(); return;
      case btkSquareClose:
      case btkDoubleSquareClose:
        Fail(QStringLiteral("Mismatched bracket: found \"]\" but expected \"}\" in JSON object"));
      case btkNull:
        Fail(QStringLiteral("Unexpected end of program inside JSON object - missing \"}\""));
      case btkString:
        Fail(u"Missing comma before key " % Quoted(lexer.CurrView()) % u" in JSON object");
      default: Fail(u"} expected in JSON object, found " % Quoted(lexer.CurrView()));
    }
  }
}

// The lines of one JSON value, nothing for NULL; its kind, or None (with
// nothing emitted and the cursor unmoved) when the token starts no value.
TBasicParser::TJsonKind TBasicParser::ParseJsonItem() {
  switch (Cur()) {
    case btkCurlyOpen: ParseJsonObject(); return TJsonKind::Handle;
    case btkSquareOpen: ParseJsonArray(); return TJsonKind::Handle;
    case btkTrue:
    case btkFalse:
      EmitNumber(Cur() == btkTrue ? 1 : 0);
      Next();
      return TJsonKind::Bool;
    case btkJsonNull: Next(); return TJsonKind::Null;
    case btkInteger:
    case btkFloat:
      EmitNumber(lexer.CurrN());
      Next();
      return TJsonKind::Number;
    case btkMinus:
      Next();
      if (Cur() != btkInteger && Cur() != btkFloat)
        Fail(QStringLiteral("Number expected after minus in JSON"));
      EmitNumber(-lexer.CurrN());
      Next();
      return TJsonKind::Number;
    case btkString:
      EmitText(EscapeLiteral(lexer.CurrView()));
      Next();
      return TJsonKind::Text;
    case btkIdentifier:
      EmitVar(u"PUSH", lexer.CurrView());
      Next();
      return TJsonKind::Number;
    case btkStrIdentifier:
      EmitVar(u"PUSH$", lexer.CurrView());
      Next();
      return TJsonKind::Text;
    case btkPointerIdentifier:
      EmitPtrVar(lexer.CurrView());
      Next();
      return TJsonKind::Handle;
    case btkNumFunction: ParseCall(u"CALLEX"); return TJsonKind::Number;
    case btkStrFunction: ParseCall(u"CALLEX$"); return TJsonKind::Text;
    case btkPointerFunction: ParseCall(u"CALLEX#"); return TJsonKind::Handle;
    default: return TJsonKind::None;
  }
}

// One array element, then the call that appends it to the array below it.
void TBasicParser::ParseJsonValue() {
  switch (Cur()) {
    case btkComma: Fail(QStringLiteral("Unexpected comma - JSON value expected"));
    case btkCurlyClose:
      Fail(QStringLiteral("Unexpected \"}\" - JSON value expected (trailing comma?)"));
    case btkNull: Fail(QStringLiteral("Unexpected end of program inside JSON literal"));
    default: break;
  }
  const TJsonKind kind = ParseJsonItem();
  if (kind == TJsonKind::None) Fail(u"Invalid JSON value: " % Quoted(lexer.CurrView()));
  EmitNumber(kind == TJsonKind::Null ? 1 : 2);
  EmitCall(u"CALLEX#", kPushers[int(kind)]);
}

// One "key": value member, then the call that sets it on the object below it.
void TBasicParser::ParseJsonMember() {
  switch (Cur()) {
    case btkString: break;
    case btkIdentifier:
      Fail(u"JSON object key must be a quoted string, not identifier " % Quoted(lexer.CurrView()));
    case btkInteger: Fail(QStringLiteral("JSON object key must be a quoted string, not a number"));
    default: Fail(u"String key expected in JSON object, found " % Quoted(lexer.CurrView()));
  }
  const QStringView key = lexer.CurrView();
  Next();
  switch (Cur()) {
    case btkColon: Next(); break;
    case btkComma:
      Fail(u"Missing value for key " % Quoted(key) % u" - found comma instead of colon");
    case btkEqual:
      Fail(u"Use \":\" not \"=\" after key " % Quoted(key) % u" in JSON object");
    default: Fail(u"\":\" expected after key " % Quoted(key) % u" in JSON object");
  }
  SkipLineEnds();
  switch (Cur()) {
    case btkComma: Fail(u"Missing value for key " % Quoted(key) % u" - found comma");
    case btkCurlyClose: Fail(u"Missing value for key " % Quoted(key) % u" - found \"}\"");
    case btkNull: Fail(u"Unexpected end of program - missing value for key " % Quoted(key));
    default: break;
  }
  EmitText(EscapeLiteral(key));
  const TJsonKind kind = ParseJsonItem();
  if (kind == TJsonKind::None)
    Fail(u"Invalid value for key " % Quoted(key) % u": " % Quoted(lexer.CurrView()));
  EmitNumber(kind == TJsonKind::Null ? 2 : 3);
  EmitCall(u"CALLEX#", kSetters[int(kind)]);
}
