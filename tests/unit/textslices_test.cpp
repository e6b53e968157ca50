// Cutting texts into slices that keep surrogate pairs whole.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/textslices.h"

namespace {

// H and L: a high and a low surrogate. "HHL" is a lone high before a pair,
// "LHL" a lone low before one: the cut moves only inside a pair.
QString Units(const char* pattern) {
  QString s;
  for (const char* p = pattern; *p; ++p)
    s += *p == 'H' ? QChar(0xD83D) : *p == 'L' ? QChar(0xDE00) : QChar(char16_t(*p));
  return s;
}

TEST(TextSlices, CutsKeepPairsWhole) {
  struct Case { const char* text; qsizetype size; std::vector<qsizetype> ends; };
  const Case cases[] = {
      {"abHLcd", 2, {2, 4, 6}},  {"abHLcd", 3, {4, 6}},     {"aHHLz", 1, {1, 2, 4, 5}},
      {"aHHLz", 2, {2, 4, 5}},   {"LHLHL", 1, {1, 3, 5}},   {"abcH", 3, {3, 4}},
      {"HLHL", 10, {4}},         {"", 2, {}},
  };
  for (const Case& c : cases) {
    const QString s = Units(c.text);
    std::vector<qsizetype> ends;
    QString joined;
    EXPECT_TRUE(ForEachSliceUnlessStopped(s, c.size, [&](QStringView part) {
      joined += part;
      ends.push_back(joined.size());
      return true;
    }));
    EXPECT_EQ(ends, c.ends) << c.text << " " << c.size;
    EXPECT_EQ(joined, s);
    for (qsizetype i = 0; i + 1 < qsizetype(ends.size()); ++i) EXPECT_EQ(SliceEnd(s, ends[i], c.size), ends[i + 1]);
  }
  // Walking back from the end.
  const QString s = Units("aHHLz");
  EXPECT_EQ(SliceStart(s, 5, 2), 2);
  EXPECT_EQ(SliceStart(s, 5, 1), 4);
  EXPECT_EQ(SliceStart(s, 4, 1), 2);
  EXPECT_EQ(SliceStart(s, 2, 5), 0);
}

}  // namespace
