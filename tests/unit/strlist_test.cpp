// String lists: text forms, sorting and duplicates, names and values,
// files and streams, the change events that call BASIC back, and a stop
// cutting long sorts and loads short.
#include "builtin_call.h"

#include <QFile>
#include <QTemporaryDir>

#include <QSet>

#include <atomic>
#include <functional>

#include "core/engine.h"
#include "core/eventbridge.h"
#include "core/interrupt.h"
#include "core/linelist.h"
#include "lib/runtime/ioutilslib.h"
#include "lib/runtime/strlistlib.h"

namespace {

// Every event call goes to the current test's handler.
std::function<void(const QString& key, THandle sender)> gOnEvent;
// A list event reaches a test through this sink: it claims that any callback name exists, then
// passes on the key and the sender's handle. No BASIC code runs, and the result parameters are
// left untouched.
class TEventSink final : public IEventEngine {
public:
  bool UserFunctionExists(TBasicEngine&, const QString&) override { return true; }
  void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString& key, std::span<const TAsmData> args,
                           TExprKind&, TAsmData&) override {
    // The first argument is read without a size check, so the sink relies on events that pass the
    // sender's handle first. With no handler set the event is dropped, so a test may hook events
    // before it cares about them.
    if (gOnEvent) gOnEvent(key, args[0].p);
  }
} gSink;

class StrListTest : public TBuiltinTest {
protected:
  // Engine and Console are handed over by address, which is fine here because members are
  // constructed before the constructor body runs. Console is where a failing event callback is
  // reported.
  StrListTest() {
    RegisterStrListLib(Table, &Engine, &Console);
    RegisterIOUtilsLib(Table);
    SetEventEngine(&gSink);
  }
  // The handlers are lambdas that capture a test's locals by reference, and those are gone once
  // the test body returns. Clearing the handler and detaching the sink here, before Engine and
  // Console are destroyed, keeps a later event from reaching them.
  ~StrListTest() override {
    SetEventEngine(nullptr);
    gOnEvent = nullptr;
  }
  // Items go in through the same built-in that BASIC calls, not straight into the list object, so
  // a helper list has passed through the normal add path.
  THandle NewList(std::initializer_list<const char*> items = {}) {
    const THandle l = Hnd("strings#@");
    for (const char* s : items) Call("strings_add@#$", {H(l), S(s)});
    return l;
  }
  // Reads the list back through the built-ins, so it sees what BASIC would see. The count is taken
  // once, so the list must not shrink during the loop.
  QStringList Items(THandle l) {
    QStringList r;
    const int n = int(Num("strings_count@#", {H(l)}));
    for (int i = 0; i < n; ++i) r.append(Str("strings_strings$@#n", {H(l), N(i)}));
    return r;
  }

  TBasicEngine Engine;
  TLineList Console;
};

TEST_F(StrListTest, NewListSettings) {
  const THandle l = NewList();
  EXPECT_EQ(Num("strings_count@#", {H(l)}), 0);
  EXPECT_EQ(Str("strings_delimiter$@#", {H(l)}), ",");
  EXPECT_EQ(Str("strings_quotechar$@#", {H(l)}), "\"");
  EXPECT_EQ(Str("strings_namevalueseparator$@#", {H(l)}), "=");
  EXPECT_EQ(Str("strings_duplicates$@#", {H(l)}), "ignore");
  EXPECT_EQ(Str("strings_defaultencoding$@#", {H(l)}), "ansi");
  EXPECT_EQ(Str("strings_linebreak$@#", {H(l)}), "\r\n");
  EXPECT_EQ(Num("strings_writebom@#", {H(l)}), 1);
  EXPECT_EQ(Num("strings_trailinglinebreak@#", {H(l)}), 1);
  EXPECT_EQ(Num("strings_sorted@#", {H(l)}), 0);
  EXPECT_EQ(Num("strings_casesensitive@#", {H(l)}), 0);
  EXPECT_EQ(Gc.GetTag(ResolveStrList(l)), "BASIC_STRLIST_" + QString::number(l));

  // The rule name is matched without regard to case but is not trimmed: "Accept" is taken, while "
  // accept" with its leading blank is unknown and falls back to "ignore" without an error.
  Call("strings_duplicates@#$", {H(l), S("Accept")});
  EXPECT_EQ(Str("strings_duplicates$@#", {H(l)}), "accept");
  Call("strings_duplicates@#$", {H(l), S(" accept")});
  EXPECT_EQ(Str("strings_duplicates$@#", {H(l)}), "ignore");
  // A longer string is accepted and its first character is used, so ";:" sets ";".
  Call("strings_delimiter@#$", {H(l), S(";:")});
  EXPECT_EQ(Str("strings_delimiter$@#", {H(l)}), ";");
  // Unlike the duplicate rule, an encoding name is trimmed as well as case-folded, and "utf-16" is
  // reported back under its full name with the byte order.
  Call("strings_defaultencoding@#$", {H(l), S(" UTF-16 ")});
  EXPECT_EQ(Str("strings_defaultencoding$@#", {H(l)}), "utf-16le");
}

TEST_F(StrListTest, LineTextForms) {
  const THandle l = NewList({"a", "b", "c"});
  EXPECT_EQ(Str("strings_text$@#", {H(l)}), "a\r\nb\r\nc\r\n");
  // This setting drops the break after the last item when text is written. It stays off for the
  // loads below, where a final break in the input still adds no empty item.
  Call("strings_trailinglinebreak@#n", {H(l), N(0)});
  EXPECT_EQ(Str("strings_text$@#", {H(l)}), "a\r\nb\r\nc");

  struct Case { const char* lineBreak; const char* text; QStringList items; };
  // With the default CR LF break, a lone CR, a lone LF and the pair each end a line, so
  // "x\ry\nz\r\n\r\nw" gives five items, the fourth empty. Any other break is taken literally: "|"
  // leaves CR LF inside an item, and an empty break means no splitting at all.
  const Case cases[] = {
      {"\r\n", "x\ry\nz\r\n\r\nw", {"x", "y", "z", "", "w"}},
      {"\r\n", "one\r\n", {"one"}},
      {"\r\n", "", {}},
      {"|", "a||b|", {"a", "", "b"}},
      {"|", "a\r\nb", {"a\r\nb"}},
      {"", "a\nb", {"a\nb"}},
  };
  for (const Case& c : cases) {
    // The break has to be set before the text, because the text is split on assignment. Each load
    // replaces the items of the case before it.
    Call("strings_linebreak@#$", {H(l), S(c.lineBreak)});
    Call("strings_text@#$", {H(l), S(c.text)});
    EXPECT_EQ(Items(l), c.items) << c.text;
  }
}

TEST_F(StrListTest, DelimitedTextForms) {
  const THandle l = NewList({"a b", "", "q\"t", "plain", "x,y"});
  // Items with a blank, a quote or the delimiter are quoted, and an inner quote is doubled. An
  // empty item among others is written as nothing between two delimiters.
  EXPECT_EQ(Str("strings_commatext$@#", {H(l)}), "\"a b\",,\"q\"\"t\",plain,\"x,y\"");
  Call("strings_delimiter@#$", {H(l), S(";")});
  // In strict mode a blank is an ordinary character, so "a b" is written bare. "x,y" is bare too
  // because the delimiter is now ";", but an item holding a quote is still quoted.
  Call("strings_strictdelimiter@#n", {H(l), N(1)});
  EXPECT_EQ(Str("strings_delimitedtext$@#", {H(l)}), "a b;;\"q\"\"t\";plain;x,y");

  struct Case { const char* text; bool strict; QStringList items; };
  // Blanks separate items here, yet blanks around a comma add no empty ones. A comma at either end
  // does add one: "a," gives "a" and "". A closing quote ends its item even with no delimiter
  // after it, so "ab"cd splits in two, and an unclosed quote runs to the end of the text.
  const Case cases[] = {
      {" a b ,\"c, d\" ,, \"e\"\"f\"", false, {"a", "b", "c, d", "", "e\"f"}},
      {"a,", false, {"a", ""}},
      {",a", false, {"", "a"}},
      {"\"ab\"cd,e", false, {"ab", "cd", "e"}},
      {"\"open", false, {"open"}},
  };
  for (const Case& c : cases) {
    // The list still has ";" and strict mode from above, but the comma form uses neither: it
    // splits at commas and blanks.
    Call("strings_commatext@#$", {H(l), S(c.text)});
    EXPECT_EQ(Items(l), c.items) << c.text;
  }
  // The strict delimiter settings have survived the comma loads. Blanks are now kept as part of
  // the items, and the final ";" still yields an empty item.
  Call("strings_delimitedtext@#$", {H(l), S(" a b ; c;")});
  EXPECT_EQ(Items(l), QStringList({" a b ", " c", ""}));
  // U+0000 is an ordinary character of an item, written and read back.
  const QString nul(1, QChar(0));
  const QString comb(1, QChar(0x303));
  // The U+0003 splits items as a blank does, while U+0000 does not: it forms an item of its own
  // and also sits inside "a" and "b" without parting them. The first item is a lone combining
  // mark.
  Call("strings_commatext@#$", {H(l), S(comb + QChar(3) + nul + " a" + nul + "b,c")});
  EXPECT_EQ(Items(l), QStringList({comb, nul, "a" + nul + "b", "c"}));
  Call("strings_clear@#", {H(l)});
  Call("strings_add@#$", {H(l), S("x" + nul + " y")});
  const QString text = Str("strings_commatext$@#", {H(l)});
  EXPECT_EQ(text, "\"x" + nul + " y\"");
  Call("strings_commatext@#$", {H(l), S(text)});
  EXPECT_EQ(Items(l), QStringList({"x" + nul + " y"}));
  Call("strings_clear@#", {H(l)});
  // A single empty item is written as a pair of quotes, since written bare it would leave no text
  // at all.
  Call("strings_add@#$", {H(l), S("")});
  EXPECT_EQ(Str("strings_commatext$@#", {H(l)}), "\"\"");
}

TEST_F(StrListTest, ItemsAndRaisedMessages) {
  const THandle l = NewList({"a", "b", "c"});
  // Inserting at the count itself is valid and puts the item at the end. Insert, append and delete
  // all return the new count, not an index.
  EXPECT_EQ(Num("strings_insert@#n$", {H(l), N(3), S("d")}), 4);
  EXPECT_EQ(Num("strings_append@#$", {H(l), S("e")}), 5);
  // A fractional index is cut, not rounded: 0.9 removes item 0 and leaves b, c, d, e. The exchange
  // then gives e, c, d, b, the move gives c, d, e, b, and the assignment turns the last item into
  // B.
  EXPECT_EQ(Num("strings_delete@#n", {H(l), N(0.9)}), 4);
  Call("strings_exchange@#nn", {H(l), N(0), N(3)});
  Call("strings_move@#nn", {H(l), N(0), N(2)});
  Call("strings_strings@#n$", {H(l), N(3), S("B")});
  EXPECT_EQ(Items(l), QStringList({"c", "d", "e", "B"}));

  const THandle other = NewList();
  struct Case { const char* key; std::initializer_list<TAsmData> args; const char* message; };
  // With four items, indexes 0 to 3 can be read or deleted, and 0 to 4 can be inserted at. Handle
  // 0 and an unknown handle raise different messages. A string list passed where a stream is
  // expected is refused just like a nil stream, and a capacity below the count is refused too.
  const Case cases[] = {
      {"strings_strings$@#n", {H(l), N(4)}, "strings_strings$: Index out of bounds: 4 (count: 4)"},
      {"strings_delete@#n", {H(l), N(-1)}, "strings_delete: Index out of bounds: -1 (count: 4)"},
      {"strings_insert@#n$", {H(l), N(5), S("x")}, "strings_insert: Index out of bounds: 5 (valid: 0..4)"},
      {"strings_exchange@#nn", {H(l), N(0), N(9)}, "strings_exchange (index2): Index out of bounds: 9 (count: 4)"},
      {"strings_move@#nn", {H(l), N(7), N(0)}, "strings_move (current index): Index out of bounds: 7 (count: 4)"},
      {"strings_delimiter@#$", {H(l), S("")}, "strings_delimiter: Empty string provided where character expected"},
      {"strings_quotechar@#$", {H(l), S("")}, "strings_quotechar: Empty string provided where character expected"},
      {"strings_count@#", {H(0)}, "strings_count: Undefined or nil string list"},
      {"strings_free@#", {H(0)}, "strings_free: Undefined or nil string list"},
      {"strings_count@#", {H(l + 1000)}, "strings_count: Invalid string list object"},
      {"strings_insert@#n$", {H(l), N(0)}, "strings_insert requires string list, number, and text"},
      {"strings_capacity@#n", {H(l), N(2)}, "List capacity out of bounds (2)"},
      {"strings_loadfromstream@##$", {H(l), H(other), S("")}, "strings_loadfromstream: Invalid stream"},
      {"strings_savetostream@##$", {H(l), H(0), S("")}, "strings_savetostream: Invalid stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.key, c.args), c.message) << c.key;
  // The list is compared again after the raised errors because a refused call must not have
  // changed it.
  EXPECT_EQ(Items(l), QStringList({"c", "d", "e", "B"}));
  Call("strings_capacity@#n", {H(l), N(100)});
  EXPECT_EQ(Num("strings_capacity@#", {H(l)}), 100);
}

TEST_F(StrListTest, SortedListsAndDuplicates) {
  const THandle l = NewList({"pear", "Apple", "fig"});
  // Turning the setting on sorts the items already present, ignoring case by default, so "Apple"
  // comes before "fig".
  Call("strings_sorted@#n", {H(l), N(1)});
  EXPECT_EQ(Items(l), QStringList({"Apple", "fig", "pear"}));
  // On a sorted list the add returns the place where the item landed, which need not be the end.
  EXPECT_EQ(Num("strings_add@#$", {H(l), S("banana")}), 1);
  EXPECT_EQ(Num("strings_add@#$", {H(l), S("FIG")}), 2);  // ignored: the existing index
  EXPECT_EQ(Num("strings_count@#", {H(l)}), 4);
  EXPECT_EQ(Num("strings_indexof@#$", {H(l), S("APPLE")}), 0);
  EXPECT_EQ(Num("strings_find@#$", {H(l), S("grape")}), -1);
  Call("strings_duplicates@#$", {H(l), S("error")});
  EXPECT_EQ(Raised("strings_add@#$", {H(l), S("pear")}), "String list does not allow duplicates");
  // Assigning or moving an item by index could break the order that lookups depend on, so a sorted
  // list refuses both.
  EXPECT_EQ(Raised("strings_strings@#n$", {H(l), N(0), S("z")}), "Operation not allowed on sorted list");
  EXPECT_EQ(Raised("strings_move@#nn", {H(l), N(0), N(2)}), "Operation not allowed on sorted list");
  EXPECT_EQ(Items(l), QStringList({"Apple", "banana", "fig", "pear"}));
  Call("strings_duplicates@#$", {H(l), S("accept")});
  Call("strings_add@#$", {H(l), S("fig")});
  EXPECT_EQ(Items(l), QStringList({"Apple", "banana", "fig", "fig", "pear"}));
  // With case sensitivity on, "APPLE" no longer matches "Apple", which the same lookup found at
  // index 0 before.
  Call("strings_casesensitive@#n", {H(l), N(1)});
  EXPECT_EQ(Num("strings_indexof@#$", {H(l), S("APPLE")}), -1);

  // Equality compares exact text even though both lists ignore case: "B" and "b" differ. A nil
  // second list gives 0 instead of an error.
  const THandle a = NewList({"a", "B"}), b = NewList({"a", "b"});
  EXPECT_EQ(Num("strings_equals@##", {H(a), H(b)}), 0);
  Call("strings_strings@#n$", {H(b), N(1), S("B")});
  EXPECT_EQ(Num("strings_equals@##", {H(a), H(b)}), 1);
  EXPECT_EQ(Num("strings_equals@##", {H(a), H(0)}), 0);
}

TEST_F(StrListTest, NamesAndValues) {
  const THandle l = NewList({"plain", "k=v1", "x=1", "k=v2"});
  // The name is matched without regard to case, and the first of the two "k" items wins.
  EXPECT_EQ(Str("strings_values$@#$", {H(l), S("K")}), "v1");
  // An item without a separator has no name and no value, but its key name is the whole text.
  EXPECT_EQ(Str("strings_names$@#n", {H(l), N(0)}), "");
  EXPECT_EQ(Str("strings_keynames$@#n", {H(l), N(0)}), "plain");
  EXPECT_EQ(Str("strings_valuefromindex$@#n", {H(l), N(0)}), "");
  EXPECT_EQ(Num("strings_indexofname@#$", {H(l), S("x")}), 2);
  // Setting a value changes the first match and leaves "k=v2" alone. An empty value removes the
  // item, or does nothing if the name is absent. A new name is added at the end, and setting the
  // value by index turns "plain" into "plain=p".
  Call("strings_values@#$$", {H(l), S("k"), S("new")});
  Call("strings_values@#$$", {H(l), S("x"), S("")});
  Call("strings_values@#$$", {H(l), S("none"), S("")});
  Call("strings_values@#$$", {H(l), S("y"), S("2")});
  Call("strings_valuefromindex@#n$", {H(l), N(0), S("p")});
  EXPECT_EQ(Items(l), QStringList({"plain=p", "k=new", "k=v2", "y=2"}));
  // The stored text is not rewritten when the separator changes. Names are worked out from it on
  // request, so "k=new" no longer has the name "k".
  Call("strings_namevalueseparator@#$", {H(l), S(":")});
  EXPECT_EQ(Str("strings_values$@#$", {H(l), S("k")}), "");
}

TEST_F(StrListTest, FilesAndStreams) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/list.txt";
  const THandle l = NewList({"Grüße", "b"});
  EXPECT_EQ(Num("strings_savetofile@#$$", {H(l), S(path), S("utf-16")}), 2);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The byte order mark FF FE comes first, then two-byte characters with the low byte first. The
  // length is given because the literal contains zero bytes.
  EXPECT_EQ(f.readAll().left(6), QByteArray("\xFF\xFEG\0r\0", 6));
  f.close();
  const THandle back = NewList();
  EXPECT_EQ(Num("strings_loadfromfile@#$$", {H(back), S(path), S("unicode")}), 2);
  EXPECT_EQ(Items(back), QStringList({"Grüße", "b"}));
  EXPECT_EQ(Str("strings_encoding$@#", {H(back)}), "utf-16le");

  Call("strings_writebom@#n", {H(l), N(0)});
  Call("strings_save@#$", {H(l), S(path)});
  const THandle stream = Hnd("file_readallbytes#@$", {S(path)});
  // The literal is split before "e" because the letter would otherwise be read as another digit of
  // the hex escape.
  EXPECT_EQ(ResolveMemoryStream(stream)->Data, QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\nb\r\n"));
  // The first line takes 7 bytes, as ü and ß need two each, and its break takes 2, so position 9
  // is the start of "b". The load reads from the position, not from the beginning.
  ResolveMemoryStream(stream)->Position = 9;
  EXPECT_EQ(Num("strings_loadfromstream@##$", {H(back), H(stream), S("utf8")}), 1);
  EXPECT_EQ(Items(back), QStringList({"b"}));
  // The load left the position at the end, byte 12, so the save appends there and the earlier
  // bytes stay.
  Call("strings_savetostream@##$", {H(back), H(stream), S("ascii")});
  EXPECT_EQ(ResolveMemoryStream(stream)->Data.mid(12), QByteArray("b\r\n"));

  EXPECT_TRUE(Raised("strings_load@#$", {H(back), S(dir.path() + "/missing.txt")})
                  .startsWith("Cannot open file \"" + dir.path() + "/missing.txt\""));
  // The failed open must not have emptied the list: the old items are kept.
  EXPECT_EQ(Items(back), QStringList({"b"}));
}

TEST_F(StrListTest, FreeingLists) {
  const THandle l = NewList({"a"});
  // A list registered under another tag can be used through the same built-ins, but freeing it
  // reports success while the handle stays valid, and it refuses event hooks. An ordinary list's
  // handle is invalid after the free.
  TStrList* regexList = NewRegisteredStrList(QStringLiteral("BASIC_REGEX"));
  EXPECT_EQ(Num("strings_free@#", {H(regexList->Handle())}), 1);
  EXPECT_EQ(Num("strings_count@#", {H(regexList->Handle())}), 0);
  EXPECT_EQ(Raised("strings_onchange@#$", {H(regexList->Handle()), S("f")}),
            "strings_onchange: String list does not support events");
  EXPECT_EQ(Num("strings_free@#", {H(l)}), 1);
  EXPECT_EQ(Raised("strings_count@#", {H(l)}), "strings_count: Invalid string list object");
}

TEST_F(StrListTest, EventKeysAndCalls) {
  const THandle l = NewList();
  // The name is trimmed and lower-cased, then gets the suffix "#@#" to form the key under which
  // the callback is called.
  Call("strings_onchange@#$", {H(l), S("  MyChange \t")});
  EXPECT_EQ(Str("strings_onchange$@#", {H(l)}), "mychange#@#");
  Call("strings_onchanging@#$", {H(l), S("_Before1")});
  EXPECT_EQ(Str("strings_onchanging$@#", {H(l)}), "_before1#@#");
  // A refused name leaves the hook set earlier in place, as the calls recorded below show. The
  // message quotes the trimmed name.
  EXPECT_EQ(Raised("strings_onchange@#$", {H(l), S("my.change")}),
            "strings_onchange: Invalid callback function name: my.change");
  EXPECT_EQ(Raised("strings_onchanging@#$", {H(l), S(" 1abc")}),
            "strings_onchanging: Invalid callback function name: 1abc");

  QStringList calls;
  // The handler calls back into the list, so the recorded counts show that the changing event runs
  // before the change and the change event after it.
  gOnEvent = [&](const QString& key, THandle sender) {
    EXPECT_EQ(sender, l);
    calls.append(key + ":" + QString::number(Num("strings_count@#", {H(l)})));
  };
  Call("strings_add@#$", {H(l), S("a")});
  EXPECT_EQ(calls, QStringList({"_before1#@#:0", "mychange#@#:1"}));
  calls.clear();
  // Changes between begin and end are folded into one pair: the count is 1 at the first event and
  // 4 at the second, with nothing sent for each of the three adds.
  Call("strings_beginupdate@#", {H(l)});
  for (const char* s : {"b", "c", "d"}) Call("strings_add@#$", {H(l), S(s)});
  Call("strings_endupdate@#", {H(l)});
  EXPECT_EQ(calls, QStringList({"_before1#@#:1", "mychange#@#:4"}));
  calls.clear();
  Call("strings_clear@#", {H(l)});
  Call("strings_clear@#", {H(l)});  // an empty list signals nothing
  Call("strings_sort@#", {H(l)});
  EXPECT_EQ(calls, QStringList({"_before1#@#:4", "mychange#@#:0"}));
  calls.clear();
  // An empty name removes the hook, so the load below sends just the change event, once for the
  // whole text and not per line.
  Call("strings_onchanging@#$", {H(l), S("")});
  EXPECT_EQ(Str("strings_onchanging$@#", {H(l)}), "");
  Call("strings_text@#$", {H(l), S("x\ny")});
  EXPECT_EQ(calls, QStringList({"mychange#@#:2"}));
  calls.clear();
  CallbackRunning = true;  // a timer or window event runs: list events still run
  Call("strings_delete@#n", {H(l), N(0)});
  CallbackRunning = false;
  EXPECT_EQ(calls, QStringList({"mychange#@#:1"}));
}

// Each change event adds an item, which raises the next event inside the current one. At the depth
// limit the innermost add still succeeds but sends no event, so the list ends with "start" plus
// one item per call.
TEST_F(StrListTest, EventChangingItsOwnListIsBounded) {
  const THandle l = NewList();
  Call("strings_onchange@#$", {H(l), S("grow")});
  int calls = 0;
  gOnEvent = [&](const QString&, THandle) {
    ++calls;
    Call("strings_add@#$", {H(l), S(QString::number(calls))});
  };
  Call("strings_add@#$", {H(l), S("start")});
  EXPECT_EQ(calls, TBasStringList::kMaxEventDepth);
  EXPECT_EQ(Num("strings_count@#", {H(l)}), TBasStringList::kMaxEventDepth + 1);
}

TEST_F(StrListTest, EventFailuresAndFreeingInsideAnEvent) {
  const THandle l = NewList();
  Call("strings_onchange@#$", {H(l), S("Fails")});
  gOnEvent = [](const QString&, THandle) { throw EBasicError(QStringLiteral("boom")); };
  // An error thrown in the callback does not reach the caller: the append returns its count, and
  // the error is written to Console instead. The hook stays set, so the next append calls the new
  // handler.
  EXPECT_EQ(Num("strings_append@#$", {H(l), S("a")}), 1);
  EXPECT_EQ(Console.Lines(),
            QStringList({"*** Event Callback Error ***", "Function: fails#@#", "IP: 0", "Line: 0",
                         "Error: boom"}));

  gOnEvent = [&](const QString&, THandle sender) { Call("strings_free@#", {H(sender)}); };
  EXPECT_EQ(Num("strings_append@#$", {H(l), S("b")}), 2);  // the list lives until the call returns
  EXPECT_EQ(Raised("strings_count@#", {H(l)}), "strings_count: Invalid string list object");
}

// A load into a sorted list gives the list that adding its lines one by one
// gives, under each duplicate rule and case setting, for the line and the
// delimited forms: the order of equal items, the items ignored, the place
// and error of the first duplicate refused, the capacity, one pair of
// events. The loads are long enough to be merged in several batches.
TEST_F(StrListTest, SortedLoadsMatchAddingOneByOne) {
  QStringList mixed;  // equal texts and texts equal but for case, near and far apart
  // The numbers repeat after 3000 lines, so each occurs four times, while the prefix changes case
  // every 7 lines. Repeats are therefore exact copies in some places and case variants in others.
  for (int i = 0; i < 12000; ++i)
    mixed << QStringLiteral("%1%2").arg((i / 7) % 2 ? "k" : "K").arg((i * 7919) % 3000);
  QStringList distinct;  // refused first at 9000 (a case variant), else at 9500
  // 7919 shares no factor with 12000, so the 12000 numbers are all different and the two planted
  // lines below are the only duplicates.
  for (int i = 0; i < 12000; ++i) distinct << QStringLiteral("e%1").arg((i * 7919) % 12000);
  distinct[9000] = distinct[100].toUpper();
  distinct[9500] = distinct[9300];

  const THandle l = NewList();
  Call("strings_sorted@#n", {H(l), N(1)});
  Call("strings_onchanging@#$", {H(l), S("before")});
  Call("strings_onchange@#$", {H(l), S("after")});
  QStringList events;
  gOnEvent = [&](const QString& key, THandle) {
    events << key + ":" + QString::number(Num("strings_count@#", {H(l)}));
  };
  for (const char* rule : {"ignore", "accept", "error"}) {
    for (const bool caseSensitive : {false, true}) {
      for (const bool delimited : {false, true}) {
        const QStringList& lines = QByteArray(rule) == "error" ? distinct : mixed;
        TStrList reference;
        reference.SetSorted(true);
        reference.SetCaseSensitive(caseSensitive);
        Call("strings_duplicates@#$", {H(l), S(rule)});
        // The rule is copied from the list under test, so both lists follow what the name was
        // resolved to.
        reference.Duplicates = ResolveStrList(l)->Duplicates;
        QString refused;
        try {
          // A refused add leaves the earlier lines in the reference, which is the partial result
          // the load has to match.
          for (const QString& line : lines) reference.Add(line);
        } catch (const EBasicError& e) {
          refused = e.Message();
        }
        Call("strings_casesensitive@#n", {H(l), N(caseSensitive)});
        // Changing case sensitivity can re-sort the list and send events, so the count is taken
        // and the record cleared after it. The list still holds the previous round's items, and
        // the first event must see that old count.
        const QString before = QString::number(Num("strings_count@#", {H(l)}));
        events.clear();
        const QString where = QStringLiteral("%1 %2 %3").arg(rule).arg(caseSensitive).arg(delimited);
        const char* key = delimited ? "strings_commatext@#$" : "strings_text@#$";
        // The lines hold no blanks, quotes or commas, so both forms carry the same items.
        const QString text = delimited ? lines.join(u',') : lines.join(QStringLiteral("\r\n"));
        if (refused.isEmpty()) {
          Call(key, {H(l), S(text)});
        } else {
          EXPECT_EQ(Raised(key, {H(l), S(text)}), refused) << where.toStdString();
        }
        EXPECT_EQ(Items(l), reference.Items()) << where.toStdString();
        EXPECT_EQ(Num("strings_capacity@#", {H(l)}), reference.Capacity()) << where.toStdString();
        // The pair must be complete even when the load raised an error, with the second event
        // seeing the items kept.
        EXPECT_EQ(events, QStringList({"before#@#:" + before, "after#@#:" + QString::number(reference.Count())}))
            << where.toStdString();
      }
    }
  }
  EXPECT_EQ(Num("strings_count@#", {H(l)}), 9500);  // case-sensitive: refused at 9500
}

// A run's stop cuts a long sort or sorted load short, quietly: a sort leaves
// the list and its settings as they were, a load keeps a sorted part without
// duplicates; each call still sends its change events in pairs. After the
// run the same calls complete.
TEST_F(StrListTest, AStopCutsSortsAndSortedLoadsShort) {
  QStringList lines;  // each text twice, once in upper case, in no order
  // Lines i and i + 3000 have the same number and differ in the case of the prefix, so ignoring
  // case leaves 3000 distinct texts out of 6000.
  for (int i = 0; i < 6000; ++i)
    lines << QStringLiteral("%1%2").arg(i < 3000 ? "k" : "K").arg((i * 7919) % 3000);
  const QString text = lines.join(QStringLiteral("\r\n")), comma = lines.join(QLatin1Char(','));
  const THandle plain = NewList(), sorted = NewList(), loaded = NewList();
  Call("strings_text@#$", {H(plain), S(text)});
  Call("strings_sorted@#n", {H(sorted), N(1)});
  Call("strings_duplicates@#$", {H(sorted), S("accept")});
  Call("strings_text@#$", {H(sorted), S(text)});
  Call("strings_sorted@#n", {H(loaded), N(1)});
  const QStringList sortedBefore = Items(sorted);
  // The hooks are set after the lists are filled, so the setup loads are not recorded.
  for (THandle l : {plain, sorted, loaded}) {
    Call("strings_onchanging@#$", {H(l), S("before")});
    Call("strings_onchange@#$", {H(l), S("after")});
  }
  QStringList events;
  gOnEvent = [&](const QString& key, THandle) { events << key; };
  const QStringList pair{"before#@#", "after#@#"};

  std::atomic<std::uint8_t> halt{0};
  {
    // The stop is requested after the run has begun, and the block ends that run before the calls
    // are repeated.
    TMachineRun run(halt, 0);
    RequestStop();
    EXPECT_EQ(Num("strings_sort@#", {H(plain)}), 1);
    // The call returns normally, but the setting must stay off: lookups in a list marked as sorted
    // would fail on unsorted items.
    EXPECT_EQ(Num("strings_sorted@#n", {H(plain), N(1)}), 1);
    EXPECT_EQ(Items(plain), lines);
    EXPECT_EQ(Num("strings_sorted@#", {H(plain)}), 0);
    EXPECT_EQ(events, pair + pair);

    events.clear();
    // A change of case sensitivity needs a new sort. When that is cut, the old setting must stay
    // together with the old order, or the two would no longer agree.
    Call("strings_casesensitive@#n", {H(sorted), N(1)});
    EXPECT_EQ(Items(sorted), sortedBefore);
    EXPECT_EQ(Num("strings_casesensitive@#", {H(sorted)}), 0);
    EXPECT_EQ(Num("strings_sorted@#", {H(sorted)}), 1);
    EXPECT_EQ(events, pair);

    for (const auto& [key, input] : {std::pair{"strings_text@#$", text}, {"strings_commatext@#$", comma}}) {
      events.clear();
      EXPECT_EQ(Num(key, {H(loaded), S(input)}), 1) << key;
      const QStringList part = Items(loaded);
      EXPECT_GT(part.size(), 0) << key;
      // A complete load would hold 3000 items, so a smaller count proves that the stop took
      // effect, and the check above that some items were kept.
      EXPECT_LT(part.size(), 3000) << key;
      QSet<QString> folded;
      for (const QString& item : part) folded.insert(item.toLower());
      EXPECT_EQ(folded.size(), part.size()) << key;
      TStrList check;
      check.Assign(part);
      check.Sort();
      EXPECT_EQ(check.Items(), part) << key;
      EXPECT_EQ(events, pair) << key;
    }
  }
  gOnEvent = nullptr;
  // The new run uses the same halt byte, yet the calls below complete, so the earlier stop does
  // not carry over into it.
  TMachineRun run(halt, 0);
  TStrList reference;
  reference.Assign(lines);
  reference.Sort();
  Call("strings_sorted@#n", {H(plain), N(1)});
  EXPECT_EQ(Items(plain), reference.Items());
  Call("strings_commatext@#$", {H(loaded), S(comma)});
  EXPECT_EQ(Num("strings_count@#", {H(loaded)}), 3000);
  Call("strings_casesensitive@#n", {H(sorted), N(1)});
  EXPECT_EQ(Num("strings_casesensitive@#", {H(sorted)}), 1);
  EXPECT_NE(Items(sorted), sortedBefore);
}

// A stop while a long stream is decoded leaves the list as it was; one while
// a long list is joined for a save writes nothing. After the run both go.
TEST_F(StrListTest, AStopEndsTheDecodingOfALoadAndTheTextOfASave) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/long.txt";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("line\r\n").repeated(1 << 20));  // more than one slice
  }
  const THandle stream = Hnd("file_readallbytes#@$", {S(path)});
  const THandle l = NewList({"kept"}), many = NewList();
  Call("strings_text@#$", {H(many), S(QStringLiteral("item\r\n").repeated(10000))});
  // Without a byte order mark the save adds exactly 10000 items of 6 bytes, which makes the size
  // at the end predictable.
  Call("strings_writebom@#n", {H(many), N(0)});
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    RequestStop();
    // The result 1 is the count of the untouched list, not a number of lines read.
    EXPECT_EQ(Num("strings_loadfromstream@##$", {H(l), H(stream), S("utf8")}), 1);
    EXPECT_EQ(Items(l), QStringList({"kept"}));
    Call("strings_savetostream@##$", {H(many), H(stream), S("utf8")});
    EXPECT_EQ(ResolveMemoryStream(stream)->Data.size(), 6 << 20);
  }
  // Reading must start again from the first byte to give all 1 << 20 lines, wherever the cut load
  // left the position. That load ends at the end of the data, so the save after it appends 60000
  // bytes.
  ResolveMemoryStream(stream)->Position = 0;
  EXPECT_EQ(Num("strings_loadfromstream@##$", {H(l), H(stream), S("utf8")}), 1 << 20);
  Call("strings_savetostream@##$", {H(many), H(stream), S("utf8")});
  EXPECT_EQ(ResolveMemoryStream(stream)->Data.size(), (6 << 20) + 60000);
}

}  // namespace
