// Statements that do not shape control flow: assignments, calls used as
// statements, PRINT and PRINTLN, INPUT, DATA, READ, and the debugging
// statements.
#include "core/names.h"
#include "core/numtext.h"
#include "core/parser.h"

namespace {

// Checked only after LET. The default branch of ParseAssignment treats any token without a case of
// its own as an array element, so a token added here needs a case there.
constexpr TBasTokenSet kAssignTargets{btkIdentifier,        btkStrIdentifier, btkStrArray,
                                      btkCharArray,         btkPointerIdentifier,
                                      btkPointerArray,      btkPointerArrayPtr,
                                      btkPointerArrayStr};
constexpr TBasTokenSet kListEnd{btkCRLF, btkColon, btkNull};
// Plain variables only: WATCH and BREAKPOINT take no array elements or expressions.
constexpr TBasTokenSet kVariableNames{btkIdentifier, btkStrIdentifier, btkPointerIdentifier};

}  // namespace

// "=" and the value of an assignment of the given kind.
void TBasicParser::ParseAssignedValue(TExprKind kind) {
  if (Cur() != btkEqual)
    Fail(kind == ekNumber   ? QStringLiteral("Expected numeric assignment")
         : kind == ekString ? QStringLiteral("Expected string assignment")
                            : QStringLiteral("Expected a pointer assignment"));
  Next();
  // The target sets the kind, not the value, so a$ = 5 is refused by ParseStrValue and h# = 5 by
  // ParsePtrExpr.
  ParseExpr(kind);
}

void TBasicParser::ParseAssignment() {
  if (Cur() == btkLet) {
    Next();
    if (!kAssignTargets.Has(Cur())) Fail(QStringLiteral("Syntax error in LET"));
  }
  const TBasToken t = Cur();
  // This is a view, not a copy, and it is used again after the whole right side has been parsed.
  // The lexer must therefore keep the token text in place while the cursor moves.
  const QStringView name = lexer.CurrView();
  switch (t) {
    case btkIdentifier:
    case btkStrIdentifier:
    case btkPointerIdentifier: {
      const TExprKind kind = VariableKind(t);
      Next();
      ParseAssignedValue(kind);
      // The store comes after the value, so a = a + 1 still reads the old a.
      EmitVar(kind == ekNumber ? u"POPSTORE" : kind == ekString ? u"POPSTORE$" : u"POPSTORE#",
              name);
      return;
    }
    case btkStrArray:
    case btkCharArray: {
      // Replace line (or character) i of s$ and store the result back.
      const bool isChar = t == btkCharArray;
      EmitVar(u"PUSH$", name);
      Next();
      ParseNumExpr();
      if (isChar) {
        if (Cur() != btkDoubleSquareClose || FDoubleCloseConsumed)
          Fail(QStringLiteral("]] expected"));
        Next();
      } else if (!TakeSquareClose()) {
        Fail(QStringLiteral("] expected"));
      }
      if (Cur() != btkEqual)
        Fail(isChar ? QStringLiteral("Expected char assignment")
                    : QStringLiteral("Expected line assignment"));
      Next();
      // The index goes into @0 and is pushed back, so the stack again holds the text and the
      // index, in the order the key expects, when the new value is added on top.
      Emit(u"POPSTORE @0");
      Emit(u"PUSH @0");
      ParseStrExpr();
      EmitNumber(3);
      EmitCall(u"CALLEX$", isChar ? u"chr$@$n$" : u"line$@$n$");
      EmitVar(u"POPSTORE$", name);
      return;
    }
    default: {
      // An element of the array x#: x#[..] numbers, x##[..] handles, x#$[..] texts.
      QStringView array = name;
      if (t != btkPointerArray) array.chop(1);
      EmitVar(u"PUSH#", array);
      Next();
      const int k = ParseIndices();
      const TExprKind kind = t == btkPointerArray ? ekNumber : t == btkPointerArrayPtr ? ekPointer
                                                                                      : ekString;
      ParseAssignedValue(kind);
      // The array, its k indices and the value: x#[1, 2] = 7 pushes 4 as the count and calls
      // narr_set#@#nnn. The fixed n in the numeric key stands for the value; the other two kinds
      // append their letter after the indices.
      EmitNumber(k + 2);
      const QString n(k, QLatin1Char('n'));
      if (kind == ekNumber) EmitCall(u"CALLEX#", QString(u"narr_set#@#n" % n));
      else if (kind == ekPointer) EmitCall(u"CALLEX#", QString(u"parr_set#@#" % n % u"#"));
      else EmitCall(u"CALLEX#", QString(u"sarr_set#@#" % n % u"$"));
      // The setters are called through CALLEX# and return a handle; dropping it keeps the stack
      // balanced after the statement.
      Emit(u"POP");
      return;
    }
  }
}

// f(..), f$(..), f#(..) as a statement: the value is dropped.
void TBasicParser::ParseCallStatement() {
  // A full expression is parsed, not just the call, so f(1) + 2 is also accepted. Either way one
  // value is left, which the single POP removes.
  switch (Cur()) {
    case btkStrFunction: ParseStrExpr(); break;
    case btkPointerFunction: ParsePtrExpr(); break;
    default: ParseNumExpr(); break;
  }
  Emit(u"POP");
}

void TBasicParser::ParsePrint(bool newLine) {
  Next();
  if (kListEnd.Has(Cur())) {
    EmitNumber(0);
  } else {
    int count = 0;
    // Values and separators alternate on the stack and both are counted. PRINT a, b$; pushes a,
    // ",", b$, ";" and a closing empty text, so the count is 5; that last item keeps the count odd
    // when the list ends in a separator.
    for (;;) {
      if (ExprKind(Cur()) == ekString) ParseStrExpr();
      else ParseNumExpr();
      ++count;
      if (Cur() != btkComma && Cur() != btkSemiColon) break;
      EmitText(Cur() == btkComma ? u"," : u";");
      ++count;
      Next();
      if (kListEnd.Has(Cur())) {
        EmitText(u"");
        ++count;
        break;
      }
    }
    EmitNumber(count);
  }
  Emit(u"PRINT");
  // The line end is a second PRINT with one item: chr$(13) and chr$(10), carriage return and line
  // feed, joined by ADD$. Each 1 pushed before a chr$ call is its argument count.
  if (newLine) {
    EmitNumber(13);
    EmitNumber(1);
    EmitCall(u"CALLEX$", u"chr$@n", false);
    EmitNumber(10);
    EmitNumber(1);
    EmitCall(u"CALLEX$", u"chr$@n", false);
    Emit(u"ADD$");
    EmitNumber(1);
    Emit(u"PRINT");
  }
}

// INPUT caption$, prompt$, default, handler: the answer goes to handler.
void TBasicParser::ParseInput() {
  Next();
  if (ExprKind(Cur()) != ekString) Fail(QStringLiteral("String expected as caption"));
  ParseStrExpr();
  if (Cur() != btkComma) Fail(QStringLiteral(", expected"));
  Next();
  if (ExprKind(Cur()) != ekString) Fail(QStringLiteral("String expected as label"));
  ParseStrExpr();
  if (Cur() != btkComma) Fail(QStringLiteral(", expected"));
  Next();
  // The type of the default value decides the rest: the handler's name must be of the same type,
  // and the key and the mnemonic follow from it.
  const TExprKind kind = ExprKind(Cur());
  if (kind == ekPointer) Fail(QStringLiteral("Default value must be numeric or string"));
  ParseExpr(kind);
  if (Cur() != btkComma) Fail(QStringLiteral(", expected"));
  Next();
  const TBasToken want = kind == ekString ? btkStrIdentifier : btkIdentifier;
  if (Cur() != btkIdentifier && Cur() != btkStrIdentifier)
    Fail(QStringLiteral("Function name expected"));
  if (Cur() != want) Fail(QStringLiteral("Syntax error"));
  // The handler is not called here; its key is pushed as text. With the default 18 and the handler
  // GotAge the key is gotage@n, a function taking one number.
  const QString key =
      LowerName(lexer.CurrView()) % QLatin1String(kind == ekString ? "@$" : "@n");
  EmitText(key);
  Emit(kind == ekString ? u"INPUT$" : u"INPUT");
  Next();
}

void TBasicParser::ParseData() {
  if (inFunction) Fail(QStringLiteral("Misplaced DATA (cannot be inside functions)"));
  Next();
  for (;;) {
    switch (Cur()) {
      case btkInteger:
      case btkFloat: EmitOp(u"DATA", ShortestNumberText(lexer.CurrN())); break;
      // The sign is folded into the constant, unlike in expressions, because a DATA line holds one
      // finished value and has no room for an INV.
      case btkMinus:
        Next();
        if (Cur() != btkInteger && Cur() != btkFloat) Fail(QStringLiteral("Invalid data constant"));
        EmitOp(u"DATA", ShortestNumberText(-lexer.CurrN()));
        break;
      case btkString:
        EmitOp(u"DATA$", QString(QLatin1Char('"') % lexer.CurrView() % QLatin1Char('"')));
        break;
      default: Fail(QStringLiteral("Invalid data constant"));
    }
    Next();
    if (Cur() != btkComma) return;
    Next();
  }
}

void TBasicParser::ParseRead() {
  Next();
  for (;;) {
    // Each variable gets its own line, with the type in the mnemonic. Handles and array elements
    // are refused.
    if (Cur() == btkIdentifier) EmitVar(u"READ", lexer.CurrView());
    else if (Cur() == btkStrIdentifier) EmitVar(u"READ$", lexer.CurrView());
    else Fail(QStringLiteral("Invalid read identifier"));
    Next();
    if (Cur() != btkComma) return;
    Next();
  }
}

// An optional string literal pushed as written, or an empty text.
void TBasicParser::EmitOptionalLiteral() {
  // Exactly one text is pushed either way, so DUMP and BREAKPOINT always have one to take. Only a
  // literal is recognised, not a string expression.
  if (Cur() == btkString) {
    EmitText(lexer.CurrView());
    Next();
  } else {
    EmitText(u"");
  }
}

void TBasicParser::ParseDump() {
  Next();
  EmitOptionalLiteral();
  Emit(u"DUMP");
}

void TBasicParser::ParseTrace() {
  Next();
  if (Cur() != btkInteger) Fail(QStringLiteral("Integer expected for TRACE level"));
  // An upper limit is enough, since a minus sign is a separate token and has already failed the
  // check above. The level is written into the line itself, so it cannot be computed at run time.
  if (lexer.CurrN() > 3) Fail(QStringLiteral("TRACE level must be 0, 1, 2, or 3"));
  EmitOp(u"TRACE", QString::number(qint64(lexer.CurrN())));
  Next();
}

void TBasicParser::ParseRefreshRate() {
  Next();
  if (Cur() != btkInteger) Fail(QStringLiteral("Integer expected for REFRESHRATE interval"));
  // As with TRACE, the literal becomes the operand and nothing is pushed on the stack.
  EmitOp(u"REFRESHRATE", QString::number(qint64(lexer.CurrN())));
  Next();
}

// WATCH a, b$, ...; UNWATCH [a, ...]. A trailing comma ends the list.
void TBasicParser::ParseWatch(bool unwatch) {
  Next();
  int count = 0;
  // UNWATCH may stand alone and then gives a count of 0; WATCH needs at least one name.
  if (!unwatch && !kVariableNames.Has(Cur()))
    Fail(QStringLiteral("Variable identifier expected in WATCH"));
  while (kVariableNames.Has(Cur())) {
    // The name is pushed, not the value: WATCH a, b$ pushes "a" and "b$" and ends in WATCH 2.
    EmitText(lexer.CurrView());
    ++count;
    Next();
    if (Cur() != btkComma) break;
    Next();
  }
  EmitOp(unwatch ? u"UNWATCH" : u"WATCH", QString::number(count));
}

// BREAKPOINT ["message"] [, a, b$, h#, ...]
void TBasicParser::ParseBreakpoint() {
  Next();
  EmitOptionalLiteral();
  int count = 0;
  while (Cur() == btkComma) {
    Next();
    const TBasToken t = Cur();
    if (!kVariableNames.Has(t)) Fail(QStringLiteral("Variable identifier expected in BREAKPOINT"));
    EmitText(lexer.CurrView());
    // Each variable puts two items on the stack, its name and then its current value, but counts
    // once. BREAKPOINT "x", a, b$ leaves five items, message included, and ends in BREAKPOINT 2.
    EmitVar(t == btkIdentifier ? u"PUSH" : t == btkStrIdentifier ? u"PUSH$" : u"PUSH#",
            lexer.CurrView());
    ++count;
    Next();
  }
  EmitOp(u"BREAKPOINT", QString::number(count));
}

void TBasicParser::ParseAssert() {
  Next();
  // Stops at the comma because kCondStop contains it. The message is evaluated even when the
  // condition holds, as no jump is emitted around it.
  ParseCondition();
  if (Cur() != btkComma) Fail(QStringLiteral("Comma expected after ASSERT condition"));
  Next();
  ParseStrExpr();
  Emit(u"ASSERT");
}
