// Expressions: numeric, string and handle expressions, conditions, calls,
// indirect calls, array elements and string indexing, written as postfix
// intermediate code in one pass.
#include "core/names.h"
#include "core/numtext.h"
#include "core/parser.h"

namespace {

// Tokens that end a numeric expression.
constexpr TBasTokenSet kNumStop{
    btkAnd,     btkCall,         btkCRLF,  btkColon,      btkComma,       btkDoubleSquareClose,
    btkEqual,   btkGoto,         btkGreater, btkGreaterEqual, btkGosub,   btkLower,
    btkLowerEqual, btkNotEqual,  btkNull,  btkOr,         btkRoundClose,  btkSemiColon,
    btkSquareClose, btkStep,     btkThen,  btkTo};

// Tokens that end a string expression.
constexpr TBasTokenSet kStrStop{
    btkAnd,      btkCRLF,       btkColon, btkComma, btkEqual,      btkGreater,
    btkGreaterEqual, btkLower,  btkLowerEqual, btkNotEqual, btkNull, btkOr,
    btkRoundClose, btkSemiColon, btkSquareClose, btkThen};

// Tokens after which a condition ends.
constexpr TBasTokenSet kCondStop{btkCRLF, btkColon, btkComma, btkNull, btkRoundClose, btkThen};

// Keep these six in step with the operator switch in ParseRelation: IsConditionParen uses them to
// tell whether a parenthesis was only the left operand of a comparison.
constexpr TBasTokenSet kComparison{btkEqual,      btkNotEqual, btkGreater,
                                   btkGreaterEqual, btkLower,  btkLowerEqual};

}  // namespace

// Methods that can recurse hold one of these, so deeply nested source ends in a parse error
// instead of exhausting the call stack. The depth is not the number of brackets: a numeric
// parenthesis costs two levels, one in ParsePower and one in ParseNumValue.
TBasicParser::TNestGuard::TNestGuard(TBasicParser& parser) : FParser(parser) {
  if (++FParser.FDepth > kMaxNesting) FParser.Fail(QStringLiteral("Expression nested too deeply"));
}

// ---------------------------------------------------------------- output

void TBasicParser::Emit(QStringView line) { EmitParts({line}); }

// One line from its pieces, with the three blanks every line ends in; built
// in place, without intermediate strings.
void TBasicParser::EmitParts(std::initializer_list<QStringView> parts) {
  // Starts at 3 for the blanks appended below, so the reserve covers the whole line.
  qsizetype size = 3;
  for (QStringView p : parts) size += p.size();
  TStringToken t;
  t.Str.reserve(size);
  for (QStringView p : parts) t.Str.append(p);
  t.Str.append(QLatin1String("   "));
  TMPOutput.push_back(std::move(t));
}

void TBasicParser::EmitOp(QStringView mnemonic, QStringView operand) {
  EmitParts({mnemonic, u" ", operand});
}

// The flag changes only the padding after the closing quote: five blanks plus the three from
// EmitParts, or those three alone.
void TBasicParser::EmitCall(QStringView mnemonic, QStringView key, bool trailingBlanks) {
  EmitParts({mnemonic, u" \"", key, trailingBlanks ? QStringView(u"\"     ") : QStringView(u"\"")});
}

// The range test comes first, so int(v) is evaluated only for values an int can hold. 7 passes and
// gives the digit '0' + 7; 2.5 fails because int(2.5) is 2, and goes through ShortestNumberText.
void TBasicParser::EmitNumber(double v) {
  if (v >= 0 && v <= 9 && v == double(int(v))) {
    const char16_t digit[1] = {char16_t(u'0' + int(v))};
    EmitParts({u"PUSHC ", QStringView(digit, 1)});  // the common small counts
    return;
  }
  EmitOp(u"PUSHC", ShortestNumberText(v));
}

// Adds the quotes but escapes nothing. JSON literals pass through EscapeLiteral before they get
// here; string tokens of ordinary expressions arrive as the lexer holds them.
void TBasicParser::EmitText(QStringView rawText) { EmitParts({u"PUSHC$ \"", rawText, u"\""}); }

void TBasicParser::EmitVar(QStringView mnemonic, QStringView name) {
  EmitParts({mnemonic, u" @", name});
}

// THIS#, in upper or lower case, is not read as a variable: it becomes an instruction without an
// operand.
void TBasicParser::EmitPtrVar(QStringView name) {
  if (SameNameIgnoringCase(name, u"THIS#")) Emit(u"PUSH#_TAG");
  else EmitVar(u"PUSH#", name);
}

// Always throws, so callers put no return or break after it. The error position is wherever the
// cursor stands, so a check must fail before it moves past the offending token. Lines already in
// TMPOutput are not taken back here.
void TBasicParser::Fail(const QString& msg) {
  lastErr = msg;
  ++fError;
  errPos = lexer.CurrPos();
  status = BasTerminated;
  throw TParseStop{};
}

// Decides from one token, without looking ahead. "(" counts as a number, so a parenthesised text
// is accepted only where the caller has already chosen ParseStrExpr or ParseStrValue, for example
// after a + in a string expression. Tokens that start no value also count as numbers, and
// ParseNumValue then reports them.
TExprKind TBasicParser::ExprKind(TBasToken t) {
  switch (t) {
    case btkCharArray:
    case btkIndirectCallStr:
    case btkPointerArrayStr:
    case btkStrArray:
    case btkStrFunction:
    case btkStrIdentifier:
    case btkString: return ekString;
    case btkCurlyOpen:
    case btkIndirectCallPtr:
    case btkPointerArrayPtr:
    case btkPointerFunction:
    case btkPointerIdentifier:
    case btkSquareOpen: return ekPointer;
    default: return ekNumber;
  }
}

// "]" closes; so does "]]", whose two brackets close two constructs: the
// first one leaves the token in place for the one around it.
bool TBasicParser::TakeSquareClose() {
  if (Cur() == btkSquareClose) {
    Next();
    return true;
  }
  if (Cur() != btkDoubleSquareClose) return false;
  if (FDoubleCloseConsumed) {
    FDoubleCloseConsumed = false;
    Next();
  } else {
    // In x#[y#[1]] the inner element sets the flag and leaves "]]" current. The outer index
    // expression stops there because "]]" is in kNumStop, and the outer call then clears the flag
    // and moves on. Moving here already would leave the outer element without its bracket.
    FDoubleCloseConsumed = true;
  }
  return true;
}

void TBasicParser::ParseExpr(TExprKind kind) {
  switch (kind) {
    case ekString: ParseStrExpr(); break;
    case ekPointer: ParsePtrExpr(); break;
    default: ParseNumExpr(); break;
  }
}

// ---------------------------------------------------------------- numbers

void TBasicParser::ParseNumExpr() {
  // Each operator is emitted after its right operand, which makes the chain left-associative: 1 -
  // 2 + 3 gives PUSHC 1, PUSHC 2, SUB, PUSHC 3, ADD. MAX and MIN are infix operators of the same
  // rank as + and -, so 1 + 2 MAX 5 is (1 + 2) MAX 5.
  ParseProduct();
  for (;;) {
    const TBasToken t = Cur();
    const char16_t* op = nullptr;
    switch (t) {
      case btkPlus: op = u"ADD"; break;
      case btkMinus: op = u"SUB"; break;
      case btkMax: op = u"MAX"; break;
      case btkMin: op = u"MIN"; break;
      default:
        // The stop token is left for the caller, which decides whether it fits there. Anything
        // else, such as a second value with no operator between, is an error here.
        if (kNumStop.Has(t)) return;
        Fail(QStringLiteral("Arithmetic operator expected"));
    }
    Next();
    ParseProduct();
    Emit(op);
  }
}

// Returns at any token it does not know without judging it; ParseNumExpr makes that check once for
// both levels.
void TBasicParser::ParseProduct() {
  ParsePower();
  for (;;) {
    const char16_t* op = nullptr;
    switch (Cur()) {
      case btkStar: op = u"MUL"; break;
      case btkSlash: op = u"DIV"; break;
      case btkMod: op = u"MOD"; break;
      default: return;
    }
    Next();
    ParsePower();
    Emit(op);
  }
}

// The exponent is parsed by recursion before POW is emitted: 2^3^2 gives PUSHC 2, PUSHC 3, PUSHC
// 2, POW, POW, which is 2^9 = 512.
void TBasicParser::ParsePower() {
  TNestGuard nest(*this);
  ParseNumValue();
  if (Cur() == btkPower) {
    Next();
    ParsePower();  // right-associative
    Emit(u"POW");
  }
}

// Emits the code for one operand and leaves the cursor just after it. A minus is not folded into
// the constant: -5 becomes PUSHC 5 and INV. Parentheses emit nothing, since the order of the lines
// already carries the grouping.
void TBasicParser::ParseNumValue() {
  TNestGuard nest(*this);
  switch (Cur()) {
    case btkInteger:
    case btkFloat:
      EmitNumber(lexer.CurrN());
      Next();
      return;
    case btkIdentifier:
      EmitVar(u"PUSH", lexer.CurrView());
      Next();
      return;
    case btkMinus:
      Next();
      ParseNumValue();  // binds tighter than ^: -2^2 is (-2)^2
      Emit(u"INV");
      return;
    case btkNumFunction: ParseCall(u"CALLEX"); return;
    case btkPointerArray: ParseElement(); return;
    case btkAmpersand: ParseIndirectCall(); return;
    case btkRoundOpen:
      Next();
      ParseNumExpr();
      if (Cur() != btkRoundClose) Fail(QStringLiteral(") expected"));
      Next();
      return;
    default: Fail(QStringLiteral("Value expected"));
  }
}

// ---------------------------------------------------------------- strings

void TBasicParser::ParseStrExpr() {
  // All three operators have the same rank and work from left to right; "/" joins two texts with
  // ADDCRLF$.
  ParseStrValue();
  for (;;) {
    const TBasToken t = Cur();
    switch (t) {
      case btkPlus:
        Next();
        ParseStrValue();
        Emit(u"ADD$");
        break;
      case btkSlash:
        Next();
        ParseStrValue();
        Emit(u"ADDCRLF$");
        break;
      case btkMinus:
        Next();
        // The right side of "-" is a plain integer literal from 0 to 1000, not an expression. Its
        // value must be emitted before Next, because CurrN belongs to the current token.
        if (Cur() != btkInteger) Fail(QStringLiteral("Invalid number"));
        if (lexer.CurrN() > 1000) Fail(QStringLiteral("Parameter out of bounds"));
        EmitNumber(lexer.CurrN());
        Emit(u"SUB$");
        Next();
        break;
      default:
        if (kStrStop.Has(t)) return;
        Fail(QStringLiteral("String operator expected"));
    }
  }
}

void TBasicParser::ParseStrValue() {
  TNestGuard nest(*this);
  switch (Cur()) {
    case btkString:
      EmitText(lexer.CurrView());
      Next();
      return;
    case btkStrIdentifier:
      EmitVar(u"PUSH$", lexer.CurrView());
      Next();
      return;
    case btkStrFunction: ParseCall(u"CALLEX$"); return;
    case btkStrArray: ParseStrLine(false); return;
    case btkCharArray: ParseStrLine(true); return;
    case btkPointerArrayStr: ParseElement(); return;
    case btkIndirectCallStr: ParseIndirectCall(); return;
    case btkRoundOpen:
      Next();
      ParseStrExpr();
      if (Cur() != btkRoundClose) Fail(QStringLiteral(") expected"));
      Next();
      return;
    default: Fail(QStringLiteral("String expected"));
  }
}

// s$[i] reads line i of s$; s$[[i]] reads character i.
void TBasicParser::ParseStrLine(bool isChar) {
  // The array token already includes its opening bracket, so the index follows at once. s$[3]
  // pushes the text, 3 and the argument count 2, then calls line$@$n; the letters after @ follow
  // the push order.
  EmitVar(u"PUSH$", lexer.CurrView());
  Next();
  ParseNumExpr();
  if (isChar) {
    // The character form needs both brackets for itself. In s$[[x#[1]] the inner element has
    // already used the first of them, so the flag is set and the text is rejected.
    if (Cur() != btkDoubleSquareClose || FDoubleCloseConsumed) Fail(QStringLiteral("]] expected"));
    Next();
  } else if (!TakeSquareClose()) {
    Fail(QStringLiteral("] expected"));
  }
  EmitNumber(2);
  EmitCall(u"CALLEX$", isChar ? u"chr$@$n" : u"line$@$n");
}

// ---------------------------------------------------------------- handles

void TBasicParser::ParsePtrExpr() {
  // Handles have no operators, so this reads a single value and does not check what follows; that
  // is left to the caller.
  TNestGuard nest(*this);
  switch (Cur()) {
    case btkPointerIdentifier:
      EmitPtrVar(lexer.CurrView());
      Next();
      return;
    case btkPointerFunction: ParseCall(u"CALLEX#"); return;
    case btkPointerArrayPtr: ParseElement(); return;
    case btkIndirectCallPtr: ParseIndirectCall(); return;
    case btkCurlyOpen: ParseJsonObject(); return;
    case btkSquareOpen: ParseJsonArray(); return;
    case btkRoundOpen:
      Next();
      ParsePtrExpr();
      if (Cur() != btkRoundClose) Fail(QStringLiteral(") expected"));
      Next();
      return;
    default: Fail(QStringLiteral("Pointer expected"));
  }
}

// ---------------------------------------------------------------- conditions

void TBasicParser::ParseCondition() {
  // OR binds loosest, then AND, then NOT and the comparisons: a = 1 OR b = 2 AND c = 3 emits three
  // EQ tests, with AND and then OR last. No jumps are emitted, so both sides are evaluated even
  // when the first one settles the result.
  ParseAndCondition();
  for (;;) {
    const TBasToken t = Cur();
    if (t == btkOr) {
      Next();
      ParseAndCondition();
      Emit(u"OR");
      continue;
    }
    if (kCondStop.Has(t)) return;
    Fail(QStringLiteral("Condition expected"));
  }
}

void TBasicParser::ParseAndCondition() {
  ParseRelation();
  while (Cur() == btkAnd) {
    Next();
    ParseRelation();
    Emit(u"AND");
  }
}

void TBasicParser::ParseRelation() {
  TNestGuard nest(*this);
  if (Cur() == btkRoundOpen && IsConditionParen()) {
    Next();
    ParseCondition();
    if (Cur() != btkRoundClose) Fail(QStringLiteral(") expected in logical expression"));
    Next();
    return;
  }
  // NOT covers a single relation: NOT a = 1 AND b = 2 means (NOT a = 1) AND b = 2.
  if (Cur() == btkNot) {
    Next();
    ParseRelation();
    Emit(u"NOT");
    return;
  }
  // The first token fixes the type of both sides, so a$ = 5 fails with "String expected". A handle
  // at the start goes to ParseNumExpr and is refused there.
  const bool text = ExprKind(Cur()) == ekString;
  if (text) ParseStrExpr();
  else ParseNumExpr();
  const char16_t* op = nullptr;
  switch (Cur()) {
    case btkEqual: op = text ? u"EQ$" : u"EQ"; break;
    case btkNotEqual: op = text ? u"NE$" : u"NE"; break;
    case btkGreater: op = text ? u"GT$" : u"GT"; break;
    case btkGreaterEqual: op = text ? u"GE$" : u"GE"; break;
    case btkLower: op = text ? u"LT$" : u"LT"; break;
    case btkLowerEqual: op = text ? u"LE$" : u"LE"; break;
    default: Fail(QStringLiteral("Logic operator expected"));
  }
  Next();
  if (text) ParseStrExpr();
  else ParseNumExpr();
  Emit(op);
}

// A parenthesis holds a whole condition unless its matching ")" is followed
// by a comparison, as in (a + b) > c.
bool TBasicParser::IsConditionParen() const {
  const std::int32_t ip = lexer.CurrIP();
  if (ip < 0 || std::size_t(ip) >= FParenMatch.size()) return false;
  const std::int32_t close = FParenMatch[std::size_t(ip)];
  // With no matching ")" the parenthesis is read as a numeric one, and ParseNumValue reports what
  // is missing.
  if (close < 0) return false;
  return !kComparison.Has(lexer.TokenInfo(close + 1).id);
}

// For every "(" (also the one a function token took): the index of its
// matching ")", or -1 when a line end or the end of the source comes first.
void TBasicParser::PrepareParens() {
  const TBasInstrArray& toks = lexer.Tokens();
  // Entries are indexed by token position, so the table has to be rebuilt whenever the token list
  // changes.
  FParenMatch.assign(toks.size(), -1);
  std::vector<std::int32_t> open;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    switch (toks[i].id) {
      case btkRoundOpen:
      case btkNumFunction:
      case btkStrFunction:
      // Function tokens include their "(", so they must be pushed too, or their ")" would close an
      // outer parenthesis. In (f(a) + 1) > 2, token 1 pairs with 3 and token 0 with 6.
      case btkPointerFunction: open.push_back(std::int32_t(i)); break;
      case btkRoundClose:
        if (!open.empty()) {
          FParenMatch[std::size_t(open.back())] = std::int32_t(i);
          open.pop_back();
        }
        break;
      // Whatever is still open keeps its -1, so a parenthesis never pairs with one on a later
      // line.
      case btkCRLF:
      case btkNull: open.clear(); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------- calls

// Arguments after a function token's "("; returns the signature letters.
QString TBasicParser::ParseArgs() {
  if (Cur() == btkRoundClose) {
    // The count is pushed even when it is zero, so a call always has one on top of its arguments.
    EmitNumber(0);
    Next();
    return QString();
  }
  QString letters;
  int count = 0;
  do {
    // Tested before the next argument is parsed: 260 arguments pass and the 261st fails.
    if (count == 260) Fail(QStringLiteral("Error in function parameters declaration"));
    // Must be read before ParseExpr moves the cursor. For f(1, a$, h#) the letters come out as n$#
    // and the count as 3.
    const TExprKind kind = ExprKind(Cur());
    ParseExpr(kind);
    letters.append(KindLetter(kind));
    ++count;
  } while (MoreInParens());
  EmitNumber(count);
  return letters;
}

QChar TBasicParser::KindLetter(TExprKind kind) {
  return kind == ekPointer ? QLatin1Char('#') : kind == ekString ? QLatin1Char('$') : QLatin1Char('n');
}

// After an item of a parenthesised list: true after a comma, false after
// the closing ")"; anything else is an error.
bool TBasicParser::MoreInParens() {
  // Kept in a local because Next consumes the comma or the ")" before the result is worked out.
  const TBasToken t = Cur();
  if (t != btkComma && t != btkRoundClose)
    Fail(QStringLiteral("Error in function parameters declaration"));
  Next();
  return t == btkComma;
}

// The key holds the lower-case name and the argument types, so F(1) calls f@n while f(a$) calls
// f@$. The key can be built only after the arguments have been parsed, which is also when postfix
// code needs the call.
void TBasicParser::ParseCall(QStringView mnemonic) {
  TNestGuard nest(*this);
  const QString name = LowerName(lexer.CurrView());
  Next();
  const QString letters = ParseArgs();
  EmitCall(mnemonic, QString(name % QLatin1Char('@') % letters));
}

// &( key$, args... ), &#( ... ), &$( ... ): call by a key computed at run time.
void TBasicParser::ParseIndirectCall() {
  TNestGuard nest(*this);
  Next();
  if (Cur() != btkRoundOpen) Fail(QStringLiteral("( expected"));
  Next();
  if (ExprKind(Cur()) != ekString)
    Fail(QStringLiteral(
        "Syntax error in the indirect call. Function signature must be a string expression"));
  ParseStrExpr();
  // Starts at 1 because the key itself is counted: &(k$, 5) pushes k$, 5 and 2 before I_CALL. All
  // three forms emit the same I_CALL, and no type letters are written.
  int count = 1;
  while (Cur() == btkComma) {
    Next();
    ParseExpr(ExprKind(Cur()));
    ++count;
  }
  if (Cur() != btkRoundClose) Fail(QStringLiteral(") expected"));
  Next();
  EmitNumber(count);
  Emit(u"I_CALL");
}

// Indices of an array element up to and including its "]"; returns their count.
int TBasicParser::ParseIndices() {
  // Guards the first index only; later ones are checked by ParseNumExpr. An empty [] fails there
  // as well, so the returned count is at least 1.
  if (ExprKind(Cur()) != ekNumber) Fail(QStringLiteral("Numeric expression expected"));
  int k = 0;
  for (;;) {
    ParseNumExpr();
    ++k;
    if (Cur() == btkComma) {
      Next();
      continue;
    }
    if (TakeSquareClose()) return k;
    Fail(QStringLiteral("] expected"));
  }
}

// x#[i, ...] (numbers), x##[...] (handles), x#$[...] (texts) of the array x#.
void TBasicParser::ParseElement() {
  TNestGuard nest(*this);
  const TBasToken t = Cur();
  QStringView name = lexer.CurrView();
  // The last character of x## or x#$ only marks the element type; the variable is x#. Chopping
  // shortens the view, not the token's text.
  if (t != btkPointerArray) name.chop(1);
  EmitVar(u"PUSH#", name);
  Next();
  const int k = ParseIndices();
  // The array counts as an argument too: x#[2, 5] pushes x#, 2, 5 and then 3, and calls
  // narr_get@#nn.
  EmitNumber(k + 1);
  const QString n(k, QLatin1Char('n'));
  if (t == btkPointerArray) EmitCall(u"CALLEX", QString(u"narr_get@#" % n), false);
  else if (t == btkPointerArrayPtr) EmitCall(u"CALLEX#", QString(u"parr_get#@#" % n), false);
  else EmitCall(u"CALLEX$", QString(u"sarr_get$@#" % n), false);
}
