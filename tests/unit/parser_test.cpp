// The parser: BASIC source to intermediate code, and its errors with their
// messages, positions and lines.
#include <gtest/gtest.h>

#include <string>

#include "core/parser.h"
#include "core/utils.h"

namespace {

// Compiles short BASIC sources and compares the intermediate code, or the error with its line,
// position and return code, against literals. Parse flattens one compilation into a Result; Body
// strips the program frame from it so that CheckCode can compare bare statements, while
// CheckErrors checks sources the parser must refuse. Parse keeps a single parser for the whole
// run, so these expectations also rely on Compile clearing what an earlier, perhaps failed, source
// left behind. Tests that need the raw lines, the generated code or the parser's tables build a
// parser of their own.
struct Result {
  int rc = 0;
  std::string code;  // the parser's lines, trailing blanks cut, joined by "|"
  std::string error;
  // Zero-based offset into the source in UTF-16 units, with line ends counted in.
  int pos = 0;
  // Counts from one. For a parser error it is the source line; for a failure of the compiler
  // passes it is the statement, so "x = 1 : y = z" reports 2.
  int line = 0;
};

Result Parse(const QString& src) {
  static TBasicParser p;  // one parser serves every compilation, as in an engine
  TStringTokenList intCode, asmCode;
  // No built-ins are offered, so a call to an undefined f still yields its intermediate lines and
  // is refused only by the later passes.
  TFunctionTable none;
  Result r;
  r.rc = p.Compile(src, nullptr, intCode, asmCode, none);
  for (const TStringToken& t : intCode) {
    // Only trailing blanks are cut. Inner ones stay part of the expectation, as in the double
    // blank of "* 0  3 4 5 x *".
    QString s = t.Str;
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    if (!r.code.empty()) r.code += '|';
    r.code += s.toStdString();
  }
  r.error = p.Error().toStdString();
  r.pos = p.ErrorPos();
  r.line = p.ErrorLine();
  return r;
}

// Decodes the literal as UTF-8, so the byte escapes in a test source become the characters they
// encode before positions are counted.
Result Parse(const char* src) { return Parse(QString::fromUtf8(src)); }

// The parser's lines of a one-line program between its marker and END.
std::string Body(const char* src) {
  // Turns ",|PUSHC 5|POPSTORE @x|END" into "PUSHC 5|POPSTORE @x". Markers between statements stay,
  // so a source with a colon still shows them.
  Result r = Parse(src);
  EXPECT_GE(r.rc, 0) << src << ": " << r.error;  // the compiler passes may still fail
  std::string c = r.code;
  // rfind with start position 0 can match only at index 0, which makes it a prefix test.
  if (c.rfind(",|", 0) == 0) c.erase(0, 2);
  const std::string end = "|END";
  // The size test must come first: the subtraction is unsigned and would wrap for a shorter
  // string. An empty program is such a case, as cutting its marker leaves just "END".
  if (c.size() >= end.size() && c.compare(c.size() - end.size(), end.size(), end) == 0)
    c.erase(c.size() - end.size());
  return c;
}

// Both pointers are borrowed. Some expectations come from c_str() of a temporary string, which
// lives until the end of the full expression holding the CheckCode call. Storing such a list in a
// variable first would leave the pointers dangling.
struct CodeCase {
  const char* src;
  const char* code;
};

void CheckCode(std::initializer_list<CodeCase> cases) {
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the source is printed
  // because all cases share this one line.
  for (const CodeCase& c : cases) EXPECT_EQ(Body(c.src), c.code) << c.src;
}

struct ErrorCase {
  const char* src;
  const char* message;
  // The line where the parser gave up. For a block never closed that is the end of the source, not
  // the line that opened it.
  int line;
};

void CheckErrors(std::initializer_list<ErrorCase> cases) {
  for (const ErrorCase& c : cases) {
    const Result r = Parse(c.src);
    EXPECT_EQ(r.error, c.message) << c.src;
    EXPECT_EQ(r.line, c.line) << c.src;
    // A negative code shows that the parser itself refused the source. The compiler passes also
    // set a message, but with a positive code.
    EXPECT_LT(r.rc, 0) << c.src;
  }
}

// Named labels appear in the code as a hash of their text. The caller passes the normalised form,
// upper case with the colon, as in "DONE:"; another spelling would give another number.
std::string Hash(const char* label) {
  return std::to_string(TUtils::GPTStrHash(QString::fromLatin1(label)));
}

}  // namespace

TEST(Parser, ProgramFrame) {
  // Each statement starts with a "," line. The line break opens one more, empty statement, hence
  // the second marker that the same source without a break lacks.
  EXPECT_EQ(Parse("PRINT 1\n").code, ",|PUSHC 1|PUSHC 1|PRINT|,|END");
  EXPECT_EQ(Parse("PRINT 1").code, ",|PUSHC 1|PUSHC 1|PRINT|END");
  EXPECT_EQ(Parse("").code, ",|END");
  // A comment leaves no code, but its line still counts: two line breaks make three statements.
  // The passes number statements by these markers, so dropping one would shift reported lines.
  EXPECT_EQ(Parse("' only a comment\n\n").code, ",|,|,|END");
  // A numeric label becomes a line of its own between the marker and the statement's code.
  EXPECT_EQ(Parse("10 PRINT x").code, ",|10|PUSH @x|PUSHC 1|PRINT|END");
  EXPECT_EQ(Parse("x = 1 : y = 2").code, ",|PUSHC 1|POPSTORE @x|,|PUSHC 2|POPSTORE @y|END");
  // The END statement emits its own line; the closing END of the frame is added regardless.
  EXPECT_EQ(Parse("END\n").code, ",|END|,|END");
  // Each line carries the three blanks every emitted line ends with.
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  ASSERT_GE(p.Compile(QStringLiteral("x = f()"), nullptr, intCode, asmCode, TFunctionTable()), 0);
  EXPECT_EQ(intCode[0].Str, QStringLiteral(",       "));
  // Index 1, skipped here, holds the argument count "PUSHC 0" that precedes the call.
  EXPECT_EQ(intCode[2].Str, QStringLiteral("CALLEX \"f@\"        "));
  EXPECT_EQ(intCode[3].Str, QStringLiteral("POPSTORE @x   "));
}

// Operands come before their operator. Subtraction groups to the left, so 10 - 4 - 3 is 3, while
// powers group to the right, so 2^3^2 pushes 2, 3, 2 and gives 2^9 = 512. Unary minus is applied
// before the power: -x^2 squares the negated x.
TEST(Parser, NumericExpressions) {
  // A call pushes its arguments, then their count, then names the target in lower case with one
  // type letter per argument: F(1, "a", h#) becomes "f@n$#" with count 3. Indexing is a call too
  // and counts the handle, so x#[3] passes 2. An indirect call counts the signature string among
  // its arguments. 1e400 exceeds the double range and is written as 1E999, which overflows again
  // when read.
  CheckCode({
      {"x = 1 + 2 * 3", "PUSHC 1|PUSHC 2|PUSHC 3|MUL|ADD|POPSTORE @x"},
      {"x = 10 - 4 - 3", "PUSHC 10|PUSHC 4|SUB|PUSHC 3|SUB|POPSTORE @x"},
      {"x = 2^3^2", "PUSHC 2|PUSHC 3|PUSHC 2|POW|POW|POPSTORE @x"},
      {"x = a ?> b ?< c", "PUSH @a|PUSH @b|MAX|PUSH @c|MIN|POPSTORE @x"},
      {"x = -x^2", "PUSH @x|INV|PUSHC 2|POW|POPSTORE @x"},
      {"x = 7 MOD 3 / (2 - y)", "PUSHC 7|PUSHC 3|MOD|PUSHC 2|PUSH @y|SUB|DIV|POPSTORE @x"},
      {"x = f()", "PUSHC 0|CALLEX \"f@\"|POPSTORE @x"},
      {"x = F(1, \"a\", h#)", "PUSHC 1|PUSHC$ \"a\"|PUSH# @h#|PUSHC 3|CALLEX \"f@n$#\"|POPSTORE @x"},
      {"x = x#[3]", "PUSH# @x#|PUSHC 3|PUSHC 2|CALLEX \"narr_get@#n\"|POPSTORE @x"},
      {"x = a#[b#[1]]",
       "PUSH# @a#|PUSH# @b#|PUSHC 1|PUSHC 2|CALLEX \"narr_get@#n\"|PUSHC 2|"
       "CALLEX \"narr_get@#n\"|POPSTORE @x"},
      {"x = &(k$, 4)", "PUSH$ @k$|PUSHC 4|PUSHC 2|I_CALL|POPSTORE @x"},
      {"x = &(\"f@$\", s$[[1]])",
       "PUSHC$ \"f@$\"|PUSH$ @s$|PUSHC 1|PUSHC 2|CALLEX$ \"chr$@$n\"|PUSHC 2|I_CALL|POPSTORE @x"},
      // Literals are written with the shortest text that reads back exactly.
      {"x = .5 + 12345678901234567890 + 0.1",
       "PUSHC 0.5|PUSHC 12345678901234567168|ADD|PUSHC 0.1|ADD|POPSTORE @x"},
      {"x = 1e400 + 123456789012345678", "PUSHC 1E999|PUSHC 123456789012345680|ADD|POPSTORE @x"},
  });
}

// The suffix of CALLEX, PUSH and POPSTORE follows the type of the value: none for numbers, $ for
// strings, # for handles. Single brackets on a string select a line and double ones a character.
// THIS# is recognised in any letter case, also inside parentheses and as an argument.
TEST(Parser, StringAndHandleExpressions) {
  CheckCode({
      {"s$ = a$ + \"b\\\"\" / c$", "PUSH$ @a$|PUSHC$ \"b\\\"\"|ADD$|PUSH$ @c$|ADDCRLF$|POPSTORE$ @s$"},
      {"s$ = s$ - 3", "PUSH$ @s$|PUSHC 3|SUB$|POPSTORE$ @s$"},
      {"s$ = t$[2]", "PUSH$ @t$|PUSHC 2|PUSHC 2|CALLEX$ \"line$@$n\"|POPSTORE$ @s$"},
      {"s$ = t$[[i + 1]]", "PUSH$ @t$|PUSH @i|PUSHC 1|ADD|PUSHC 2|CALLEX$ \"chr$@$n\"|POPSTORE$ @s$"},
      {"s$ = x#$[i] + f$()", "PUSH# @x#|PUSH @i|PUSHC 2|CALLEX$ \"sarr_get$@#n\"|PUSHC 0|"
                             "CALLEX$ \"f$@\"|ADD$|POPSTORE$ @s$"},
      {"s$ = &$(k$)", "PUSH$ @k$|PUSHC 1|I_CALL|POPSTORE$ @s$"},
      {"h# = x##[1, 2]", "PUSH# @x#|PUSHC 1|PUSHC 2|PUSHC 3|CALLEX# \"parr_get#@#nn\"|POPSTORE# @h#"},
      {"h# = this#", "PUSH#_TAG|POPSTORE# @h#"},
      {"h# = (This#)", "PUSH#_TAG|POPSTORE# @h#"},
      {"h# = g#(THIS#)", "PUSH#_TAG|PUSHC 1|CALLEX# \"g#@#\"|POPSTORE# @h#"},
      {"h# = &#(k$, h#)", "PUSH$ @k$|PUSH# @h#|PUSHC 2|I_CALL|POPSTORE# @h#"},
  });
}

// A parenthesis can open a condition or an arithmetic term: (a > 1) OR ... against (a + b) > c.
// The cases cover both readings, since choosing the wrong one would refuse valid source. String
// comparisons carry the $ suffix, and the one-line IF ends its test with POPNJUMP_CRLF.
TEST(Parser, Conditions) {
  CheckCode({
      {"IF a = 1 AND b$ <> c$ OR NOT d < 2 THEN x = 1",
       "PUSH @a|PUSHC 1|EQ|PUSH$ @b$|PUSH$ @c$|NE$|AND|PUSH @d|PUSHC 2|LT|NOT|OR|"
       "POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
      {"IF (a > 1) OR (b >= 2) THEN x = 1",
       "PUSH @a|PUSHC 1|GT|PUSH @b|PUSHC 2|GE|OR|POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
      {"IF (a + b) > c THEN x = 1", "PUSH @a|PUSH @b|ADD|PUSH @c|GT|POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
      // A call's parenthesis counts when matching the outer one.
      {"IF (f(1) + 2) <= c THEN x = 1",
       "PUSHC 1|PUSHC 1|CALLEX \"f@n\"|PUSHC 2|ADD|PUSH @c|LE|POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
      {"IF ((a < 1)) THEN x = 1", "PUSH @a|PUSHC 1|LT|POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
      {"IF s$ > \"a\" THEN x = 1", "PUSH$ @s$|PUSHC$ \"a\"|GT$|POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
  });
}

TEST(Parser, ExpressionErrors) {
  // A comparison is no arithmetic value, so x = (a > b) fails at the sign, where a closing
  // parenthesis is wanted. In a condition a leading arithmetic parenthesis must be followed
  // directly by the comparison, which is why (a + b) * 2 > c is refused. The number after s$ -
  // must be a literal, and 1001 is beyond its range.
  CheckErrors({
      {"x = 5 6", "Arithmetic operator expected", 1},
      {"x = (a > b)", ") expected", 1},
      {"x = 1 +", "Value expected", 1},
      {"x = h#", "Value expected", 1},
      {"x = f((s$))", "Value expected", 1},
      {"IF x THEN y = 1", "Logic operator expected", 1},
      {"IF a$ = 5 THEN y = 1", "String expected", 1},
      {"IF (a + b) * 2 > c THEN y = 1", "Logic operator expected", 1},
      {"IF (a > 1 THEN y = 1", ") expected", 1},
      {"IF a > 1 b THEN y = 1", "Arithmetic operator expected", 1},
      {"IF a$ > \"\" x THEN y = 1", "String operator expected", 1},
      {"IF (a > 1) x THEN y = 1", "Condition expected", 1},
      {"s$ = s$ - x", "Invalid number", 1},
      {"s$ = s$ - 1001", "Parameter out of bounds", 1},
      {"s$ = 5", "String expected", 1},
      {"s$ = t$[1", "] expected", 1},
      {"s$ = t$[[1]", "]] expected", 1},
      {"x = x#[\"a\"]", "Numeric expression expected", 1},
      {"x = x#[1)", "] expected", 1},
      {"x = &(4)",
       "Syntax error in the indirect call. Function signature must be a string expression", 1},
      {"x = & 4", "( expected", 1},
      {"x = &(k$, 1", ") expected", 1},
      {"x = f(1 ; 2)", "Error in function parameters declaration", 1},
      {"h# = 5", "Pointer expected", 1},
  });
  // Positions count UTF-16 code units; the emoji takes two.
  const Result r = Parse("s$ = \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\" + 5");
  EXPECT_EQ(r.error, "String expected");
  // The opening quote is at offset 5, the three characters take 6, 7 and 8 to 9, the closing quote
  // is at 10, and the offending 5 at 14. Counting code points would give 13, counting UTF-8 bytes
  // 19.
  EXPECT_EQ(r.pos, 14);
}

TEST(Parser, DeepNestingIsRefused) {
  // At 40,005 characters this source must stay below the size limit that the 100,000 characters of
  // SourceTooBig exceed; otherwise the size error would hide the nesting error.
  const QString deep = QStringLiteral("x = ") + QStringLiteral("(").repeated(20000) +
                       QStringLiteral("1") + QStringLiteral(")").repeated(20000);
  EXPECT_EQ(Parse(deep).error, "Expression nested too deeply");
  const QString ok = QStringLiteral("x = ") + QStringLiteral("(").repeated(100) +
                     QStringLiteral("1") + QStringLiteral(")").repeated(100);
  EXPECT_EQ(Parse(ok).rc, 0);
  // Signs nest without any parenthesis, so the depth limit has to count them as well.
  EXPECT_EQ(Parse(QStringLiteral("x = ") + QStringLiteral("-").repeated(5000) + QStringLiteral("1")).error,
            "Expression nested too deeply");
}

// Writing to a line or character of a string calls a function that returns the changed string,
// which is then stored in s$; the index passes through the scratch variable @0. Writing to an
// array element calls a setter whose handle result is dropped by POP. A bare expression ends in
// POP too, so no statement leaves a value on the stack.
TEST(Parser, Assignments) {
  CheckCode({
      {"x = 5", "PUSHC 5|POPSTORE @x"},
      {"LET x = 5", "PUSHC 5|POPSTORE @x"},
      {"LET s$ = \"a\"", "PUSHC$ \"a\"|POPSTORE$ @s$"},
      {"s$[0] = \"a\"", "PUSH$ @s$|PUSHC 0|POPSTORE @0|PUSH @0|PUSHC$ \"a\"|PUSHC 3|"
                        "CALLEX$ \"line$@$n$\"|POPSTORE$ @s$"},
      {"s$[[0]] = \"a\"", "PUSH$ @s$|PUSHC 0|POPSTORE @0|PUSH @0|PUSHC$ \"a\"|PUSHC 3|"
                          "CALLEX$ \"chr$@$n$\"|POPSTORE$ @s$"},
      {"x#[1, 2] = 5", "PUSH# @x#|PUSHC 1|PUSHC 2|PUSHC 5|PUSHC 4|CALLEX# \"narr_set#@#nnn\"|POP"},
      {"x##[1] = y#", "PUSH# @x#|PUSHC 1|PUSH# @y#|PUSHC 3|CALLEX# \"parr_set#@#n#\"|POP"},
      {"x#$[1] = \"a\"", "PUSH# @x#|PUSHC 1|PUSHC$ \"a\"|PUSHC 3|CALLEX# \"sarr_set#@#n$\"|POP"},
      {"f(1)", "PUSHC 1|PUSHC 1|CALLEX \"f@n\"|POP"},
      {"f(1) + 2", "PUSHC 1|PUSHC 1|CALLEX \"f@n\"|PUSHC 2|ADD|POP"},
      {"g$(\"a\") + \"b\"", "PUSHC$ \"a\"|PUSHC 1|CALLEX$ \"g$@$\"|PUSHC$ \"b\"|ADD$|POP"},
      {"h#()", "PUSHC 0|CALLEX# \"h#@\"|POP"},
  });
  // Each target type has its own message for a missing "=". A call result cannot be assigned to:
  // f(1) = 2 is refused even though f(1) alone is a statement.
  CheckErrors({
      {"x 5", "Expected numeric assignment", 1},
      {"s$ 5", "Expected string assignment", 1},
      {"h# 5", "Expected a pointer assignment", 1},
      {"s$[1] 5", "Expected line assignment", 1},
      {"s$[[1]] 5", "Expected char assignment", 1},
      {"x#[1] 5", "Expected numeric assignment", 1},
      {"x##[1] 5", "Expected a pointer assignment", 1},
      {"x#$[1] 5", "Expected string assignment", 1},
      {"LET 5", "Syntax error in LET", 1},
      {"LET f(1)", "Syntax error in LET", 1},
      {"f(1) = 2", "Syntax error", 1},
  });
}

// PRINT counts its separators as items: "PRINT 1," passes the value, "," and a closing empty
// string, so 3. PRINTLN adds a second PRINT of chr$(13) + chr$(10), which is why a program using
// it needs chr$@n to run. BREAKPOINT counts variables, not pushes: three variables are seven
// pushes with the message, yet the operand is 3.
TEST(Parser, OutputInputAndData) {
  CheckCode({
      {"PRINT", "PUSHC 0|PRINT"},
      {"PRINT 1,", "PUSHC 1|PUSHC$ \",\"|PUSHC$ \"\"|PUSHC 3|PRINT"},
      {"PRINT a; b$,", "PUSH @a|PUSHC$ \";\"|PUSH$ @b$|PUSHC$ \",\"|PUSHC$ \"\"|PUSHC 5|PRINT"},
      {"PRINTLN x",
       "PUSH @x|PUSHC 1|PRINT|PUSHC 13|PUSHC 1|CALLEX$ \"chr$@n\"|PUSHC 10|PUSHC 1|"
       "CALLEX$ \"chr$@n\"|ADD$|PUSHC 1|PRINT"},
      {"INPUT c$, p$, 0, f", "PUSH$ @c$|PUSH$ @p$|PUSHC 0|PUSHC$ \"f@n\"|INPUT"},
      {"INPUT t$, \"p\", d$, OnName$", "PUSH$ @t$|PUSHC$ \"p\"|PUSH$ @d$|PUSHC$ \"onname$@$\"|INPUT$"},
      {"DATA 1, -2.5, \"x\\\"\", .5, -.5, 1e3",
       "DATA 1|DATA -2.5|DATA$ \"x\\\"\"|DATA 0.5|DATA -0.5|DATA 1000"},
      {"READ a, b$", "READ @a|READ$ @b$"},
      {"RESTORE : CLS", "RESTORE|,|CLS"},
      {"DUMP", "PUSHC$ \"\"|DUMP"},
      {"DUMP \"here\"", "PUSHC$ \"here\"|DUMP"},
      {"TRACE 2 : TRACEON : TRACEOFF", "TRACE 2|,|TRACE 1|,|TRACE 0"},
      {"REFRESHRATE 0", "REFRESHRATE 0"},
      {"WATCH a, b$, c#,", "PUSHC$ \"a\"|PUSHC$ \"b$\"|PUSHC$ \"c#\"|WATCH 3"},
      {"UNWATCH", "UNWATCH 0"},
      {"UNWATCH A", "PUSHC$ \"A\"|UNWATCH 1"},
      {"BREAKPOINT \"m\", x, s$, h#",
       "PUSHC$ \"m\"|PUSHC$ \"x\"|PUSH @x|PUSHC$ \"s$\"|PUSH$ @s$|PUSHC$ \"h#\"|PUSH# @h#|BREAKPOINT 3"},
      {"BREAKPOINT , x", "PUSHC$ \"\"|PUSHC$ \"x\"|PUSH @x|BREAKPOINT 1"},
      {"BREAKPOINT", "PUSHC$ \"\"|BREAKPOINT 0"},
      {"ASSERT x > 0, m$", "PUSH @x|PUSHC 0|GT|PUSH$ @m$|ASSERT"},
  });
  // The type of the default value decides the INPUT handler: with the numeric default 0, f is
  // accepted and f$ refused. TRACE -1 fails as a non-integer because the sign is read first,
  // whereas TRACE 4 reaches the range check.
  CheckErrors({
      {"PRINT ,1", "Value expected", 1},
      {"PRINT h#", "Value expected", 1},
      {"INPUT 1, p$, 0, f", "String expected as caption", 1},
      {"INPUT c$, 1, 0, f", "String expected as label", 1},
      {"INPUT c$; p$, 0, f", ", expected", 1},
      {"INPUT c$, p$, h#, f", "Default value must be numeric or string", 1},
      {"INPUT c$, p$, 0, f$", "Syntax error", 1},
      {"INPUT c$, p$, 0, 5", "Function name expected", 1},
      {"DATA a", "Invalid data constant", 1},
      {"DATA -x", "Invalid data constant", 1},
      {"FUNCTION f()\nDATA 1\nENDFUNCTION", "Misplaced DATA (cannot be inside functions)", 2},
      {"READ h#", "Invalid read identifier", 1},
      {"TRACE 4", "TRACE level must be 0, 1, 2, or 3", 1},
      {"TRACE -1", "Integer expected for TRACE level", 1},
      {"REFRESHRATE x", "Integer expected for REFRESHRATE interval", 1},
      {"WATCH", "Variable identifier expected in WATCH", 1},
      {"BREAKPOINT \"m\", 5", "Variable identifier expected in BREAKPOINT", 1},
      {"ASSERT x > 0", "Comma expected after ASSERT condition", 1},
  });
}

TEST(Parser, LabelsAndJumps) {
  const std::string done = Hash("DONE:");
  // The jump writes "done" without a colon and the target "Done:" with one, in another case; both
  // must yield the same number or the jump would find no target.
  EXPECT_EQ(Parse("GOTO done\nDone: PRINT\n").code,
            ",|JUMP " + done + "|,|" + done + "|PUSHC 0|PRINT|,|END");
  // ON x GOTO keeps the selector in @0 and compares it with 1, 2 and so on in the order of the
  // targets. ON x CALL hands the selector to the target as its one argument, hence "f@n". Its
  // closing test checks whether the selector matched a target at all: POP must run only then,
  // because with a selector of 0 no call was made and there is no result to drop.
  CheckCode({
      {"GOTO 100", "JUMP 100"},
      {"GOSUB 10", "CALL 10"},
      {"IF a > 1 THEN 100", "PUSH @a|PUSHC 1|GT|POPNJUMP_CRLF|JUMP 100"},
      {"IF a > 1 THEN done:", ("PUSH @a|PUSHC 1|GT|POPNJUMP_CRLF|JUMP " + done).c_str()},
      {"x = 1 : 20 y = 2", "PUSHC 1|POPSTORE @x|,|20|PUSHC 2|POPSTORE @y"},
      {"RETURN", "RETURN"},
      {"ON x GOTO 100", "PUSH @x|POPSTORE @0|PUSH @0|PUSHC 1|NE|ONGOTO 100"},
      {"ON x + 1 GOTO 100, done",
       ("PUSH @x|PUSHC 1|ADD|POPSTORE @0|PUSH @0|PUSHC 1|NE|ONGOTO 100|PUSH @0|PUSHC 2|NE|ONGOTO " +
        done).c_str()},
      // The selector waits on the auxiliary stack, so no second target can
      // run after the first returns; a called target's result is dropped.
      {"ON x GOSUB 100, 200",
       "PUSH @x|PUSHAUX|PUSHAUXTOS|PUSHC 1|NE|ONGOSUB 100|PUSHAUXTOS|PUSHC 2|NE|ONGOSUB 200|POPAUX"},
      {"ON x CALL F, g",
       "PUSH @x|PUSHAUX|PUSHAUXTOS|PUSHC 1|NE|PUSHAUXTOS|PUSHC$ \"f@n\"|PUSHC 2|ONCALLEX|"
       "PUSHAUXTOS|PUSHC 2|NE|PUSHAUXTOS|PUSHC$ \"g@n\"|PUSHC 2|ONCALLEX|"
       "PUSHAUXTOS|PUSHC 1|EQ|PUSHAUXTOS|PUSHC 2|EQ|OR|POPAUX|POPNJUMP_CRLF|POP"},
  });
  // A jump target is written without the colon after GOTO but may carry it after THEN. Label 0 is
  // refused in each form of jump tried here. LOCAL is valid only as part of a FUNCTION line, so at
  // the start of a statement it is an unknown instruction.
  CheckErrors({
      {"10.5 PRINT x", "Only integer type labels are allowed.", 1},
      {"GOTO 0", "Unknown label", 1},
      {"GOTO \"x\"", "Label expected", 1},
      {"GOTO done:", "Label expected", 1},
      {"IF a > 1 THEN 0", "Unknown label", 1},
      {"ON x GOTO 0", "Invalid label", 1},
      {"ON x PRINT", "Arithmetic operator expected", 1},
      {"ON x THEN 10", "GOTO, GOSUB or CALL expected", 1},
      {"ON x CALL f$", "Function name expected", 1},
      {"ON x GOSUB 10,", "Label expected", 1},
      {"FUNCTION f(x)\nGOTO 10\nENDFUNCTION", "GOTO inside a function", 2},
      {"FUNCTION f(x)\nGOSUB 10\nENDFUNCTION", "GOSUB inside a function", 2},
      {"FUNCTION f(x)\nON x GOSUB 10\nENDFUNCTION", "GOSUB inside a function", 2},
      // Only IF, ELSE IF, labels and THEN-jumps let THEN or a label follow.
      {"x = 1 THEN 100", "Syntax error", 1},
      {"CLS 5", "Syntax error", 1},
      {"GOSUB 10 20", "Syntax error", 1},
      {"RETURN 5", "Syntax error", 1},
      {"PRINT x done:", "Arithmetic operator expected", 1},
      {"CALL x", "Invalid instruction: \"CALL\"", 1},
      {"x = 1\n#", "Invalid instruction: \"#\"", 2},
      {"LOCAL x", "Invalid instruction: \"LOCAL\"", 1},
  });
  // ON ... CALL and ON ... GOTO inside a function are allowed.
  EXPECT_EQ(Parse("FUNCTION f(x)\nON x CALL g\nENDFUNCTION").rc, 0);
  // Label 10 lies in the same function and the result is 0, so the compiler passes resolved it as
  // well. A plain GOTO is refused in this place by the parser.
  EXPECT_EQ(Parse("FUNCTION f(x)\nON x GOTO 10\n10 RETURN 1\nENDFUNCTION").rc, 0);
}

TEST(Parser, IfBlocks) {
  // With nothing after THEN the block form is chosen and its test ends in POPNJUMP_ENDIF.
  // ELSEIFTEST stands before the second condition and ELSEIFBODY after it, so the code that
  // evaluates the condition is bracketed by the two.
  EXPECT_EQ(Parse("IF a > 1 THEN\nx = 1\nELSE IF a > 0 THEN\nx = 2\nELSE\nx = 3\nEND IF").code,
            ",|PUSH @a|PUSHC 1|GT|POPNJUMP_ENDIF|,|PUSHC 1|POPSTORE @x|,|ELSEIFTEST|PUSH @a|"
            "PUSHC 0|GT|ELSEIFBODY|,|PUSHC 2|POPSTORE @x|,|ELSE|,|PUSHC 3|POPSTORE @x|,|ENDIF|END");
  // A colon right after THEN also selects the block form and so needs an ENDIF. With a statement
  // after THEN the condition covers only that statement: in the first case PRINT 2 follows a new
  // marker and runs either way.
  CheckCode({
      {"IF a > 1 THEN PRINT 1: PRINT 2",
       "PUSH @a|PUSHC 1|GT|POPNJUMP_CRLF|PUSHC 1|PUSHC 1|PRINT|,|PUSHC 2|PUSHC 1|PRINT"},
      {"IF a > 1 THEN IF b > 1 THEN x = 1",
       "PUSH @a|PUSHC 1|GT|POPNJUMP_CRLF|PUSH @b|PUSHC 1|GT|POPNJUMP_CRLF|PUSHC 1|POPSTORE @x"},
      {"IF a > 1 THEN : x = 1 : ENDIF", "PUSH @a|PUSHC 1|GT|POPNJUMP_ENDIF|,|PUSHC 1|POPSTORE @x|,|ENDIF"},
  });
  // A nested one-line IF does not lift the ban on block statements, nor does a label after THEN.
  // The error is reported on the line with the THEN, not where the block would end.
  CheckErrors({
      {"IF a > 1 x = 1", "Arithmetic operator expected", 1},
      {"IF a > 1 THEN\nELSE PRINT x\nENDIF", "Syntax error", 2},
      {"ELSE", "Misplaced ELSE", 1},
      {"ENDIF", "Misplaced ENDIF", 1},
      {"IF a > 1 THEN : x = 1", "Unfinished IF command", 1},
      {"IF a > 1 THEN\nELSE IF a > 2\nENDIF", "THEN expected", 2},
      // Blocks cannot open or close in the conditional part of a one-line IF.
      {"IF a > 1 THEN WHILE a < 2", "Block statement not allowed after THEN", 1},
      {"IF a > 1 THEN IF b > 1 THEN\nENDIF", "Block statement not allowed after THEN", 1},
      {"IF a > 1 THEN\nIF b > 1 THEN ENDIF", "Block statement not allowed after THEN", 2},
      {"FOR i = 1 TO 2\nIF a > 1 THEN NEXT", "Block statement not allowed after THEN", 2},
      {"IF a > 1 THEN 100 FOR i = 1 TO 2", "Block statement not allowed after THEN", 1},
  });
  // After a colon the one-line IF is over: blocks may follow.
  EXPECT_GE(Parse("IF a > 1 THEN x = 1 : WHILE a < 2\nWEND").rc, 0);
}

TEST(Parser, Loops) {
  EXPECT_EQ(Parse("WHILE i < 3\ni = i + 1\nWEND").code,
            ",|PUSH @i|PUSHC 3|LT|WHILE 1|,|PUSH @i|PUSHC 1|ADD|POPSTORE @i|,|ENDWHILE|END");
  EXPECT_EQ(Parse("REPEAT\nUNTIL i > 3").code, ",|REPEAT|,|PUSH @i|PUSHC 3|GT|UNTIL 3|END");
  EXPECT_EQ(Parse("DO\nLOOP\n").code, ",|DO_START 1|,|LOOP_END 3|,|END");
  EXPECT_EQ(Parse("DO WHILE i < 3\nLOOP UNTIL i > 5").code,
            ",|PUSH @i|PUSHC 3|LT|DO_WHILE 1|,|PUSH @i|PUSHC 5|GT|LOOP_UNTIL 6|END");
  // DO UNTIL gets a NOT, since the loop goes on while its condition is false. That extra line
  // moves the second condition from 6 to 7.
  EXPECT_EQ(Parse("DO UNTIL i > 3\nLOOP WHILE i < 5").code,
            ",|PUSH @i|PUSHC 3|GT|NOT|DO_UNTIL 1|,|PUSH @i|PUSHC 5|LT|NOT|LOOP_WHILE 7|END");
  EXPECT_EQ(Parse("FOR i = 1 TO 10\nNEXT\n").code,
            ",|PUSHC 1|PUSHC 1|SUB|POPSTORE @i|PUSHC 10|PUSHC 1|FORCYCLE @i|GE|WHILE 5|,|ENDWHILE|,|END");
  // The start value is 10 - (-2.5) = 12.5, which the first step brings to 10. A negative step
  // turns the test from GE to LE. The closing "i" matches the variable "I".
  EXPECT_EQ(Parse("FOR I = 10 TO n STEP -2.5 : END FOR i\n").code,
            ",|PUSHC 10|PUSHC -2.5|SUB|POPSTORE @I|PUSH @n|PUSHC -2.5|FORCYCLE @I|LE|WHILE 5|,|"
            "ENDWHILE|,|END");
  EXPECT_EQ(Parse("WHILE a < 1\nIF a > 0 THEN BREAK\nCONTINUE\nWEND").code,
            ",|PUSH @a|PUSHC 1|LT|WHILE 1|,|PUSH @a|PUSHC 0|GT|POPNJUMP_CRLF|BREAK|,|CONTINUE|,|"
            "ENDWHILE|END");
  // STEP must be a nonzero literal because its sign decides at compile time between GE and LE.
  // BREAK inside a SELECT needs an enclosing loop, as SELECT is not one.
  CheckErrors({
      {"FOR i = 1 TO 10 STEP 0\nNEXT", "STEP value cannot be zero", 1},
      {"FOR i = 1 TO n STEP k\nNEXT", "Numeric STEP value expected", 1},
      {"FOR i = 1 TO 2\nNEXT j", "NEXT variable does not match FOR variable", 2},
      {"FOR i = 1 TO 2\nNEXT i, j", "Syntax error in NEXT/ENDFOR", 2},
      {"FOR s$ = 1 TO 2", "FOR loop variable cannot be a string", 1},
      {"FOR h# = 1 TO 2", "FOR loop variable cannot be a pointer", 1},
      {"FOR 1 TO 2", "Numeric variable expected in FOR loop", 1},
      {"FOR i 1 TO 2", "= expected after FOR variable", 1},
      {"FOR i = 1, 2", "TO expected in FOR loop", 1},
      {"NEXT", "NEXT/ENDFOR without FOR", 1},
      {"WEND", "Misplaced ENDWHILE/WEND", 1},
      {"UNTIL x > 1", "Misplaced UNTIL", 1},
      {"LOOP", "LOOP without DO", 1},
      {"DO x", "Syntax error in DO", 1},
      {"DO\nLOOP x", "Syntax error in LOOP", 2},
      {"REPEAT PRINT x", "Syntax error", 1},
      {"BREAK", "Misplaced BREAK", 1},
      {"IF a > 1 THEN CONTINUE", "Misplaced CONTINUE", 1},
      {"SELECT x\nCASE 1\nBREAK\nEND SELECT", "Misplaced BREAK", 3},
      // Closers must match the innermost open block.
      {"FOR i = 1 TO 2\nWHILE a < 1\nNEXT\nWEND", "NEXT/ENDFOR without FOR", 3},
      {"WHILE a < 1\nFOR i = 1 TO 2\nWEND\nNEXT", "Misplaced ENDWHILE/WEND", 3},
      {"DO\nREPEAT\nLOOP\nUNTIL a > 1", "LOOP without DO", 3},
      {"REPEAT\nIF a > 1 THEN\nUNTIL a > 1\nENDIF", "Misplaced UNTIL", 3},
      {"IF a > 1 THEN\nWHILE a < 1\nENDIF\nWEND", "Misplaced ENDIF", 3},
      {"WHILE a < 1\nIF a > 1 THEN\nWEND", "Misplaced ENDWHILE/WEND", 3},
  });
  const Result open = Parse("WHILE a < 1\nWHILE b < 1\nWEND\n");
  EXPECT_EQ(open.rc, -1);
  EXPECT_EQ(open.error, "Unfinished WHILE command (missing ENDWHILE/WEND)");
  EXPECT_EQ(open.line, 4);
  // Of several open kinds, the last in the order FOR, IF, WHILE, REPEAT,
  // SELECT, DO is reported.
  EXPECT_EQ(Parse("DO\nFOR i = 1 TO 2\nREPEAT").error, "Unfinished DO command");
  EXPECT_EQ(Parse("FOR i = 1 TO 2\nIF a > 1 THEN\n").error, "Unfinished IF command");
  // 16385 is one more than 16384. The error falls on the last line, so 16384 open blocks are still
  // accepted.
  const Result deep = Parse(QStringLiteral("DO\n").repeated(16385));
  EXPECT_EQ(deep.error, "Blocks nested too deeply");
  EXPECT_EQ(deep.line, 16385);
}

TEST(Parser, SelectBlocks) {
  // The selector waits on the auxiliary stack and PUSHAUXTOS copies it for each comparison.
  // Several values in one CASE are joined by OR. One POPAUX at the end removes the selector
  // whichever branch ran.
  EXPECT_EQ(Parse("SELECT x\nCASE 1, 2\ny = 1\nCASE ELSE\ny = 2\nEND SELECT").code,
            ",|PUSH @x|PUSHAUX|,|CASESTART|PUSHC 1|PUSHAUXTOS|EQ|PUSHC 2|PUSHAUXTOS|EQ|OR|CASEEND|"
            ",|PUSHC 1|POPSTORE @y|,|CASESTART|CASEELSE|CASEEND|,|PUSHC 2|POPSTORE @y|,|POPAUX|END");
  EXPECT_EQ(Parse("SELECT CASE s$ : CASE \"a\" : ENDSELECT").code,
            ",|PUSH$ @s$|PUSHAUX$|,|CASESTART|PUSHC$ \"a\"|PUSHAUXTOS|EQ$|CASEEND|,|POPAUX|END");
  // A label before CASE or END SELECT must come ahead of the CASESTART or POPAUX line, so that it
  // marks the whole statement.
  EXPECT_EQ(Parse("10 SELECT x\n20 CASE 1\n30 END SELECT").code,
            ",|10|PUSH @x|PUSHAUX|,|20|CASESTART|PUSHC 1|PUSHAUXTOS|EQ|CASEEND|,|30|POPAUX|END");
  // Leaving a SELECT by BREAK or CONTINUE drops its selector.
  EXPECT_EQ(Parse("WHILE a < 1\nSELECT a\nCASE 1\nIF b > 0 THEN BREAK\nCONTINUE\nEND SELECT\nWEND").code,
            ",|PUSH @a|PUSHC 1|LT|WHILE 1|,|PUSH @a|PUSHAUX|,|CASESTART|PUSHC 1|PUSHAUXTOS|EQ|CASEEND|"
            ",|PUSH @b|PUSHC 0|GT|POPNJUMP_CRLF|POPAUX 1|BREAK|,|POPAUX 1|CONTINUE|,|POPAUX|,|ENDWHILE|END");
  // This BREAK leaves only the FOR inside the CASE. The selector is still needed at END SELECT,
  // and dropping it here would unbalance the auxiliary stack.
  EXPECT_EQ(Parse("SELECT a\nCASE 1\nFOR i = 1 TO 2\nBREAK\nNEXT\nEND SELECT").code.find("POPAUX 1|BREAK"),
            std::string::npos);
  // RETURN from GOSUB leaves that to the machine: its GOSUB may stand in the
  // same SELECT.
  EXPECT_EQ(Parse("SELECT a\nCASE 1\nRETURN\nEND SELECT").code.find("POPAUX 1"), std::string::npos);
  // Nothing may stand between SELECT and its first CASE, not even a blank line or a comment. The
  // selector's type fixes the type of the CASE values. A CASE line must be ended: without a final
  // line break the CASE itself is at fault, with one the missing END SELECT is.
  CheckErrors({
      {"SELECT x\n\nCASE 1\nEND SELECT", "Expected a CASE", 2},
      {"SELECT x\n' note\nCASE 1\nEND SELECT", "Expected a CASE", 2},
      {"SELECT x, y", "Syntax error in SELECT", 1},
      {"SELECT (x)", "Syntax error in SELECT", 1},
      {"SELECT s$\nCASE 1, 2\nEND SELECT", "Invalid expression type", 2},
      {"SELECT x\nCASE \"a\"\nEND SELECT", "Invalid expression type", 2},
      {"SELECT x\nCASE ELSE\nCASE 1\nEND SELECT", "Misplaced CASE", 3},
      {"SELECT x\nCASE 1 PRINT\nEND SELECT", "Arithmetic operator expected", 2},
      {"SELECT x\nCASE 1\nIF a > 1 THEN\nCASE 2", "Misplaced CASE", 4},
      {"CASE 1", "Misplaced CASE", 1},
      {"END SELECT", "Misplaced ENDSELECT", 1},
      {"SELECT x\nCASE 1\n", "Unfinished SELECT command", 3},
      {"SELECT x\nCASE 1", "Syntax error in CASE", 2},
  });
}

TEST(Parser, Functions) {
  // The line after FUNCTION lists the number of locals and their names, then the parameters, both
  // in reverse order; the parameter B$ is turned to lower case. A default return of 0 is added
  // even after an explicit RETURN, so control cannot run past the end of the body.
  EXPECT_EQ(Parse("FUNCTION f(a, B$) LOCAL x, Y\nRETURN a\nENDFUNCTION").code,
            ",|FUNCTION f@n$|* 2 Y x  3 4 5 b$ a *|,|PUSH @a|RETFUNCTION|,|PUSHC 0|RETFUNCTION|"
            "ENDFUNCTION|END");
  EXPECT_EQ(Parse("FUNCTION s$ ()\nRETURN \"a\"\nEND FUNCTION").code,
            ",|FUNCTION s$@|* 0  3 4 5 *|,|PUSHC$ \"a\"|RETFUNCTION|,|PUSHC$ \"\"|RETFUNCTION|"
            "ENDFUNCTION|END");
  // A handle function that ends without RETURN gives a nil handle.
  EXPECT_EQ(Parse("FUNCTION h#(p#)\nENDFUNCTION").code,
            ",|FUNCTION h#@#|* 0  3 4 5 p# *|,|PUSH# @1|RETFUNCTION|ENDFUNCTION|END");
  // The return value is pushed before POPAUX 1 drops the selector. Only the RETURN path needs the
  // extra drop, as the normal path meets the POPAUX of END SELECT.
  EXPECT_EQ(Parse("FUNCTION f(x)\nSELECT x\nCASE 1\nRETURN 5\nEND SELECT\nENDFUNCTION").code,
            ",|FUNCTION f@n|* 0  3 4 5 x *|,|PUSH @x|PUSHAUX|,|CASESTART|PUSHC 1|PUSHAUXTOS|EQ|"
            "CASEEND|,|PUSHC 5|POPAUX 1|RETFUNCTION|,|POPAUX|,|PUSHC 0|RETFUNCTION|ENDFUNCTION|END");
  // Open blocks must be closed before a FUNCTION begins and before it ends. RETURN must give a
  // value of the function's type. END as the very last text is an error, though the same word
  // followed by a line break is a valid statement.
  CheckErrors({
      {"FOR i = 1 TO 2\nFUNCTION f(x)", "Unfinished FOR command", 2},
      {"FUNCTION f(x)\nx = 1", "Function not completed by the end of the program", 2},
      {"FUNCTION f(x)\nFUNCTION g(y)", "Nested functions not allowed", 2},
      {"FUNCTION f(x)\nWHILE x < 1\nENDFUNCTION", "Unfinished WHILE command (missing ENDWHILE/WEND)",
       3},
      {"FUNCTION f(x)\nRETURN\nENDFUNCTION", "Return value expected", 2},
      {"FUNCTION f$(x)\nRETURN 1\nENDFUNCTION", "String expected", 2},
      {"FUNCTION f#(x)\nRETURN 1\nENDFUNCTION", "Pointer expected", 2},
      {"FUNCTION x", "Error in function declaration", 1},
      {"FUNCTION f(1)", "Error in function parameters declaration", 1},
      {"FUNCTION f(a b)", "Error in function parameters declaration", 1},
      {"FUNCTION f(a) LOCAL 1", "Expected a variable", 1},
      {"ENDFUNCTION", "Misplaced ENDFUNCTION", 1},
      {"END", "Syntax error in END", 1},
      {"END x", "Syntax error in END", 1},
  });
}

TEST(Parser, JsonLiterals) {
  // A literal becomes a chain of calls. The first creates the container, and each later one takes
  // its handle plus a value and leaves the handle for the next, so no variable is needed. The
  // counts include the handle: 2 for an array push, 3 for an object entry, one less for NULL,
  // which has no value. A nested container is built above its parent's handle and then attached to
  // it. The element's type picks the function.
  CheckCode({
      {"a# = []", "PUSHC 0|CALLEX# \"json_array#@\"|POPSTORE# @a#"},
      {"a# = {}", "PUSHC 0|CALLEX# \"json_object#@\"|POPSTORE# @a#"},
      {"a# = [1, \"s\", TRUE, NULL]",
       "PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 1|PUSHC 2|CALLEX# \"json_pushn#@#n\"|PUSHC$ \"s\"|"
       "PUSHC 2|CALLEX# \"json_pushs#@#$\"|PUSHC 1|PUSHC 2|CALLEX# \"json_pushb#@#n\"|PUSHC 1|"
       "CALLEX# \"json_pushnull#@#\"|POPSTORE# @a#"},
      {"a# = [[1, 2], [3]]",
       "PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 1|PUSHC 2|"
       "CALLEX# \"json_pushn#@#n\"|PUSHC 2|PUSHC 2|CALLEX# \"json_pushn#@#n\"|PUSHC 2|"
       "CALLEX# \"json_push#@##\"|PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 3|PUSHC 2|"
       "CALLEX# \"json_pushn#@#n\"|PUSHC 2|CALLEX# \"json_push#@##\"|POPSTORE# @a#"},
      {"a# = [[]]", "PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 2|"
                    "CALLEX# \"json_push#@##\"|POPSTORE# @a#"},
      {"a# = [FALSE, -2, x, s$, h#]",
       "PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 0|PUSHC 2|CALLEX# \"json_pushb#@#n\"|PUSHC -2|"
       "PUSHC 2|CALLEX# \"json_pushn#@#n\"|PUSH @x|PUSHC 2|CALLEX# \"json_pushn#@#n\"|PUSH$ @s$|"
       "PUSHC 2|CALLEX# \"json_pushs#@#$\"|PUSH# @h#|PUSHC 2|CALLEX# \"json_push#@##\"|POPSTORE# @a#"},
      {"a# = [f(2), g$(), h#(1)]",
       "PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 2|PUSHC 1|CALLEX \"f@n\"|PUSHC 2|"
       "CALLEX# \"json_pushn#@#n\"|PUSHC 0|CALLEX$ \"g$@\"|PUSHC 2|CALLEX# \"json_pushs#@#$\"|"
       "PUSHC 1|PUSHC 1|CALLEX# \"h#@n\"|PUSHC 2|CALLEX# \"json_push#@##\"|POPSTORE# @a#"},
      {"a# = {\"a\": 1, \"b\": -2.5, \"c\": \"x\", \"d\": TRUE, \"e\": NULL}",
       "PUSHC 0|CALLEX# \"json_object#@\"|PUSHC$ \"a\"|PUSHC 1|PUSHC 3|CALLEX# \"json_setn#@#$n\"|"
       "PUSHC$ \"b\"|PUSHC -2.5|PUSHC 3|CALLEX# \"json_setn#@#$n\"|PUSHC$ \"c\"|PUSHC$ \"x\"|PUSHC 3|"
       "CALLEX# \"json_sets#@#$$\"|PUSHC$ \"d\"|PUSHC 1|PUSHC 3|CALLEX# \"json_setb#@#$n\"|"
       "PUSHC$ \"e\"|PUSHC 2|CALLEX# \"json_setnull#@#$\"|POPSTORE# @a#"},
      {"a# = {\"f\": [], \"g\": x, \"h\": s$, \"i\": h#, \"j\": {}}",
       "PUSHC 0|CALLEX# \"json_object#@\"|PUSHC$ \"f\"|PUSHC 0|CALLEX# \"json_array#@\"|PUSHC 3|"
       "CALLEX# \"json_set#@#$#\"|PUSHC$ \"g\"|PUSH @x|PUSHC 3|CALLEX# \"json_setn#@#$n\"|"
       "PUSHC$ \"h\"|PUSH$ @s$|PUSHC 3|CALLEX# \"json_sets#@#$$\"|PUSHC$ \"i\"|PUSH# @h#|PUSHC 3|"
       "CALLEX# \"json_set#@#$#\"|PUSHC$ \"j\"|PUSHC 0|CALLEX# \"json_object#@\"|PUSHC 3|"
       "CALLEX# \"json_set#@#$#\"|POPSTORE# @a#"},
      // JSON strings keep their backslashes: the reader decodes them back.
      {"a# = [\"\\n\", \"q\\\"\"]",
       "PUSHC 0|CALLEX# \"json_array#@\"|PUSHC$ \"\\\\n\"|PUSHC 2|CALLEX# \"json_pushs#@#$\"|"
       "PUSHC$ \"q\\\\\\\"\"|PUSHC 2|CALLEX# \"json_pushs#@#$\"|POPSTORE# @a#"},
      {"f(1, {})", "PUSHC 1|PUSHC 0|CALLEX# \"json_object#@\"|PUSHC 2|CALLEX \"f@n#\"|POP"},
  });
  // A literal spread over lines gives the same lines as on one line.
  const std::string one = Body("a# = {\"k\": [1, 2], \"m\": {\"n\": 3}}");
  // Line breaks inside the literal must leave no "," marker, since each one would split the
  // statement in the middle of its calls.
  EXPECT_EQ(Body("a# = {\n  \"k\":\n [\n1,\n 2\n ]\n,\n\"m\": {\"n\": 3\n}\n}"), one);
  // An element is a single value, a signed number, a call or a nested literal, not an expression,
  // so x + 1 stops at the plus. A colon must follow its key on the same line. "a:" without a blank
  // is read as one word, which is why it gets another message than "a :". In [1]] the literal is
  // already complete, so the surplus bracket is an ordinary syntax error.
  CheckErrors({
      {"a# = [1, 2,]", "Trailing comma not allowed in JSON array", 1},
      {"a# = {\"a\": 1,\n}", "Trailing comma not allowed in JSON object", 2},
      {"a# = {\"a\" = 1}", "Use \":\" not \"=\" after key \"a\" in JSON object", 1},
      {"a# = {a: 1}", "String key expected in JSON object, found \"a:\"", 1},
      {"a# = {a : 1}", "JSON object key must be a quoted string, not identifier \"a\"", 1},
      {"a# = {5: 1}", "JSON object key must be a quoted string, not a number", 1},
      {"a# = {\"a\": 1 \"b\": 2}", "Missing comma before key \"b\" in JSON object", 1},
      {"a# = {\"a\"\n: 1}", "\":\" expected after key \"a\" in JSON object", 1},
      {"a# = {\"a\", 1}", "Missing value for key \"a\" - found comma instead of colon", 1},
      {"a# = {\"a\":, 1}", "Missing value for key \"a\" - found comma", 1},
      {"a# = {\"a\": }", "Missing value for key \"a\" - found \"}\"", 1},
      {"a# = {\"a\": -x}", "Number expected after minus in JSON", 1},
      {"a# = {\"a\": PRINT}", "Invalid value for key \"a\": \"PRINT\"", 1},
      {"a# = {\"a\":", "Unexpected end of program - missing value for key \"a\"", 1},
      {"a# = {\"a\": 1]", "Mismatched bracket: found \"]\" but expected \"}\" in JSON object", 1},
      {"a# = {\"a\": 1 x", "} expected in JSON object, found \"x\"", 1},
      {"a# = {\"a\": 1\n", "Unexpected end of program inside JSON object - missing \"}\"", 2},
      {"a# = [1}", "Mismatched bracket: found \"}\" but expected \"]\" in JSON array", 1},
      {"a# = [x + 1]", "] expected in JSON array, found \"+\"", 1},
      {"a# = [-x]", "Number expected after minus in JSON", 1},
      {"a# = [1,\n", "Unexpected end of program inside JSON literal", 2},
      {"a# = [1\n", "Unexpected end of program inside JSON array - missing \"]\"", 2},
      {"a# = [,1]", "Unexpected comma - JSON value expected", 1},
      {"a# = [}", "Unexpected \"}\" - JSON value expected (trailing comma?)", 1},
      {"a# = [PRINT]", "Invalid JSON value: \"PRINT\"", 1},
      {"a# = [1]]", "Syntax error", 1},
  });
}

TEST(Parser, ErrorLinesFollowEveryLineEnd) {
  // CR LF, a lone CR and a lone LF each end one line.
  const Result r = Parse("x = 1\r\ny = 2\rz = 3\nw = ?");
  EXPECT_EQ(r.error, "Value expected");
  EXPECT_EQ(r.line, 4);
  EXPECT_EQ(r.rc, -4);
  // The first line takes 7 units because CR LF counts as two, the next two take 6 each, and the
  // "?" is 4 further on: 7 + 6 + 6 + 4 = 23.
  EXPECT_EQ(r.pos, 23);
}

TEST(Parser, SourceTooBig) {
  // 50,000 lines of two characters make 100,000.
  const Result r = Parse(QStringLiteral("x\n").repeated(50000));
  EXPECT_EQ(r.error, "Source code too big");
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(r.pos, 0);
  EXPECT_EQ(r.rc, -1);
  // Not even the opening marker is present, so the size is checked before anything is emitted.
  EXPECT_EQ(r.code, "");
}

TEST(Parser, ReusedParserStartsClean) {
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  const TFunctionTable none;
  // Fails with both a FOR and a parenthesis open. If either survived into the next call, the valid
  // program there would be refused.
  EXPECT_LT(p.Compile(QStringLiteral("FOR i = 1 TO 2\nx = (1"), nullptr, intCode, asmCode, none), 0);
  QStringList debug;
  EXPECT_EQ(p.Compile(QStringLiteral("x = 1\nPRINT x"), &debug, intCode, asmCode, none), 0);
  EXPECT_TRUE(p.Error().isEmpty());
  EXPECT_EQ(debug.size(), int(asmCode.size()));
}

namespace {
// Registered only so that its key resolves; the test that uses it compiles its program but does
// not run it.
TAsmData NoOp(TArgs) { return {}; }
}  // namespace

TEST(Parser, HandsItsLinesToTheCompilerPasses) {
  TBasicParser p;
  TStringTokenList intCode, asmCode;
  TFunctionTable builtins;
  builtins.Add(QStringLiteral("f@n"), NoOp);
  QStringList debug;
  // Selectors dropped on leaving a SELECT early leave the block lowering intact.
  const QString src = QStringLiteral(
      "a = 1\nWHILE a < 3\nSELECT a\nCASE 1\nBREAK\nCASE 2\nCONTINUE\nEND SELECT\nWEND\n"
      "x = f(a) + g(2)\nDATA 1, \"s\"\nON a CALL f\n"
      "FUNCTION g(n)\nSELECT n\nCASE 1\nRETURN 2\nEND SELECT\nENDFUNCTION\n");
  // Success means that f@n was found among the built-ins and that g, defined after its use, was
  // found in the program.
  ASSERT_EQ(p.Compile(src, &debug, intCode, asmCode, builtins), 0) << p.Error().toStdString();
  // Instructions that belong to the intermediate code and must be gone from the machine's code
  // once the passes have lowered blocks, functions and data.
  const QStringList compileOnly = {
      QStringLiteral("CASESTART"), QStringLiteral("CASEEND"), QStringLiteral("BREAK"),
      QStringLiteral("CONTINUE"),  QStringLiteral("WHILE"),   QStringLiteral("ENDWHILE"),
      QStringLiteral("POPNJUMP_"), QStringLiteral("FUNCTION"), QStringLiteral("DATA")};
  for (const TStringToken& line : asmCode)
    for (const QString& word : compileOnly)
      EXPECT_FALSE(line.Str.startsWith(word + QLatin1Char(' ')) || line.Str == word)
          << line.Str.toStdString();
  // Neither the passes nor the debug list may add or lose a line.
  EXPECT_EQ(intCode.size(), asmCode.size());
  EXPECT_EQ(debug.size(), int(asmCode.size()));
  EXPECT_TRUE(p.UserFunctionsTable.contains(QStringLiteral("g@n")));
  // The machine's table holds the built-in f along with the program's own g, whereas
  // UserFunctionsTable is checked for g alone.
  EXPECT_TRUE(p.exec->ProgramFunctions.Contains(QStringLiteral("f@n")));
  EXPECT_TRUE(p.exec->ProgramFunctions.Contains(QStringLiteral("g@n")));
  // @0 to @2 are scratch variables present without being named in the source; the program's own
  // globals follow. The parameter n of g must not appear.
  EXPECT_EQ(p.GlobalVars(), QStringList({QStringLiteral("@0"), QStringLiteral("@1"),
                                         QStringLiteral("@2"), QStringLiteral("@a"),
                                         QStringLiteral("@x")}));
  // One DATA statement with two constants yields two entries.
  EXPECT_EQ(p.exec->DataStmts.size(), 2u);
}

TEST(Parser, CompilerFailuresNameTheStatement) {
  const Result unknown = Parse("x = 1 : y = z");
  EXPECT_EQ(unknown.rc, 2);
  // The source has one line, but the failing assignment is its second statement. The position
  // below, 8, is the offset of that statement's "y", not of the unknown z.
  EXPECT_EQ(unknown.line, 2);
  EXPECT_EQ(unknown.pos, 8);
  EXPECT_EQ(unknown.error, "Unknown variable: @z");
  const Result missing = Parse("PRINT 1\nPRINT h(1)");
  EXPECT_EQ(missing.rc, 2);
  EXPECT_EQ(missing.error, "There is no function with such arguments: h");
  const Result label = Parse("GOTO 10");
  // The parser accepts a jump to any nonzero number; whether the label exists is settled only by
  // the passes, so the code is positive.
  EXPECT_EQ(label.rc, 1);
  EXPECT_EQ(label.error, "Invalid label");
  // Given intermediate lines report the plain message of the result.
  TBasicParser p;
  TStringTokenList asmCode;
  const TStringTokenList lines = {{QStringLiteral(",")}, {QStringLiteral("PUSH @q")},
                                  {QStringLiteral("END")}};
  EXPECT_EQ(p.ProcessPostfixCode(lines, asmCode, TFunctionTable(), nullptr), 1);
  // Without BASIC source behind the lines the message does not name the variable, unlike "Unknown
  // variable: @z" above.
  EXPECT_EQ(p.Error(), QStringLiteral("Unknown variable"));
  EXPECT_EQ(p.ErrorLine(), 1);
}
