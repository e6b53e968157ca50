// The retrieval engine: the scan of a knowledge-base folder, front matter,
// indexes and document texts; query analysis and scoring with the scores
// worked out by hand; retrieval within a budget and shortening; the
// retrieval built-ins through a function table; a run's stop.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <tuple>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/formatsettings.h"
#include "core/registry.h"
#include "core/value.h"
#include "lib/ai/ragengine.h"
#include "lib/ai/raglib.h"
#include "tests/unit/builtin_call.h"

namespace {

const QString kFixture = QStringLiteral(TOVIK_FIXTURES "/rag/kb");

QString Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return ExceptionMessage(e);
  }
  return QStringLiteral("no error");
}

// A scratch knowledge base: a copy of the fixture, or an empty folder.
struct TScratchKb {
  QTemporaryDir Tmp;
  QString Base = Tmp.path() + QStringLiteral("/kb");

  void CopyFixture() {
    QDirIterator it(kFixture, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString src = it.next();
      const QString dst = Base + src.mid(kFixture.size());
      QDir().mkpath(QFileInfo(dst).path());
      ASSERT_TRUE(QFile::copy(src, dst));
    }
  }
  std::unique_ptr<TRAGEngine> Built() {
    auto e = std::make_unique<TRAGEngine>(Base);
    e->BuildIndex();
    return e;
  }
  void Write(const QString& rel, const QString& text) { WriteBytes(Base + QLatin1Char('/') + rel, text.toUtf8()); }
  QByteArray ReadIndex() {
    QFile f(Base + QStringLiteral("/index.json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

class RagKb : public ::testing::Test, public TScratchKb {};

QStringList Ids(const std::vector<TRAGResult>& rs) {
  QStringList ids;
  for (const TRAGResult& r : rs) ids << r.Document.Id;
  return ids;
}

}  // namespace

// ---- front matter, lists, tags

TEST(RagFrontMatter, ListsAndTags) {
  struct {
    const char* in;
    QStringList out;
  } lists[] = {
      {"[a, b]", {"a", "b"}},
      {"a, b", {"a", "b"}},
      {"[]", {}},
      {"[ a ,, b ,a ]", {"a", "b", "a"}},
      {"[[x]]", {"[x]"}},
  };
  for (const auto& c : lists) EXPECT_EQ(TRAGEngine::ParseListValue(QString::fromUtf8(c.in)), c.out) << c.in;

  struct {
    const char* in;
    const char* out;
  } tags[] = {{" GUI ", "gui"}, {"Forms;", "forms"}, {"a,;;", "a"}, {";", ""}, {"\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\x89"}};
  for (const auto& c : tags)
    EXPECT_EQ(TRAGEngine::NormalizeTag(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(RagFrontMatter, Parse) {
  const TRAGDocument plain = TRAGEngine::ParseFrontMatter(u"# Hi\n", QStringLiteral("/x/My.Notes.md"));
  EXPECT_EQ(plain.Id, "my.notes");
  EXPECT_EQ(plain.Title, "my.notes");
  EXPECT_EQ(plain.Category, "library");
  EXPECT_EQ(plain.Tags, QStringList{"my.notes"});

  EXPECT_TRUE(TRAGEngine::ParseFrontMatter(u"---\nid: x\n", QStringLiteral("a.md")).Id.isEmpty());

  const TRAGDocument d = TRAGEngine::ParseFrontMatter(
      u"---\r\n Title : One\r\nCATEGORY: Library\r\ntags: GUI, Forms;\r\nno colon\r\n"
      u"summary: \"a: b\"\r\ndepends: [x]\r\nsize_bytes: 99\r\ntitle: Two---tail",
      QStringLiteral("dir/Upper.md"));
  EXPECT_EQ(d.Id, "upper");
  EXPECT_EQ(d.Title, "Two");  // a key given twice keeps its last value; the fence ends the block mid-line
  EXPECT_EQ(d.Category, "library");
  EXPECT_EQ(d.Tags, (QStringList{"GUI", "Forms;"}));
  EXPECT_EQ(d.Summary, "\"a: b\"");
  EXPECT_EQ(d.Depends, QStringList{"x"});
  EXPECT_EQ(d.SizeBytes, 0);
}

// ---- the scan of the fixture

TEST_F(RagKb, ScanTakesTheLayoutInNameOrder) {
  CopyFixture();
  auto e = Built();
  EXPECT_TRUE(e->IndexLoaded());
  // Base folder first (not its subfolders), then libraries, language,
  // patterns, examples; names sorted, a subfolder where it stands; the
  // unterminated front matter and the unscanned folder are left out.
  EXPECT_EQ(e->ListDocumentIds(),
            (QStringList{"overview", "noid", "upper", "Forms", "long", "strings", "conventions",
                         "http_client", "hello", "hello"}));
  const auto& docs = e->Documents();
  EXPECT_EQ(docs[3].Path, "libraries/gui/forms.md");
  EXPECT_EQ(docs[8].Path, "examples/games/hello.bas");
  EXPECT_EQ(docs[9].Path, "examples/hello.bas");
  EXPECT_EQ(docs[9].Title, "hello (example)");
  EXPECT_EQ(docs[9].Tags, (QStringList{"hello", "example", "sample"}));
  EXPECT_EQ(docs[9].Complexity, "beginner");
  EXPECT_EQ(docs[9].Platform, "all");
  EXPECT_EQ(docs[9].SizeBytes, 16);
  EXPECT_EQ(docs[9].TokenEstimate, 4);
  EXPECT_EQ(docs[1].Title, "Second Title");
  EXPECT_EQ(docs[1].Category, "patterns");
  EXPECT_EQ(docs[1].Tags, (QStringList{"notes", "misc"}));
  EXPECT_EQ(docs[3].Tags, (QStringList{"GUI", "Forms;", ";"}));
  EXPECT_EQ(docs[3].Summary, "\"Quoted summary\"");
  EXPECT_EQ(docs[5].Category, "library");
  EXPECT_EQ(docs[5].Subcategory, "data");
  EXPECT_EQ(docs[5].Complexity, "beginner");
  EXPECT_EQ(docs[5].SizeBytes, 284);
  EXPECT_EQ(docs[5].TokenEstimate, 71);

  // "len" is named by long and by strings: the later one wins, counted once.
  EXPECT_EQ(e->FunctionCount(), 10);
  EXPECT_EQ(Ids(e->RetrieveByFunctions({"LEN"})), (QStringList{"conventions", "strings"}));
  // The later of two equal ids is reached.
  EXPECT_EQ(e->GetDocument("HELLO").Path, "examples/hello.bas");

  EXPECT_EQ(e->ListTags(),
            (QStringList{"api (1)", "budget (1)", "example (2)", "forms (2)", "gui (1)",
                         "guide (1)", "hello (2)", "http (1)", "misc (1)", "naming (1)",
                         "notes (1)", "overview (1)", "sample (2)", "strings (1)", "style (1)",
                         "text (1)", "upper (1)", "web (1)"}));
  EXPECT_EQ(e->GetIndexSummary(),
            "=== RAG Engine Index Summary ===\r\nBase path: " + Base +
                "/\r\nDocuments: 10\r\nFunctions indexed: 10\r\nTags indexed: 18\r\n"
                "Categories:\r\n  library: 5 documents\r\n  patterns: 1 documents\r\n"
                "  language: 1 documents\r\n  pattern: 1 documents\r\n  example: 2 documents\r\n"
                "Max tokens: 6000\r\nIndex loaded: True\r\n");
}

TEST_F(RagKb, EmptyBasePathIsRefused) {
  EXPECT_EQ(Raised([] { TRAGEngine e{QString()}; }), "RAGEngine: Knowledge base path is empty");
  TRAGEngine e(QStringLiteral("a\\b"));
  EXPECT_EQ(e.BasePath(), "a/b/");
  EXPECT_EQ(e.IndexPath(), "a/b/index.json");
}

// ---- index.json

TEST_F(RagKb, IndexIsWrittenAndReadBack) {
  CopyFixture();
  auto built = Built();
  const QByteArray bytes = ReadIndex();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QString json = QString::fromUtf8(bytes.mid(3));
  EXPECT_TRUE(json.contains(QRegularExpression(
      "^\\{\r\n  \"version\": 1,\r\n  \"generated\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\",\r\n"
      "  \"document_count\": 10,\r\n  \"function_count\": 10,\r\n  \"tag_count\": 18,\r\n"
      "  \"documents\": \\[\r\n    \\{\r\n      \"id\": \"overview\",\r\n")))
      << json.left(300).toStdString();
  EXPECT_TRUE(json.contains("      \"path\": \"libraries/strings.md\",\r\n      \"title\": \"String Functions\",\r\n"
                            "      \"category\": \"library\",\r\n      \"subcategory\": \"data\",\r\n"
                            "      \"complexity\": \"beginner\",\r\n      \"platform\": \"all\",\r\n"
                            "      \"summary\": \"Working with text.\",\r\n      \"size_bytes\": 284,\r\n"
                            "      \"token_estimate\": 71,\r\n      \"tags\": [\r\n        \"strings\",\r\n"));
  EXPECT_FALSE(json.contains("content"));

  TRAGEngine loaded(Base);
  loaded.LoadIndex();
  EXPECT_TRUE(loaded.IndexLoaded());
  ASSERT_EQ(loaded.DocumentCount(), built->DocumentCount());
  for (int i = 0; i < loaded.DocumentCount(); ++i) {
    const TRAGDocument &a = loaded.Documents()[i], &b = built->Documents()[i];
    EXPECT_EQ(std::tie(a.Id, a.Path, a.Title, a.Category, a.Subcategory, a.Tags, a.Functions, a.Depends,
                       a.Complexity, a.Platform, a.SizeBytes, a.TokenEstimate, a.Summary),
              std::tie(b.Id, b.Path, b.Title, b.Category, b.Subcategory, b.Tags, b.Functions, b.Depends,
                       b.Complexity, b.Platform, b.SizeBytes, b.TokenEstimate, b.Summary));
  }
  EXPECT_EQ(loaded.GetIndexSummary(), built->GetIndexSummary());
  EXPECT_EQ(loaded.ListTags(), built->ListTags());

  // A load reads the index as it stands; only a build sees new files.
  Write("libraries/new.md", "# New");
  loaded.LoadIndex();
  EXPECT_EQ(loaded.DocumentCount(), 10);
  loaded.BuildIndex();
  EXPECT_EQ(loaded.DocumentCount(), 11);
}

TEST_F(RagKb, MissingFolderGivesAnEmptyIndex) {
  TRAGEngine e(Base + "/deeper");
  e.LoadIndex();
  EXPECT_TRUE(e.IndexLoaded());
  EXPECT_EQ(e.DocumentCount(), 0);
  QFile f(Base + "/deeper/index.json");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString json = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(json.contains("\"document_count\": 0,")) << json.toStdString();
  EXPECT_TRUE(e.Retrieve("anything", 0).empty());
}

TEST_F(RagKb, IndexReaderFailuresAndLooseMembers) {
  struct {
    const char* json;
    const char* error;  // nullptr: loads
    int documents;
  } cases[] = {
      {"[]", "RAGEngine: Invalid index.json format", 0},
      {"{\"documents\": [", "RAGEngine: Invalid index.json format", 0},
      {"{}", "RAGEngine: Missing \"documents\" array in index.json", 0},
      {"{\"documents\": {}}", "RAGEngine: Missing \"documents\" array in index.json", 0},
      // the documents before a bad element stay
      {"{\"documents\": [{\"id\": \"a\"}, 3, {\"id\": \"b\"}]}", "RAGEngine: Invalid index.json format", 1},
      {"\xEF\xBB\xBF{\"version\": 7, \"documents\": []}", nullptr, 0},
  };
  for (const auto& c : cases) {
    Write("index.json", QString::fromUtf8(c.json));
    TRAGEngine e(Base);
    EXPECT_EQ(Raised([&] { e.LoadIndex(); }), c.error ? c.error : "no error") << c.json;
    EXPECT_EQ(e.IndexLoaded(), c.error == nullptr) << c.json;
    EXPECT_EQ(e.DocumentCount(), c.documents) << c.json;
  }

  Write("index.json",
        "{\"documents\": [{\"id\": 12, \"title\": true, \"category\": null, \"summary\": [1],"
        " \"size_bytes\": 40.9, \"token_estimate\": \"10\", \"tags\": [\"GUI\", 2, null, false],"
        " \"functions\": \"f#\", \"depends\": [\"x\"], \"extra\": 1}]}");
  TRAGEngine e(Base);
  e.LoadIndex();
  const TRAGDocument& d = e.Documents()[0];
  EXPECT_EQ(d.Id, "12");
  EXPECT_EQ(d.Title, "true");
  EXPECT_EQ(d.Category, "");
  EXPECT_EQ(d.Summary, "");
  EXPECT_EQ(d.SizeBytes, 40);
  EXPECT_EQ(d.TokenEstimate, 0);
  EXPECT_EQ(d.Tags, (QStringList{"GUI", "2", "", "false"}));
  EXPECT_TRUE(d.Functions.isEmpty());
  EXPECT_EQ(d.Depends, QStringList{"x"});
  EXPECT_EQ(e.ListTags(), (QStringList{"2 (1)", "false (1)", "gui (1)"}));
}

TEST_F(RagKb, IndexPathsAreReadInsideTheBaseFolderOnly) {
  CopyFixture();
  WriteBytes(Tmp.path() + "/secret.md", "secret");
  Write("index.json",
        "{\"documents\": [{\"id\": \"s\", \"path\": \"libraries\\\\strings.md\"},"
        " {\"id\": \"x\", \"path\": \"..\\\\secret.md\"},"
        " {\"id\": \"y\", \"path\": \"" + Tmp.path() + "/secret.md\"}]}");
  TRAGEngine e(Base);
  e.LoadIndex();
  EXPECT_EQ(e.GetDocument("s").Content, "# String Functions\n\nUse left$ and mid$ to cut text.");
  EXPECT_EQ(e.GetDocument("x").Content, "(Document content not found: " + Base + "/../secret.md)");
  EXPECT_EQ(e.GetDocument("y").Content, "(Document content not found: " + Base + "/" + Tmp.path() + "/secret.md)");
}

// ---- document texts

TEST_F(RagKb, DocumentTextsAreLoadedAndCached) {
  CopyFixture();
  auto e = Built();
  EXPECT_EQ(e->GetDocument("STRINGS").Content, "# String Functions\n\nUse left$ and mid$ to cut text.");
  EXPECT_EQ(e->GetDocument("overview").Content, "# Overview\n\nThe knowledge base of Tovik BASIC.\n");
  EXPECT_EQ(Raised([&] { e->GetDocument("Nope"); }), "RAGEngine: Document not found: Nope");

  // Cached once read; a file deleted before its first read gives the
  // not-found text, which is cached too.
  ASSERT_TRUE(QFile::remove(Base + "/libraries/strings.md"));
  ASSERT_TRUE(QFile::remove(Base + "/libraries/long.md"));
  EXPECT_EQ(e->GetDocument("strings").Content, "# String Functions\n\nUse left$ and mid$ to cut text.");
  const QString missing = "(Document content not found: " + Base + "/libraries/long.md)";
  EXPECT_EQ(e->GetDocument("long").Content, missing);
  WriteBytes(Base + "/libraries/long.md", "back");
  EXPECT_EQ(e->GetDocument("long").Content, missing);
}

TEST_F(RagKb, StoredPathsStayInsideTheBaseFolder) {
  Write("docs/a.md", "---\nid: a\n---\ninside");
  WriteBytes(Tmp.path() + "/secret.md", "secret");
  TRAGEngine e(Base);
  const QString outside = Tmp.path() + "/secret.md";
  ASSERT_TRUE(QFile::link(outside, Base + "/docs/link.md"));
  struct {
    const char* path;
    const char* content;  // nullptr: the not-found text
  } cases[] = {
      {"docs\\a.md", "inside"},
      {"docs/../docs/a.md", "inside"},
      {"../secret.md", nullptr},
      {"docs\\..\\..\\secret.md", nullptr},
      {"docs/link.md", nullptr},
      {"docs", nullptr},
  };
  for (const auto& c : cases) {
    TRAGDocument d;
    d.Path = QString::fromUtf8(c.path);
    const QString text = e.LoadDocumentContent(d);
    if (c.content) {
      EXPECT_EQ(text, c.content) << c.path;
      EXPECT_TRUE(d.ContentLoaded);
    } else {
      EXPECT_EQ(text, "(Document content not found: " + Base + "/" + NativePath(d.Path) + ")") << c.path;
      EXPECT_FALSE(d.ContentLoaded);
    }
  }
  // An absolute stored path is read as relative to the base folder.
  TRAGDocument abs;
  abs.Path = outside;
  EXPECT_TRUE(e.LoadDocumentContent(abs).startsWith("(Document content not found: "));
}

TEST_F(RagKb, ScanDoesNotFollowSymbolicLinks) {
  Write("libraries/a.md", "# a");
  WriteBytes(Tmp.path() + "/elsewhere/b.md", "# b");
  ASSERT_TRUE(QFile::link(Tmp.path() + "/elsewhere", Base + "/libraries/linked"));
  ASSERT_TRUE(QFile::link(Tmp.path() + "/elsewhere/b.md", Base + "/c.md"));
  EXPECT_EQ(Built()->ListDocumentIds(), QStringList{"a"});
}

// ---- query analysis

TEST_F(RagKb, QueryAnalysis) {
  CopyFixture();
  auto e = Built();
  struct {
    const char* query;
    QStringList keywords, functions;
    const char* intent;
    bool followUp;
    QStringList hints;
  } cases[] = {
      // gui: window 1 + button 1 + button within speedbutton 0.5
      {"How do I create a window with a button?", {"window", "button"}, {}, "gui", false, {}},
      // gui 1.5 (table, tab within table) beats data 1 and database 1
      {"read a table", {"read", "table"}, {}, "gui", false, {}},
      // data and network 2 each: network comes first in the tie order
      {"parse JSON from a web API", {"parse", "json", "web", "api"}, {}, "network", false, {}},
      {"a 7 42 x", {"42"}, {}, "", false, {}},
      {"exchange", {"exchange"}, {}, "", true, {}},
      // "and" reaches command: 0.5 is no intent
      {"use left$ and strings", {"use", "left$", "and", "strings"}, {"left$"}, "", false, {"strings"}},
      // label# is taken unknown; str only as str$; a full stop hides form_show
      // gui 1: label within label#, form within form_show
      {"Use label#, LEN (str); form_show.", {"use", "label#", "len", "str", "form_show"},
       {"label#", "len", "str$"}, "gui", false, {}},
      {"STRINGS and FORMS; belonging", {"strings", "and", "forms", "belonging"}, {}, "", false,
       {"Forms", "long", "strings"}},
      {"Update it also", {"update", "also"}, {}, "database", true, {}},
      // only A-Z fold
      {"\xc3\x89""COLE \xc3\xa9""cole", {"\xc3\x89""cole", "\xc3\xa9""cole"}, {}, "", false, {}},
  };
  for (const auto& c : cases) {
    const TRAGQueryAnalysis a = *e->Analyze(QString::fromUtf8(c.query));
    EXPECT_EQ(a.OriginalQuery, QString::fromUtf8(c.query));
    EXPECT_EQ(a.Keywords, c.keywords) << c.query;
    EXPECT_EQ(a.FunctionNames, c.functions) << c.query;
    EXPECT_EQ(a.Intent, c.intent) << c.query;
    EXPECT_EQ(a.IsFollowUp, c.followUp) << c.query;
    EXPECT_EQ(a.LibraryHints, c.hints) << c.query;
  }
}

// ---- scoring

TEST_F(RagKb, ScoresWorkedByHand) {
  CopyFixture();
  auto e = Built();
  const auto number = [&](const char* id) {
    const QStringList ids = e->ListDocumentIds();
    return int(ids.lastIndexOf(QString::fromLatin1(id)));
  };
  struct {
    const char* query;
    const char* id;
    double score;
  } cases[] = {
      // title "windows and forms" holds window 2.5; gui on gui_control 2
      {"How do I create a window with a button?", "Forms", 4.5},
      // language 0.5 and conventions 1
      {"How do I create a window with a button?", "conventions", 1.5},
      // tag 3, function left$ 5, exact id 6, library hint 10
      {"use left$ and strings", "strings", 24},
      // "and" within the title
      {"use left$ and strings", "Forms", 2.5},
      // "#" strips to nothing: 5 for every function entry
      {"# count", "strings", 20},
      {"# count", "Forms", 15},
      {"# count", "overview", 0},
      // tags hello and sample 6, title 2.5, exact id 6, console intent on the
      // example's tag hello 1.5
      {"hello sample", "hello", 16},
      // tag http 3, title 2.5, http taken as the function http#, which
      // equals one entry and begins the other 10, http and client within the
      // id 6, network 2
      {"http client", "http_client", 23.5},
      // guide within budget's neighbour: tags budget, guide 6 and title 2.5
      {"budget guide", "long", 8.5},
      // gui (3 letters) within guide: partial tag match
      {"budget guide", "Forms", 3},
      // two letters never match partly
      {"ap", "http_client", 0},
  };
  TStopPoll stop(1);  // outside a run: never stops
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(e->ScoreDocument(number(c.id), *e->Analyze(QString::fromUtf8(c.query)), stop), c.score)
        << c.query << " / " << c.id;
}

TEST_F(RagKb, MatchReasons) {
  CopyFixture();
  auto e = Built();
  auto rs = e->Retrieve("use left$ and strings", 0);
  ASSERT_EQ(Ids(rs), (QStringList{"conventions", "strings", "Forms"}));
  EXPECT_EQ(rs[1].MatchReasons, "tag:strings, func:left$, explicit");
  EXPECT_EQ(rs[0].MatchReasons, "dependency");

  rs = e->Retrieve("How do I create a window with a button?", 0);
  // The dependency strings (score 0) joins; language comes first.
  ASSERT_EQ(Ids(rs), (QStringList{"conventions", "Forms", "strings"}));
  EXPECT_EQ(rs[1].MatchReasons, QString::fromUtf8("intent:gui\xe2\x86\x92gui_control"));
  EXPECT_EQ(rs[2].MatchReasons, QString::fromUtf8("intent:gui\xe2\x86\x92""data"));
  EXPECT_EQ(rs[2].Score, 0);
}

// ---- shortening and budgets

TEST(RagTruncate, ShortensByLineKinds) {
  const QString cut = QStringLiteral("... (truncated for token budget)\r\n");
  struct {
    const char* text;
    int budget;
    QString out;
  } cases[] = {
      // no budget: the headings, the first line after them, the closing line
      {"# Title\n## Sub\nfirst line\nsecond", 0, "# Title\r\n## Sub\r\nfirst line\r\n" + cut},
      {"# Title\r\n\r\nmore", -5, "# Title\r\n\r\n" + cut},
      // past half the budget a blank line drops the paragraph; a table row
      // is still taken and reaching the budget stops
      {"aaaaaaaaaaaaaaaaaaaa\n\nbbbbbbbbbbbbbbbb\n\ncccc\n| t |\n# never", 10,
       "aaaaaaaaaaaaaaaaaaaa\r\n\r\nbbbbbbbbbbbbbbbb\r\n\r\n| t |\r\n" + cut},
      // a code fence takes lines again
      {"aaaaaaaa\n\nzzzz\n```\nyyyy", 3, "aaaaaaaa\r\n\r\n```\r\n" + cut},
      {"x\ny", 100, "x\r\ny\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TRAGEngine::TruncateToBudget(QString::fromUtf8(c.text), c.budget), c.out) << c.text;
  EXPECT_EQ(TRAGEngine::EstimateTokens(u""), 0);
  EXPECT_EQ(TRAGEngine::EstimateTokens(u"abc"), 1);
  EXPECT_EQ(TRAGEngine::EstimateTokens(u"abcdefghi"), 2);
}

TEST_F(RagKb, RetrieveNeedsAnIndex) {
  TRAGEngine e(Base);
  EXPECT_EQ(Raised([&] { e.Retrieve("x", 0); }), "RAGEngine: Index not loaded. Call LoadIndex first.");
}

TEST_F(RagKb, SelectionWithinTheBudget) {
  const QString para = QString(40, QLatin1Char('p')) + "\n";
  // big: 8 or more, does not fit; mid: below 8, does not fit; small fits.
  Write("libraries/big.md", "---\nid: big\ntags: [alpha, beta]\n---\n" + para.repeated(20));
  Write("libraries/mid.md", "---\nid: mid\ntags: [alpha]\n---\n" + para.repeated(20));
  Write("libraries/small.md", "---\nid: small\ntags: [alpha]\n---\ntiny");
  auto e = Built();
  // big scores 6, mid 3, small 3; budget 100 takes small only.
  auto rs = e->Retrieve("alpha beta", 100);
  EXPECT_EQ(Ids(rs), (QStringList{"small"}));

  // With "big" in the query, big scores 12: taken although too big, after
  // which only documents with no estimated tokens could follow.
  rs = e->Retrieve("alpha beta big", 100);
  ASSERT_EQ(Ids(rs), (QStringList{"big"}));
  EXPECT_TRUE(rs[0].Truncated);
  const QString shortened = QString(QString(40, QLatin1Char('p')) + "\r\n").repeated(10) +
                            "... (truncated for token budget)\r\n";
  EXPECT_EQ(rs[0].ContentForPrompt, shortened);
  EXPECT_EQ(rs[0].TokensUsed, shortened.size() / 4);

  // The default budget (6000) holds everything.
  for (int budget : {0, -1}) {
    rs = e->Retrieve("alpha beta big", budget);
    EXPECT_EQ(Ids(rs), (QStringList{"big", "mid", "small"})) << budget;
    EXPECT_FALSE(rs[0].Truncated);
  }
  // The shortened text was not what got cached.
  EXPECT_EQ(e->GetDocument("big").Content, para.repeated(20).trimmed());
}

TEST_F(RagKb, DependenciesComeFirstAndSpendTheBudget) {
  Write("patterns/main.md", "---\nid: main\ntags: [target]\ndepends: [Base, nothing]\n---\n" +
                                QString(100, QLatin1Char('m')));
  Write("patterns/base.md", "---\nid: base\ndepends: [root, main]\n---\n" + QString(400, QLatin1Char('b')));
  Write("patterns/root.md", "---\nid: root\n---\nr");
  auto e = Built();
  // main is the only candidate (tag 3); base joins, root through base.
  auto rs = e->Retrieve("target", 120);
  ASSERT_EQ(Ids(rs), (QStringList{"main", "root", "base"}));
  // Loaded root (1 token), base (100), then main with 19 left: shortened.
  EXPECT_TRUE(rs[0].Truncated);
  EXPECT_EQ(rs[0].Score, 3);
  EXPECT_EQ(rs[0].MatchReasons, "tag:target");
  EXPECT_FALSE(rs[2].Truncated);
  EXPECT_EQ(rs[2].TokensUsed, 100);
  EXPECT_EQ(rs[2].MatchReasons, "dependency");
  EXPECT_EQ(rs[2].Score, 0);
}

TEST_F(RagKb, AtMostFortyByScore) {
  for (int i = 0; i < 45; ++i)
    Write(QStringLiteral("libraries/d%1.md").arg(i, 2, 10, QLatin1Char('0')), "---\ntags: [alpha]\n---\nx");
  auto e = Built();
  EXPECT_EQ(e->Retrieve("alpha", 0).size(), 40u);
  EXPECT_TRUE(e->Retrieve("nothing here", 0).empty());
}

TEST_F(RagKb, LookupsByFunctionAndTag) {
  CopyFixture();
  auto e = Built();
  // form# and button# name one document; its dependency chain comes first.
  auto rs = e->RetrieveByFunctions({"FORM#", "button#", "unknown", "http_get$"});
  ASSERT_EQ(Ids(rs), (QStringList{"conventions", "strings", "Forms", "http_client"}));
  EXPECT_EQ(rs[2].Score, 5);
  EXPECT_EQ(rs[2].MatchReasons, "Function lookup");
  EXPECT_EQ(rs[2].ContentForPrompt, "# Forms\n\nA form is a window.");
  EXPECT_EQ(rs[2].TokensUsed, 7);

  rs = e->RetrieveByTags({" Forms; ", "hello", "gui", "none"});
  ASSERT_EQ(Ids(rs), (QStringList{"Forms", "strings", "hello", "hello"}));
  EXPECT_EQ(rs[0].Score, 3);
  EXPECT_EQ(rs[0].MatchReasons, "Tag lookup");
  EXPECT_EQ(rs[3].ContentForPrompt, "PRINTLN \"Hello\"\n");
  // The lookups work without a loaded index and cache nothing.
  TRAGEngine empty(Base);
  EXPECT_TRUE(empty.RetrieveByTags({"hello"}).empty());
}

// A query over many notes can take long: a stop during a run ends the
// scoring with no results, and the next run scores again.
TEST_F(RagKb, AStopEndsTheScoring) {
  for (int i = 0; i < 100; ++i)
    Write(QStringLiteral("libraries/d%1.md").arg(i, 3, 10, QLatin1Char('0')), "---\ntags: [alpha]\n---\nx");
  auto e = Built();
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    RequestStop();
    EXPECT_TRUE(e->Retrieve("alpha", 0).empty());
  }
  TMachineRun run(halt, 0);
  EXPECT_EQ(e->Retrieve("alpha", 0).size(), 40u);
}

// ---- growth: the "already taken" tests do not search the lists

TEST_F(RagKb, TagLookupKeepsEachNoteOnceInIndexOrder) {
  // Many notes that all carry both tags, their (missing) texts already
  // cached, as after a first lookup.
  const int n = 3000;
  QString json = QStringLiteral("{\"documents\":[");
  for (int i = 0; i < n; ++i)
    json += QStringLiteral("%1{\"id\":\"n%2\",\"path\":\"n%2.md\",\"tags\":[\"note\",\"memo\"]}")
                .arg(i ? "," : "")
                .arg(i);
  Write("index.json", json + QStringLiteral("]}"));
  TRAGEngine e(Base);
  e.LoadIndex();
  for (int i = 0; i < n; ++i) e.GetDocument(QStringLiteral("n%1").arg(i));
  const std::vector<TRAGResult> rs = e.RetrieveByTags({"note", "memo"});
  ASSERT_EQ(int(rs.size()), n);  // the second tag adds nothing
  for (int i = 0; i < n; ++i) ASSERT_EQ(rs[i].Document.Id, QStringLiteral("n%1").arg(i));
}

TEST_F(RagKb, QueryAnalysisKeepsEachWordOnceInOrder) {
  // Many distinct words, each a keyword and a function name, every one twice.
  const int n = 3000;
  QStringList words;
  for (int i = 0; i < n; ++i) words << QStringLiteral("w%1$").arg(i);
  TRAGEngine e(Base);
  const TRAGQueryAnalysis a = *e.Analyze((words + words).join(QLatin1Char(' ')));
  ASSERT_EQ(int(a.Keywords.size()), n);
  ASSERT_EQ(int(a.FunctionNames.size()), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(a.Keywords[i], words[i]);
}

// ---- built-ins

namespace {

class RagLib : public TBuiltinTest, public TScratchKb {
protected:
  RagLib() { RegisterRAGLib(Table); }
  // The message a call with these cells raises, for tables of cases.
  QString RaisedBy(const char* key, std::vector<TAsmData> args) {
    return ::Raised([&] { Table.Find(QString::fromLatin1(key))->Entry(TArgs(args.data(), args.size())); });
  }
  THandle Open() {
    CopyFixture();
    return Hnd("rag#@$", {S(Base)});
  }
};

class TOtherObject : public THandleObject {};
const THandleKind kOtherKind{"other"};

}  // namespace

TEST_F(RagLib, OpenCountFreeAndHandles) {
  EXPECT_EQ(Table.Count(), 13);
  const THandle h = Open();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(Gc.CountByTag(kRagTag), 1);
  EXPECT_EQ(ResolveHandle<TRAGEngine>(h, kRagEngineKind)->ClassName(), "TRAGEngine");
  EXPECT_EQ(Num("rag_count@#", {H(h)}), 10);
  EXPECT_EQ(Num("rag_funccount@#", {H(h)}), 10);
  EXPECT_TRUE(Str("rag_summary$@#", {H(h)}).startsWith("=== RAG Engine Index Summary ===\r\n"));
  EXPECT_EQ(Call("rag_rebuild#@#", {H(h)}).p, h);

  TOtherObject other;
  const THandle o = THandleTable::Add(&other, kOtherKind);
  EXPECT_EQ(Num("rag_free@#", {H(o)}), 0);
  EXPECT_EQ(Num("rag_free@#", {H(0)}), 0);
  EXPECT_EQ(Num("rag_free@#", {H(h)}), 1);
  EXPECT_EQ(Gc.Count(), 0);
  EXPECT_EQ(Num("rag_free@#", {H(h)}), 0);

  struct {
    const char* key;
    std::vector<TAsmData> args;
    const char* message;
  } failures[] = {
      {"rag_count@#", {H(h)}, "rag_count: invalid RAG engine handle"},
      {"rag_funccount@#", {H(o)}, "rag_funccount: invalid RAG engine handle"},
      {"rag_summary$@#", {H(0)}, "rag_summary$: invalid RAG engine handle"},
      {"rag_rebuild#@#", {}, "rag_rebuild#: invalid RAG engine handle"},
      {"rag_retrieve$@#$", {H(h), S("q")}, "rag_retrieve$: invalid RAG engine handle"},
      {"rag_doc$@#$", {H(h), S("x")}, "rag_doc$: invalid RAG engine handle"},
      {"rag_tags$@#$", {H(h), S("x")}, "rag_tags$: invalid RAG engine handle"},
      {"rag#@$", {}, "rag# requires knowledge base path"},
      {"rag#@$", {S("")}, "RAGEngine: Knowledge base path is empty"},
      {"rag_retrieve$@#$", {H(h)}, "rag_retrieve$ requires RAG engine and query"},
      {"rag_retrieve_json$@#$", {H(h)}, "rag_retrieve_json$ requires RAG engine and query"},
      {"rag_retrieve_budget$@#$n", {H(h), S("q")},
       "rag_retrieve_budget$ requires RAG engine, query, and token budget"},
      {"rag_doc$@#$", {H(h)}, "rag_doc$ requires RAG engine and document ID"},
      {"rag_functions$@#$", {H(h)}, "rag_functions$ requires RAG engine and function names"},
      {"rag_tags$@#$", {H(h)}, "rag_tags$ requires RAG engine and tags"},
      {"rag_analyze$@#$", {H(h)}, "rag_analyze$ requires RAG engine and query"},
  };
  for (auto& f : failures) EXPECT_EQ(RaisedBy(f.key, f.args), f.message) << f.key;
  EXPECT_EQ(Gc.Count(), 0);
}

TEST_F(RagLib, PassageTexts) {
  const THandle h = Open();
  EXPECT_EQ(Str("rag_doc$@#$", {H(h), S("Strings")}), "# String Functions\n\nUse left$ and mid$ to cut text.");
  EXPECT_EQ(Str("rag_doc$@#$", {H(h), S("No Such")}), "Error: RAGEngine: Document not found: No Such");

  EXPECT_EQ(Str("rag_retrieve$@#$", {H(h), S("use left$ and strings")}),
            "### Naming Conventions\r\n# Conventions\n\nNames ending in $ hold text.\r\n\r\n"
            "### String Functions\r\n# String Functions\n\nUse left$ and mid$ to cut text.\r\n\r\n"
            "### Windows and Forms\r\n# Forms\n\nA form is a window.");

  // budget 0.9 is the default budget; a small one shortens without the mark
  const QString whole = Str("rag_retrieve_budget$@#$n", {H(h), S("budget guide"), N(0.9)});
  EXPECT_TRUE(whole.startsWith("### Naming Conventions\r\n"));  // a dependency, language first
  EXPECT_TRUE(whole.contains("\r\n\r\n### Long Guide\r\n# Long Guide\n\n## Section 1\n"));
  EXPECT_FALSE(whole.contains("truncated"));
  const QString cut = Str("rag_retrieve_budget$@#$n", {H(h), S("budget guide"), N(20)});
  EXPECT_TRUE(cut.startsWith("### Long Guide\r\n# Long Guide\r\n\r\n## Section 1\r\n")) << cut.toStdString();
  EXPECT_TRUE(cut.endsWith("... (truncated for token budget)\r\n"));

  EXPECT_EQ(Str("rag_functions$@#$", {H(h), S(" http#,, form_show  nothing")}),
            "### Naming Conventions\r\n# Conventions\n\nNames ending in $ hold text.\r\n\r\n"
            "### String Functions\r\n# String Functions\n\nUse left$ and mid$ to cut text.\r\n\r\n"
            "### HTTP Requests\r\n# HTTP\n\nFetch a page with http_get$.\r\n\r\n"
            "### Windows and Forms\r\n# Forms\n\nA form is a window.");
  EXPECT_EQ(Str("rag_tags$@#$", {H(h), S(",,,")}), "");
  const QChar sep = FormatSettings().DecimalSeparator;
  for (const char* s : {".", ","}) {
    FormatSettings().DecimalSeparator = QLatin1Char(*s);
    EXPECT_EQ(Str("rag_tags$@#$", {H(h), S("GUI,unknown")}),
              QStringLiteral("### Windows and Forms (score: 3") + QLatin1Char(*s) +
                  "0)\r\n# Forms\n\nA form is a window.");
  }
  FormatSettings().DecimalSeparator = sep;
}

TEST_F(RagLib, JsonTexts) {
  Write("libraries/a.md", "---\nid: alpha\ntitle: A \"q\"\ntags: [alpha]\n---\nline\ttab");
  Write("language/syntax.md", "---\ncategory: language\n---\nrules");
  const THandle h = Hnd("rag#@$", {S(Base)});
  EXPECT_EQ(Str("rag_retrieve_json$@#$", {H(h), S("alpha")}),
            "[{\"id\":\"syntax\",\"title\":\"\",\"category\":\"language\",\"score\":1.5,\"tokens\":1,"
            "\"truncated\":false,\"reasons\":\"dependency\",\"content\":\"rules\"},"
            "{\"id\":\"alpha\",\"title\":\"A \\\"q\\\"\",\"category\":\"\",\"score\":9.0,\"tokens\":2,"
            "\"truncated\":false,\"reasons\":\"tag:alpha\",\"content\":\"line\\ttab\"}]");
  ASSERT_TRUE(QFile::remove(Base + "/language/syntax.md"));
  Hnd("rag_rebuild#@#", {H(h)});
  EXPECT_EQ(Str("rag_retrieve_json$@#$", {H(h), S("nothing")}), "[]");
  EXPECT_EQ(Str("rag_analyze$@#$", {H(h), S("Also ALPHA window form# (x)")}),
            "{\"query\":\"Also ALPHA window form# (x)\",\"intent\":\"gui\",\"is_followup\":true,"
            "\"keywords\":[\"also\",\"alpha\",\"window\",\"form#\"],\"function_names\":[\"form#\"],\"library_hints\":[]}");
}

TEST_F(RagLib, TruncatedMarkAndUntitledDocuments) {
  // tag 3 and exact id 6: taken although it does not fit
  Write("libraries/a.md", "---\nid: alpha\ntags: [alpha]\n---\n" + QString(200, QLatin1Char('x')));
  const THandle h = Hnd("rag#@$", {S(Base)});
  TRAGEngine* e = ResolveHandle<TRAGEngine>(h, kRagEngineKind);
  EXPECT_EQ(Str("rag_retrieve$@#$", {H(h), S("zzz qqq")}), "");
  e->SetMaxTokens(10);
  EXPECT_EQ(Str("rag_retrieve$@#$", {H(h), S("alpha")}),
            "### \r\n" + QString(200, QLatin1Char('x')) +
                "\r\n... (truncated for token budget)\r\n\r\n(truncated)");
}

// A run's stop cuts the analysis of a query, the build of an index and the
// reading of index.json short, quietly: rag_analyze$ gives the empty text
// and retrieval nothing; a stopped rebuild keeps the index held before; a
// stopped open gives an engine without an index; index.json is never
// written. After the run each completes.
TEST_F(RagLib, AStopCutsAnalysisAndIndexBuildsShort) {
  auto note = [&](int i) {
    Write(QStringLiteral("libraries/d%1.md").arg(i, 3, 10, QLatin1Char('0')),
          "---\ncategory: library\ntags: [alpha]\n---\nx");
  };
  for (int i = 0; i < 100; ++i) note(i);
  const THandle h = Hnd("rag#@$", {S(Base)});
  for (int i = 100; i < 200; ++i) note(i);  // what a rebuild would add
  const QByteArray index = ReadIndex();
  ASSERT_FALSE(index.isEmpty());
  auto indexOf = [](int documents) -> QString {  // large enough to be stopped while parsed, or while read
    QString json = QStringLiteral("{\"documents\":[");
    for (int i = 0; i < documents; ++i) json += QStringLiteral("%1{\"id\":\"n%2\"}").arg(i ? "," : "").arg(i);
    return json + QStringLiteral("]}");
  };
  const QString indexPath = Base + QStringLiteral("/index.json");
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    RequestStop();
    EXPECT_EQ(Str("rag_analyze$@#$", {H(h), S("alpha")}), "");
    EXPECT_EQ(Str("rag_retrieve$@#$", {H(h), S("alpha")}), "");
    EXPECT_EQ(Call("rag_rebuild#@#", {H(h)}).p, h);
    EXPECT_EQ(Num("rag_count@#", {H(h)}), 100);
    EXPECT_EQ(ReadIndex(), index);

    for (const int documents : {40000, 300, -1}) {
      if (documents < 0) ASSERT_TRUE(QFile::remove(indexPath));
      else Write("index.json", indexOf(documents));
      const QByteArray written = ReadIndex();
      const THandle o = Hnd("rag#@$", {S(Base)});
      EXPECT_FALSE(ResolveHandle<TRAGEngine>(o, kRagEngineKind)->IndexLoaded()) << documents;
      EXPECT_EQ(Num("rag_count@#", {H(o)}), 0) << documents;
      EXPECT_EQ(ReadIndex(), written) << documents;
    }
    EXPECT_FALSE(QFile::exists(indexPath));
  }
  TMachineRun run(halt, 0);
  EXPECT_EQ(Num("rag_count@#", {H(Hnd("rag#@$", {S(Base)}))}), 200);
  Hnd("rag_rebuild#@#", {H(h)});
  EXPECT_EQ(Num("rag_count@#", {H(h)}), 200);
  EXPECT_TRUE(Str("rag_analyze$@#$", {H(h), S("alpha")}).contains("\"keywords\":[\"alpha\"]"));
  EXPECT_FALSE(Str("rag_retrieve$@#$", {H(h), S("alpha")}).isEmpty());
}
