// The host's text functions: the placeholder formatter, the translation
// table, the keyword normaliser, the re-indenter and the editor's search.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "host/editoraids.h"
#include "host/textformat.h"
#include "host/translations.h"

namespace {
// Goes through UTF-8, so results compare byte for byte with the narrow literals below and a
// failure prints readable text.
std::string S(const QString& s) { return s.toStdString(); }

// Returns the full path of the written file. The local QFile closes as the function returns, so
// the bytes are on disk before a caller reads them. The open is checked with EXPECT because ASSERT
// cannot be used in a function that returns a value.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}
}  // namespace

TEST(HostFormat, PlaceholdersWidthsAndHostileTexts) {
  // A minus sign pads on the right, otherwise the padding goes on the left: 8 letters fill 25
  // columns, then one space, then 4 digits fill 8, giving 34 characters.
  EXPECT_EQ(S(FormatText("%-25s %8d", {"prog.bas", 1234})),
            "prog.bas                      1234");
  EXPECT_EQ(S(FormatText("  %-28s %6d bytes", {"a.bas", 7})),
            "  a.bas                             7 bytes");
  EXPECT_EQ(S(FormatText("Line %d: %s", {3, "oops"})), "Line 3: oops");
  // A text longer than its width is not cut.
  EXPECT_EQ(S(FormatText("[%3s]", {"abcdef"})), "[abcdef]");
  // Too few arguments: the placeholder stays; too many: ignored.
  EXPECT_EQ(S(FormatText("%s and %d and %s", {"x"})), "x and %d and %s");
  EXPECT_EQ(S(FormatText("only %s", {"a", "b", 3})), "only a");
  EXPECT_EQ(S(FormatText("no args %s %d", {})), "no args %s %d");
  // Forms printf would act on are copied, never interpreted.
  EXPECT_EQ(S(FormatText("%n %x %5.2f %p %", {"a"})), "%n %x %5.2f %p %");
  // A doubled percent sign collapses to one, unlike the lone one that ends the format above, which
  // is copied.
  EXPECT_EQ(S(FormatText("100%% sure, %s", {"yes"})), "100% sure, yes");
  // Arguments go by type: a text under %d and a number under %s.
  EXPECT_EQ(S(FormatText("%d|%s", {"text", 42})), "text|42");
  // Absurd widths are capped instead of allocating gigabytes.
  EXPECT_EQ(FormatText("%999999999999d", {1}).size(), kMaxFormatWidth);
  // A placeholder's own text inside an argument is not expanded again.
  EXPECT_EQ(S(FormatText("%s %s", {"%s", "b"})), "%s b");
}

TEST(HostTranslations, SectionEntriesQuotesAndEscapes) {
  QTemporaryDir dir;
  // ReadyMsg stands in both sections, so a lookup that ignored sections would show up. The C++
  // escapes leave literal backslashes in the file for the manager to decode.
  const QString path = WriteFile(dir, "Translations.ini",
                                 "\xEF\xBB\xBF; comment\r\n"
                                 "[de]\r\nReadyMsg=Bereit\r\n"
                                 "[EN]\r\n"
                                 "ReadyMsg = Ready.  \r\n"
                                 "Two=\"first\\r\\nsecond\"\r\n"
                                 "Quote=say \\\"hi\\\"\r\n"
                                 "Eq=a=b=c\r\n"
                                 "Spaced=\"  kept  \"\r\n"
                                 "Lone=\"\r\n"
                                 "no equals sign\r\n"
                                 "=starts with equals\r\n"
                                 "Dup=one\r\nDup=two\r\n");
  TTranslationManager m(path);
  // The default language finds its entries under [EN], so section names match without regard to
  // case.
  EXPECT_EQ(S(m.Language()), "en");
  EXPECT_EQ(S(m.GetText("ReadyMsg")), "Ready.");
  EXPECT_EQ(S(m.GetText("Two")), "first\r\nsecond");
  // Escapes are decoded in values without surrounding quotes too.
  EXPECT_EQ(S(m.GetText("Quote")), "say \"hi\"");
  // Only the first equals sign separates key from value.
  EXPECT_EQ(S(m.GetText("Eq")), "a=b=c");
  EXPECT_EQ(S(m.GetText("Spaced")), "  kept  ");
  // An empty result proves the entry was stored, since an unknown key would come back as its own
  // name.
  EXPECT_EQ(S(m.GetText("Lone")), "");
  EXPECT_EQ(S(m.GetText("Dup")), "two");
  EXPECT_FALSE(m.HasText(""));
  EXPECT_FALSE(m.HasText("no equals sign"));
  EXPECT_EQ(S(m.GetText("Missing")), "Missing");
  // A failed lookup is also recorded, which lets a test detect texts that the table lacks.
  EXPECT_TRUE(m.MissedKeys().contains("Missing"));
  m.SetLanguage("de");
  EXPECT_EQ(S(m.GetText("ReadyMsg")), "Bereit");

  // No file: every key is its own text; no manager: the same.
  TTranslationManager none(dir.filePath("absent.ini"));
  EXPECT_EQ(S(none.GetText("StatusNoFile")), "StatusNoFile");
  // The manager behind TranslateText is shared by the whole process, so it is freed first; one
  // left by an earlier test could otherwise answer.
  FreeTranslationManager();
  EXPECT_EQ(S(TranslateText("ReadyMsg")), "ReadyMsg");
}

TEST(HostEditorAids, NormaliseKeywords) {
  // Only whole words outside strings and comments change. Underscores, digits and non-ASCII
  // letters belong to a word, so if_x and ÄndIf stay, while a $ ends it, so print$ becomes PRINT$.
  // An unterminated string runs to the end of the line.
  const std::pair<const char*, const char*> cases[] = {
      {"print \"for you\" : for i = 1 to 3", "PRINT \"for you\" : FOR i = 1 TO 3"},
      {"rem note for later", "REM note for later"},
      {"x = 1 ' print this stays", "x = 1 ' print this stays"},
      {"a = left$(b$, 2) + print$", "a = left$(b$, 2) + PRINT$"},
      {"remark = 1", "remark = 1"},
      {"x=1:rem tail print", "x=1:REM tail print"},
      {"rem", "REM"},
      {"if_x = nullval or null", "if_x = nullval OR NULL"},
      {"s$ = \"unterminated print", "s$ = \"unterminated print"},
      {"ÄndIf endif", "ÄndIf ENDIF"},
      {"print 1e5 next", "PRINT 1e5 NEXT"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(S(NormalizeKeywords(QString::fromUtf8(in))), want) << in;
  EXPECT_TRUE(IsBasicKeyword(u"refreshRate"));
  EXPECT_FALSE(IsBasicKeyword(u"DIM"));  // colouring knows DIM, the editor does not
}

TEST(HostEditorAids, IndentProgram) {
  struct Case {
    QStringList in, want;
  };
  // Each open block adds two spaces and old indentation is discarded. ELSE and CASE step back one
  // level for their own line. In the WHILE case, DO sits at 2, the note at 4 and LOOP at 2; END
  // then drops to 0, and WEND stays there because the level never goes below zero.
  const Case cases[] = {
      {{"for i = 1 to 3", "print i", "next"}, {"FOR i = 1 TO 3", "  PRINT i", "NEXT"}},
      {{"IF A THEN PRINT 1", "PRINT 2"}, {"IF A THEN PRINT 1", "PRINT 2"}},
      {{"IF A THEN ' only a comment", "PRINT 2", "END IF"},
       {"IF A THEN ' only a comment", "  PRINT 2", "END IF"}},
      {{"if a then", "print 1", "else", "print 2", "endif"},
       {"IF a THEN", "  PRINT 1", "ELSE", "  PRINT 2", "ENDIF"}},
      {{"select case x", "case 1", "print 1", "case 2", "end select"},
       {"SELECT CASE x", "CASE 1", "  PRINT 1", "CASE 2", "END SELECT"}},
      {{"END", "PRINT 1"}, {"END", "PRINT 1"}},
      {{"while x", "\t\tdo", "   ' note", "loop", "   end", "wend"},
       {"WHILE x", "  DO", "    ' note", "  LOOP", "END", "WEND"}},
      {{"function f(a)", "return a", "endfunction", "repeat", "until x"},
       {"FUNCTION f(a)", "  RETURN a", "ENDFUNCTION", "REPEAT", "UNTIL x"}},
      {{"next", "next", "print 1"}, {"NEXT", "NEXT", "PRINT 1"}},
      {{"for i=1 to 2", "", "next"}, {"FOR i=1 TO 2", "", "NEXT"}},
  };
  for (const Case& c : cases) {
    // IndentProgram rewrites its argument in place, so it gets a copy and the input remains for
    // the failure message.
    QStringList lines = c.in;
    IndentProgram(lines);
    EXPECT_EQ(lines, c.want) << S(c.in.join(" | "));
  }
}

TEST(HostEditorAids, SplitAndSearch) {
  // CR LF, LF and a lone CR each end a line, and lines holding only spaces are dropped.
  EXPECT_EQ(NonBlankLines(u"a\r\n\r\n  \nb\rc\n"), QStringList({"a", "b", "c"}));
  // Counts line breaks plus one, so empty text is one line and a final break adds another.
  EXPECT_EQ(LineCountOf(u""), 1);
  EXPECT_EQ(LineCountOf(u"a\nb\n"), 3);

  // Counting lets matches overlap: "aa" starts at 1, 2 and 3.
  EXPECT_EQ(CountMatches("aa", "aaaa"), 3);
  EXPECT_EQ(CountMatches("", "aaaa"), 0);
  int count = 0;
  // Replacing does not overlap: the matches at 1 and 3 are used up, which leaves "bb" and a count
  // of 2, not 3.
  EXPECT_EQ(S(ReplaceAllMatches("aaaa", "aa", "b", count)), "bb");
  EXPECT_EQ(count, 2);

  // Positions are 1-based; search wraps both ways.
  const QString text = "one Two one";
  // The search ignores case and takes only matches strictly after the given position, so 0 means
  // from the start; from 1 it skips the match there and finds 9.
  EXPECT_EQ(FindNextMatch("ONE", text, 0), 1);
  EXPECT_EQ(FindNextMatch("ONE", text, 1), 9);
  EXPECT_EQ(FindNextMatch("ONE", text, 9), 1);
  EXPECT_EQ(FindPreviousMatch("one", text, 9), 1);
  // Nothing lies before position 1, so the search wraps to the last match; a start of 0 does the
  // same.
  EXPECT_EQ(FindPreviousMatch("one", text, 1), 9);
  EXPECT_EQ(FindPreviousMatch("one", text, 0), 9);
  // Zero can mean "not found" because real positions start at 1.
  EXPECT_EQ(FindNextMatch("zzz", text, 0), 0);
  EXPECT_EQ(FindPreviousMatch("zzz", text, 0), 0);

  // Characters whose upper case is longer ("ß" -> "SS") keep positions right.
  const QString german = QString::fromUtf8("straße Straße x");
  // Both words have 6 characters, so x is at 6 + 1 + 6 + 1 + 1 = 15; searching an upper-cased copy
  // would give 17.
  EXPECT_EQ(FindNextMatch("x", german, 0), 15);
  EXPECT_EQ(CountMatches(QString::fromUtf8("STRASSE"), german), 0);
  EXPECT_EQ(S(ReplaceAllMatches(german, QString::fromUtf8("STRAßE"), "road", count)), "road road x");
  // The count is set, not added to: it already held 2 from the earlier replacement.
  EXPECT_EQ(count, 2);
}
