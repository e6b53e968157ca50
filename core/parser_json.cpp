// JSON literals: [ ... ] and { ... } written where a handle is expected are
// lowered to calls of the JSON built-ins that build the container element by
// element, leaving the container's handle on the stack.
#include "core/parser.h"

namespace {

QString Quoted(QStringView text) { return QLatin1Char('"') % text % QLatin1Char('"'); }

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

void TBasicParser::ParseJsonArray() {
  TNestGuard nest(*this);
  EmitNumber(0);
  EmitCall(u"CALLEX#", u"json_array#@");
  Next();
  SkipLineEnds();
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
  EmitNumber(0);
  EmitCall(u"CALLEX#", u"json_object#@");
  Next();
  SkipLineEnds();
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

// One array element, then the call that appends it to the array below it.
void TBasicParser::ParseJsonValue() {
  const char16_t* pusher = nullptr;
  switch (Cur()) {
    case btkCurlyOpen:
      ParseJsonObject();
      pusher = u"json_push#@##";
      break;
    case btkSquareOpen:
      ParseJsonArray();
      pusher = u"json_push#@##";
      break;
    case btkTrue:
    case btkFalse:
      EmitNumber(Cur() == btkTrue ? 1 : 0);
      Next();
      pusher = u"json_pushb#@#n";
      break;
    case btkJsonNull:
      Next();
      EmitNumber(1);
      EmitCall(u"CALLEX#", u"json_pushnull#@#");
      return;
    case btkInteger:
    case btkFloat:
      EmitNumber(lexer.CurrN());
      Next();
      pusher = u"json_pushn#@#n";
      break;
    case btkMinus:
      Next();
      if (Cur() != btkInteger && Cur() != btkFloat)
        Fail(QStringLiteral("Number expected after minus in JSON"));
      EmitNumber(-lexer.CurrN());
      Next();
      pusher = u"json_pushn#@#n";
      break;
    case btkString:
      EmitText(EscapeLiteral(lexer.CurrView()));
      Next();
      pusher = u"json_pushs#@#$";
      break;
    case btkIdentifier:
      EmitVar(u"PUSH", lexer.CurrView());
      Next();
      pusher = u"json_pushn#@#n";
      break;
    case btkStrIdentifier:
      EmitVar(u"PUSH$", lexer.CurrView());
      Next();
      pusher = u"json_pushs#@#$";
      break;
    case btkPointerIdentifier:
      EmitPtrVar(lexer.CurrView());
      Next();
      pusher = u"json_push#@##";
      break;
    case btkNumFunction:
      ParseCall(u"CALLEX");
      pusher = u"json_pushn#@#n";
      break;
    case btkStrFunction:
      ParseCall(u"CALLEX$");
      pusher = u"json_pushs#@#$";
      break;
    case btkPointerFunction:
      ParseCall(u"CALLEX#");
      pusher = u"json_push#@##";
      break;
    case btkComma: Fail(QStringLiteral("Unexpected comma - JSON value expected"));
    case btkCurlyClose:
      Fail(QStringLiteral("Unexpected \"}\" - JSON value expected (trailing comma?)"));
    case btkNull: Fail(QStringLiteral("Unexpected end of program inside JSON literal"));
    default: Fail(u"Invalid JSON value: " % Quoted(lexer.CurrView()));
  }
  EmitNumber(2);
  EmitCall(u"CALLEX#", pusher);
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
  const char16_t* setter = u"json_setn#@#$n";
  switch (Cur()) {
    case btkCurlyOpen:
      ParseJsonObject();
      setter = u"json_set#@#$#";
      break;
    case btkSquareOpen:
      ParseJsonArray();
      setter = u"json_set#@#$#";
      break;
    case btkTrue:
    case btkFalse:
      EmitNumber(Cur() == btkTrue ? 1 : 0);
      Next();
      setter = u"json_setb#@#$n";
      break;
    case btkJsonNull:
      Next();
      EmitNumber(2);
      EmitCall(u"CALLEX#", u"json_setnull#@#$");
      return;
    case btkInteger:
    case btkFloat:
      EmitNumber(lexer.CurrN());
      Next();
      break;
    case btkMinus:
      Next();
      if (Cur() != btkInteger && Cur() != btkFloat)
        Fail(QStringLiteral("Number expected after minus in JSON"));
      EmitNumber(-lexer.CurrN());
      Next();
      break;
    case btkString:
      EmitText(EscapeLiteral(lexer.CurrView()));
      Next();
      setter = u"json_sets#@#$$";
      break;
    case btkIdentifier:
      EmitVar(u"PUSH", lexer.CurrView());
      Next();
      break;
    case btkStrIdentifier:
      EmitVar(u"PUSH$", lexer.CurrView());
      Next();
      setter = u"json_sets#@#$$";
      break;
    case btkPointerIdentifier:
      EmitPtrVar(lexer.CurrView());
      Next();
      setter = u"json_set#@#$#";
      break;
    case btkNumFunction: ParseCall(u"CALLEX"); break;
    case btkStrFunction:
      ParseCall(u"CALLEX$");
      setter = u"json_sets#@#$$";
      break;
    case btkPointerFunction:
      ParseCall(u"CALLEX#");
      setter = u"json_set#@#$#";
      break;
    default:
      Fail(u"Invalid value for key " % Quoted(key) % u": " % Quoted(lexer.CurrView()));
  }
  EmitNumber(3);
  EmitCall(u"CALLEX#", setter);
}
