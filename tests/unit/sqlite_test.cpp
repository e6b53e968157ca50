// SQLite built-ins on temporary database files (checked afterwards with the
// sqlite3 command-line tool) and memory databases: connections,
// transactions, statements, columns, backups and every error path.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "builtin_caller.h"
#include "core/engine.h"
#include "core/interrupt.h"
#include "core/registry.h"
#include "lib/data/sqlitedb.h"
#include "lib/data/sqlitelib.h"
#include "lib/registration.h"
#include "tests/unit/test_files.h"

namespace {

// Output of the sqlite3 tool for one SQL text on a database file.
QString Sqlite3(const QString& db, const QString& sql) {
  // The arguments go to the tool as a list, without a shell, so quotes in the SQL need no
  // escaping. Reading through a separate process shows what is really in the file, not what a
  // connection holds in memory.
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {db, sql});
  // A missing or hanging tool gives a text that no expectation matches, so the calling test fails
  // with a readable reason.
  if (!p.waitForFinished(10000)) return QStringLiteral("<sqlite3 did not finish>");
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The tests call the built-ins by their keys: the name with the mark of its result, then @ and one
// mark per parameter, # for a handle, $ for text, n for a number. sql_getstr$@#n thus takes a
// statement and a column number and gives text.
class SqliteTest : public BuiltinTest {
protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    RegisterSqliteLib(Table, nullptr, nullptr);
    // The error state belongs to no connection and outlives a test, so it is cleared here lest a
    // code left by the test before be read as new.
    ClearSqliteError();
  }
  QString DbPath(const char* name) { return Dir.filePath(QString::fromLatin1(name)); }
  Hd Memory() { return H("sql_open#@"); }
  // A memory database with table t(id INTEGER PRIMARY KEY, name TEXT, score REAL).
  Hd Sample() {
    const Hd c = Memory();
    // SQLite numbers the rows 1 to 3, as no id is given. The 2 goes into a REAL column and the
    // last score is NULL; many expected values below rest on these three rows.
    EXPECT_EQ(N("sql_exec@#$", c,
                "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL);"
                "INSERT INTO t(name, score) VALUES ('a', 1.5), ('b', 2), ('c', NULL)"),
              1);
    return c;
  }
  double Error() { return N("sql_error@"); }
  QString Message() { return S("sql_errormsg$@"); }
  // Removes the folder with its databases when the test ends.
  QTemporaryDir Dir;
};

// Takes one connection through its life: a new file, work, closing, and refusals afterwards. Then
// come the ways in which opening fails, none of which may leave a handle behind.
TEST_F(SqliteTest, OpenCloseAndTheFileOnDisk) {
  const QString path = DbPath("new.db");
  const Hd c = H("sql_open#@$", path);
  ASSERT_NE(c.p, 0u);
  EXPECT_EQ(N("sql_isopen@#", c), 1);
  EXPECT_EQ(S("sql_path$@#", c), path);
  EXPECT_EQ(N("sql_exec@#$", c, "CREATE TABLE k(v TEXT); INSERT INTO k VALUES ('it''s')"), 1);
  EXPECT_EQ(N("sql_tableexists@#$", c, "k"), 1);
  EXPECT_EQ(N("sql_tableexists@#$", c, "K"), 0);  // SQLite's own exact comparison
  EXPECT_EQ(N("sql_close@#", c), 1);
  // The doubled quote in the INSERT is SQL's escape for a single one, so the stored text is it's.
  EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT v FROM k")), QStringLiteral("it's"));

  // A closed connection stays registered and refuses work.
  EXPECT_EQ(N("sql_isopen@#", c), 0);
  EXPECT_EQ(S("sql_path$@#", c), QString());
  EXPECT_EQ(N("sql_exec@#$", c, "SELECT 1"), 0);
  EXPECT_EQ(Error(), 1);
  EXPECT_EQ(Message(), QStringLiteral("Database not open"));
  EXPECT_EQ(H("sql_prepare#@#$", c, "SELECT 1").p, 0u);
  EXPECT_EQ(N("sql_begin@#", c), 0);
  EXPECT_EQ(N("sql_tableexists@#$", c, "k"), 0);
  EXPECT_EQ(N("sql_lastid@#", c), 0);
  // The closed connection still counts as one registered object, and the refused prepare has added
  // none.
  EXPECT_EQ(FGc->CountByTag(kSqliteTag), 1);

  // A folder that does not exist, and a file that is not a database.
  EXPECT_EQ(H("sql_open#@$", DbPath("no/such/dir/x.db")).p, 0u);
  EXPECT_EQ(Error(), 12);
  EXPECT_FALSE(Message().isEmpty());
  QFile junk(DbPath("junk.db"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  // SQLite itself opens a file without reading it and finds out at the first access. That the
  // built-in refuses already here means that opening includes a first read.
  EXPECT_EQ(H("sql_open#@$", junk.fileName()).p, 0u);
  EXPECT_EQ(Error(), 12);
  // Still only the closed connection: the two failed openings have registered nothing.
  EXPECT_EQ(FGc->CountByTag(kSqliteTag), 1);

  // Backslashes separate folders too; a success clears the error state.
  const Hd d = H("sql_open#@$", QString(Dir.path() + QStringLiteral("\\win.db")));
  ASSERT_NE(d.p, 0u);
  // The code 12 of the failed openings is gone, so a program can test the error after a success as
  // well.
  EXPECT_EQ(Error(), 0);
  EXPECT_TRUE(QFile::exists(DbPath("win.db")));
  const Hd m = Memory();
  EXPECT_EQ(S("sql_path$@#", m), QStringLiteral(":memory:"));
}

// Three values are written, one per transaction. The first is committed, the second rolled back
// and the third left open at the close, so the file must hold only 1.
TEST_F(SqliteTest, TransactionsCommitRollBackAndCloseRollsBack) {
  const QString path = DbPath("tx.db");
  const Hd c = H("sql_open#@$", path);
  N("sql_exec@#$", c, "CREATE TABLE t(v INTEGER)");
  EXPECT_EQ(N("sql_commit@#", c), 0);
  EXPECT_EQ(Error(), 11);
  EXPECT_EQ(Message(), QStringLiteral("Not in transaction"));
  EXPECT_EQ(N("sql_begin@#", c), 1);
  EXPECT_EQ(N("sql_intrans@#", c), 1);
  // Transactions do not nest. The refused second begin leaves the first one open, and the commit
  // below still succeeds.
  EXPECT_EQ(N("sql_begin@#", c), 0);
  EXPECT_EQ(Message(), QStringLiteral("Already in transaction"));
  N("sql_exec@#$", c, "INSERT INTO t VALUES (1)");
  EXPECT_EQ(N("sql_commit@#", c), 1);
  EXPECT_EQ(N("sql_intrans@#", c), 0);
  N("sql_begin@#", c);
  N("sql_exec@#$", c, "INSERT INTO t VALUES (2)");
  EXPECT_EQ(N("sql_rollback@#", c), 1);
  EXPECT_EQ(N("sql_rollback@#", c), 0);
  N("sql_begin@#", c);
  N("sql_exec@#$", c, "INSERT INTO t VALUES (3)");
  N("sql_close@#", c);  // rolls the open transaction back
  // Closing with a transaction open is no error.
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(N("sql_intrans@#", c), 0);
  EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT group_concat(v) FROM t")), QStringLiteral("1"));
}

// Sample inserts three rows in one statement: last id 3, changes 3. The update with id < 3 touches
// two rows, so changes becomes 2, the last statement alone, and the total 3 + 2 = 5.
TEST_F(SqliteTest, CountsIdsAndErrorReset) {
  const Hd c = Sample();
  EXPECT_EQ(N("sql_lastid@#", c), 3);
  EXPECT_EQ(N("sql_changes@#", c), 3);
  N("sql_exec@#$", c, "UPDATE t SET score = 0 WHERE id < 3");
  EXPECT_EQ(N("sql_changes@#", c), 2);
  EXPECT_EQ(N("sql_totalchanges@#", c), 5);
  EXPECT_EQ(N("sql_exec@#$", c, "INSERT INTO nowhere VALUES (1)"), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(Message().contains(QLatin1String("nowhere")));
  N("sql_lastid@#", c);
  EXPECT_EQ(Error(), 4);  // readers leave the error state alone
  // A statement that succeeds clears the code 4 left by the failed insert.
  EXPECT_EQ(N("sql_exec@#$", c, "DELETE FROM t WHERE id = 3"), 1);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(N("sql_clearerror@"), 0);
}

// sql_step gives 1 for a row, 0 for no row and -1 for an error. What it does depends on whether
// the statement text begins as a SELECT or is taken as a command.
TEST_F(SqliteTest, RowStatementsStepThroughTheirRows) {
  const Hd c = Sample();
  // Leading blanks and lower case must not hide the SELECT.
  const Hd s = H("sql_query#@#$", c, "  select name from t order by id");
  // Before its first step a statement has no current row, and this too counts as the end. A loop
  // has to step first and test afterwards.
  EXPECT_EQ(N("sql_eof@#", s), 1);
  std::vector<double> steps;
  for (int i = 0; i < 5; ++i) steps.push_back(N("sql_step@#", s));
  // Three rows, then 0 as often as it is asked: stepping past the end does not start over.
  EXPECT_EQ(steps, (std::vector<double>{1, 1, 1, 0, 0}));
  EXPECT_EQ(N("sql_eof@#", s), 1);
  EXPECT_EQ(N("sql_colcount@#", s), 1);
  N("sql_reset#@#", s);
  // A reset drops the columns along with the current row; they come back with the next step.
  EXPECT_EQ(N("sql_colcount@#", s), 0);
  EXPECT_EQ(N("sql_step@#", s), 1);
  EXPECT_EQ(S("sql_getstr$@#n", s, 0), QStringLiteral("a"));

  // A command runs once per reset.
  const Hd ins = H("sql_prepare#@#$", c, "INSERT INTO t(name) VALUES ('x')");
  EXPECT_EQ(N("sql_step@#", ins), 0);
  EXPECT_EQ(N("sql_step@#", ins), 0);
  // Three rows from Sample plus one: the second step did not insert again. After the reset the
  // total goes to 5.
  EXPECT_EQ(N("sql_totalchanges@#", c), 4);
  N("sql_reset#@#", ins);
  EXPECT_EQ(N("sql_step@#", ins), 0);
  EXPECT_EQ(N("sql_totalchanges@#", c), 5);

  // WITH ... SELECT counts as a command: run, never opened.
  const Hd with = H("sql_query#@#$", c, "WITH x AS (SELECT 1 AS v) SELECT v FROM x");
  EXPECT_EQ(N("sql_step@#", with), 0);
  EXPECT_EQ(N("sql_colcount@#", with), 0);
  EXPECT_EQ(N("sql_eof@#", with), 1);

  // SQL errors show when the statement first runs.
  const Hd bad = H("sql_prepare#@#$", c, "SELECT nope FROM t");
  ASSERT_NE(bad.p, 0u);
  EXPECT_EQ(Error(), 0);
  // Preparing has succeeded with code 0, so a program has to check the first step as well: -1 is
  // the error, 0 would only mean no row.
  EXPECT_EQ(N("sql_step@#", bad), -1);
  EXPECT_EQ(Error(), 8);
  EXPECT_TRUE(Message().contains(QLatin1String("nope")));
  const Hd dup = H("sql_prepare#@#$", c, "INSERT INTO t(id) VALUES (1)");
  // Row 1 exists already, so this is a failure of the data, not of the SQL text, yet it gives the
  // same code 8.
  EXPECT_EQ(N("sql_step@#", dup), -1);
  EXPECT_EQ(Error(), 8);
  EXPECT_TRUE(Message().contains(QLatin1String("UNIQUE")));
}

TEST_F(SqliteTest, ParametersBindByIndexAndTakeEffectAfterReset) {
  const Hd c = Sample();
  // Parameters are numbered from 0 in the order in which they first appear, ignoring case: :min is
  // 0, :skip is 1, and :MIN is 0 again.
  const Hd s = H("sql_prepare#@#$", c, "SELECT name FROM t WHERE score > :min AND name <> :skip OR name = :MIN");
  // The binding fails but still returns the statement, so calls can be chained; the failure shows
  // only in the error state.
  EXPECT_EQ(Call("sql_bindnum#@#nn", s, 5, 1).p, s.p);
  EXPECT_EQ(Error(), 7);
  EXPECT_EQ(Message(), QStringLiteral("Parameter index 5 out of bounds"));
  N("sql_bindnum#@#nn", s, -1, 1);
  EXPECT_EQ(Message(), QStringLiteral("Parameter index -1 out of bounds"));
  // The fraction of an index is cut off, not rounded: 1.9 is index 1.
  N("sql_bindstr#@#n$", s, 1.9, "a");  // index 1: :skip
  N("sql_bindnum#@#nn", s, 0, 1.0);    // :min and :MIN are one parameter
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(N("sql_step@#", s), 1);
  // With :min 1 and :skip 'a', row a (1.5) is excluded by name, b (2) passes, and c fails because
  // a comparison with NULL is not true.
  EXPECT_EQ(S("sql_getstr$@#n", s, 0), QStringLiteral("b"));
  EXPECT_EQ(N("sql_step@#", s), 0);
  N("sql_bindstr#@#n$", s, 1, "b");  // no effect until reset
  N("sql_reset#@#", s);
  EXPECT_EQ(N("sql_step@#", s), 1);
  // The new :skip 'b' now lets a through and excludes b. Had it taken effect without the reset,
  // the step before could not be told apart from a plain end of rows.
  EXPECT_EQ(S("sql_getstr$@#n", s, 0), QStringLiteral("a"));
  N("sql_clearbind#@#", s);
  N("sql_reset#@#", s);
  // Cleared parameters are NULL, no comparison with NULL is true, and so no row is left.
  EXPECT_EQ(N("sql_step@#", s), 0);

  // Text is bound as text, numbers as floats, NULL as NULL.
  const Hd ins = H("sql_prepare#@#$", c, "INSERT INTO t(name, score) VALUES (?, ?)");
  N("sql_bindstr#@#n$", ins, 0, "\u00e9t\u00e9");
  N("sql_bindnull#@#n", ins, 1);
  N("sql_step@#", ins);
  const Hd q = H("sql_query#@#$", c, "SELECT typeof(name), typeof(score) FROM t ORDER BY id DESC LIMIT 1");
  N("sql_step@#", q);
  EXPECT_EQ(S("sql_getstr$@#n", q, 0) + S("sql_getstr$@#n", q, 1), QStringLiteral("textnull"));

  // A binding on a statement with an SQL error reports the error.
  const Hd bad = H("sql_prepare#@#$", c, "SELEC :x");
  // The SQL is read when the first parameter is bound, so the syntax error shows here with the
  // binding's code 7, before any step.
  N("sql_bindstr#@#n$", bad, 0, "v");
  EXPECT_EQ(Error(), 7);
  EXPECT_TRUE(Message().contains(QLatin1String("syntax error")));
}

TEST_F(SqliteTest, ColumnsByIndexAndName) {
  const Hd c = Sample();
  // The declared types matter, since the type codes further down follow the declaration and not
  // only the stored value: f holds the number 1 but is declared BOOLEAN.
  N("sql_exec@#$", c, "CREATE TABLE b(x BLOB, f BOOLEAN, d DATETIME, n NUMERIC)");
  N("sql_exec@#$", c, "INSERT INTO b VALUES (x'00ff', 1, '2024-01-02', 2.5)");
  const Hd s = H("sql_query#@#$", c, "SELECT id, name, score, score * 2 AS twice FROM t ORDER BY id");
  // Before the first step the statement has no columns, so even index 0 is out of bounds. Asking
  // for a name sets an error; the type, index and NULL queries below give their neutral values
  // without one.
  EXPECT_EQ(S("sql_colname$@#n", s, 0), QString());
  EXPECT_EQ(Error(), 9);
  EXPECT_EQ(Message(), QStringLiteral("Column index 0 out of bounds"));
  ClearSqliteError();
  EXPECT_EQ(N("sql_coltype@#n", s, 0), 0);
  EXPECT_EQ(N("sql_colindex@#$", s, "id"), -1);
  EXPECT_EQ(N("sql_isnull@#n", s, 0), 1);
  EXPECT_EQ(Error(), 0);

  N("sql_step@#", s);
  EXPECT_EQ(N("sql_colcount@#", s), 4);
  EXPECT_EQ(S("sql_colname$@#n", s, 3), QStringLiteral("twice"));
  // Column names are compared without regard to case.
  EXPECT_EQ(N("sql_colindex@#$", s, "NAME"), 1);
  // Each entry gives column, type code, text and number. Text that is no number reads as 0, and
  // 1.5 * 2 is a REAL shown as "3" without a decimal part.
  const struct { int col; double type; const char* text; double num; } row1[] = {
      {0, 1, "1", 1}, {1, 3, "a", 0}, {2, 2, "1.5", 1.5}, {3, 2, "3", 3}};
  for (const auto& k : row1) {
    EXPECT_EQ(N("sql_coltype@#n", s, k.col), k.type) << k.col;
    EXPECT_EQ(S("sql_getstr$@#n", s, k.col), QString::fromLatin1(k.text)) << k.col;
    EXPECT_EQ(N("sql_getnum@#n", s, k.col), k.num) << k.col;
  }
  EXPECT_EQ(S("sql_gets$@#$", s, "Name"), QStringLiteral("a"));
  EXPECT_EQ(N("sql_getn@#$", s, "score"), 1.5);
  EXPECT_EQ(N("sql_getn@#$", s, "missing"), 0);
  EXPECT_EQ(Error(), 10);
  EXPECT_EQ(Message(), QStringLiteral("Column \"missing\" not found"));
  EXPECT_EQ(S("sql_gets$@#$", s, "missing"), QString());
  EXPECT_EQ(N("sql_isn@#$", s, "missing"), 1);
  // Once there is a current row, a type query out of range sets error 9, unlike the same call
  // before the first step.
  EXPECT_EQ(N("sql_coltype@#n", s, 4), 0);
  EXPECT_EQ(Error(), 9);
  // A column that does not exist counts as NULL and, in the next line, as no blob.
  EXPECT_EQ(N("sql_isnull@#n", s, -1), 1);
  EXPECT_EQ(N("sql_isblob@#n", s, 9), 0);

  N("sql_step@#", s);
  N("sql_step@#", s);  // third row: score NULL
  EXPECT_EQ(N("sql_isnull@#n", s, 2), 1);
  EXPECT_EQ(N("sql_isn@#$", s, "score"), 1);
  // For a NULL value the code is 0, whatever the column was declared as.
  EXPECT_EQ(N("sql_coltype@#n", s, 2), 0);
  EXPECT_EQ(S("sql_getstr$@#n", s, 2), QString());
  EXPECT_EQ(N("sql_step@#", s), 0);
  EXPECT_EQ(S("sql_getstr$@#n", s, 1), QStringLiteral("c"));  // the last row stays current

  // The columns are fetched in the order x, f, d, n, so the indexes below follow this list.
  const Hd b = H("sql_query#@#$", c, "SELECT x, f, d, n FROM b");
  N("sql_step@#", b);
  EXPECT_EQ(N("sql_isblob@#n", b, 0), 1);
  EXPECT_EQ(N("sql_coltype@#n", b, 0), 4);
  EXPECT_EQ(N("sql_coltype@#n", b, 1), 3);  // booleans count as text
  EXPECT_EQ(N("sql_coltype@#n", b, 2), 3);
  EXPECT_EQ(N("sql_coltype@#n", b, 3), 2);
  EXPECT_EQ(N("sql_getnum@#n", b, 2), 0);  // not a number

  // Fractions are cut off here too, so 2.7 is REAL; codes outside 0 to 4 are UNKNOWN.
  const struct { double code; const char* name; } names[] = {
      {0, "NULL"}, {1, "INTEGER"}, {2.7, "REAL"}, {3, "TEXT"}, {4, "BLOB"}, {5, "UNKNOWN"}, {-1, "UNKNOWN"}};
  for (const auto& k : names) EXPECT_EQ(S("sql_coltypename$@n", k.code), QString::fromLatin1(k.name));
}

// Three kinds of bad handle: null, a live object of the wrong kind, and one already freed. Each
// call must report its own name and return the value that means failure for it.
TEST_F(SqliteTest, BadHandlesAndFreedStatements) {
  EXPECT_EQ(N("sql_close@#", Hd{0}), 0);
  EXPECT_EQ(Error(), 2);
  EXPECT_EQ(Message(), QStringLiteral("sql_close: Null connection pointer"));
  const Hd c = Sample();
  const Hd s = H("sql_query#@#$", c, "SELECT * FROM t");
  EXPECT_EQ(N("sql_exec@#$", s, "SELECT 1"), 0);
  EXPECT_EQ(Message(), QStringLiteral("sql_exec: Invalid connection object"));
  EXPECT_EQ(N("sql_step@#", c), -1);
  EXPECT_EQ(Error(), 3);
  EXPECT_EQ(Message(), QStringLiteral("sql_step: Invalid statement object"));
  // A failing sql_eof says 1, so a loop that runs until the end stops instead of spinning on a bad
  // handle.
  EXPECT_EQ(N("sql_eof@#", Hd{0}), 1);
  EXPECT_EQ(Message(), QStringLiteral("sql_eof: Null statement pointer"));
  const struct { const char* key; double fail; } neutral[] = {
      {"sql_colcount@#", 0}, {"sql_finalize@#", 0}, {"sql_eof@#", 1}, {"sql_step@#", -1}};
  // Must come before the loop, which relies on s being a freed statement; there a second finalize
  // gives 0.
  EXPECT_EQ(N("sql_finalize@#", s), 1);
  for (const auto& k : neutral) {
    // Cleared in every round, so that the code 3 can only come from the call being checked.
    ClearSqliteError();
    EXPECT_EQ(N(k.key, s), k.fail) << k.key;
    EXPECT_EQ(Error(), 3) << k.key;
  }
  // A reset hands back the handle it was given, even a dead one.
  EXPECT_EQ(Call("sql_reset#@#", s).p, s.p);
  EXPECT_EQ(N("sql_getn@#$", s, "id"), 0);
  EXPECT_EQ(Message(), QStringLiteral("sql_getn$: Invalid statement object"));

  // Freeing a connection frees its statements.
  const Hd s2 = H("sql_query#@#$", c, "SELECT * FROM t");
  // Frees both the connection and the statement. The error code then tells which kind was
  // expected: 3 for a statement, 2 for a connection.
  FGc->CollectAll();
  EXPECT_EQ(N("sql_step@#", s2), -1);
  EXPECT_EQ(Error(), 3);
  EXPECT_EQ(N("sql_isopen@#", c), 0);
  EXPECT_EQ(Error(), 2);

  // 3.9 is cut to 3, and 15 is the last known code; 16 and negative numbers share one text.
  const struct { double code; const char* text; } texts[] = {
      {0, "No error"}, {3.9, "Invalid statement"}, {14, "Table operation error"}, {15, "Database backup failed"},
      {16, "Unknown error"}, {-1, "Unknown error"}};
  for (const auto& k : texts) EXPECT_EQ(S("sql_strerror$@n", k.code), QString::fromLatin1(k.text));
  // Quoting doubles the inner quote and adds the outer ones, ready for use as an SQL literal;
  // escaping only doubles, so the caller adds the outer pair.
  EXPECT_EQ(S("sql_quote$@$", "it's"), QStringLiteral("'it''s'"));
  EXPECT_EQ(S("sql_escape$@$", "it's"), QStringLiteral("it''s"));
  EXPECT_EQ(S("sql_escape$@$", "plain"), QStringLiteral("plain"));
  EXPECT_EQ(S("sql_version$@"), QStringLiteral("3.x (FireDAC)"));
  // The number of built-ins the library registers. Adding or removing one means changing this line
  // as well.
  EXPECT_EQ(Table.Count(), 55);
}

// Covers both ways of copying, for a new destination and over an existing file, and the
// destinations that must be refused without harm to the source.
TEST_F(SqliteTest, BackupsAreWholeDatabases) {
  const QString path = DbPath("src.db");
  const Hd c = H("sql_open#@$", path);
  N("sql_exec@#$", c, "CREATE TABLE t(v); INSERT INTO t VALUES ('one'), ('two')");
  const QString copy = DbPath("copy.db");
  EXPECT_EQ(N("sql_backup@#$", c, copy), 1);
  EXPECT_EQ(Sqlite3(copy, QStringLiteral("SELECT group_concat(v) FROM t")), QStringLiteral("one,two"));
  // Over an existing copy, and inside a transaction, a file database is
  // copied through the backup interface.
  N("sql_exec@#$", c, "INSERT INTO t VALUES ('three')");
  // VACUUM cannot run inside a transaction, so the open transaction alone would already call for
  // the other way of copying.
  N("sql_begin@#", c);
  EXPECT_EQ(N("sql_backup@#$", c, copy), 1);
  EXPECT_EQ(Error(), 0);
  N("sql_rollback@#", c);
  // The copy of two rows was replaced as a whole: the third row is there and the integrity check
  // below finds no mixture of old and new pages.
  EXPECT_EQ(Sqlite3(copy, QStringLiteral("SELECT group_concat(v) FROM t")), QStringLiteral("one,two,three"));
  EXPECT_EQ(Sqlite3(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
  EXPECT_EQ(N("sql_vacuum@#", c), 1);
  // Not onto the database's own file, by any name: the connection would go
  // on writing into the file replaced.
  EXPECT_EQ(N("sql_backup@#$", c, path), 0);
  EXPECT_EQ(Error(), 15);
  const QString link = DbPath("link.db");
  // A symbolic link has another path but the same file behind it, so comparing the names would not
  // be enough to refuse it.
  ASSERT_TRUE(QFile::link(path, link));
  EXPECT_EQ(N("sql_backup@#$", c, link), 0);
  N("sql_exec@#$", c, "INSERT INTO t VALUES ('four')");
  // Three rows and the one added after the refused backups. Counted by another process, they show
  // that the connection still writes into the file that bears this name.
  EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("4"));

  // A memory database whose vacuum into the destination fails is not copied.
  const Hd m = Memory();
  N("sql_exec@#$", m, "CREATE TABLE t(v)");
  const QString lost = DbPath("missing/dir/m.db");
  EXPECT_EQ(N("sql_backup@#$", m, lost), 0);
  EXPECT_EQ(Error(), 15);
  EXPECT_FALSE(QFile::exists(lost));
  // VACUUM INTO does not write over a database that is already there, and a memory database has no
  // second way, so the same destination that worked for the file fails here.
  EXPECT_EQ(N("sql_backup@#$", m, copy), 0);  // the destination exists
  EXPECT_EQ(Error(), 15);
  const QString mcopy = DbPath("m.db");
  EXPECT_EQ(N("sql_backup@#$", m, mcopy), 1);
  EXPECT_EQ(Sqlite3(mcopy, QStringLiteral(".tables")), QStringLiteral("t"));
  N("sql_close@#", m);
  EXPECT_EQ(N("sql_backup@#$", m, mcopy), 0);
  // A closed connection gives code 1, not the backup's own 15.
  EXPECT_EQ(Error(), 1);
}

}  // namespace

namespace {

TJsonValue* Json(Hd h) { return ResolveJson(h.p); }
// A null handle becomes "nil", so a missing result can be told from the empty object {} and the
// empty array [].
QString JsonOf(Hd h) { return h.p ? JsonText(Json(h)) : QStringLiteral("nil"); }

// A registered JSON object parsed from text.
Hd JsonObject(const char* text) {
  // Registered with the tag of the JSON library. The text need not be an object: a test below
  // passes an array to see it refused.
  return Hd{AdoptJsonRoot(ParseJson(QString::fromUtf8(text)), kJsonTag)};
}

TEST_F(SqliteTest, RowsAsJson) {
  const Hd c = Memory();
  N("sql_exec@#$", c, "CREATE TABLE v(i INTEGER, f REAL, n TEXT, b BOOLEAN, x BLOB)");
  // The second row covers negative numbers, a quote that JSON has to escape, and false. The 'raw'
  // stays text although its column is declared BLOB.
  N("sql_exec@#$", c, "INSERT INTO v VALUES (2, 2, NULL, 1, 'raw'), (-7, 0.25, 'q\"', 0, NULL)");
  const Hd s = H("sql_query#@#$", c, "SELECT * FROM v");
  EXPECT_EQ(JsonOf(H("sql_row#@#", s)), QStringLiteral("{}"));  // no current row yet
  N("sql_step@#", s);
  // The JSON form follows the declared type: 2 in the REAL column is written 2.0, and 1 in the
  // BOOLEAN column becomes true.
  EXPECT_EQ(JsonOf(H("sql_row#@#", s)), QStringLiteral("{\"i\":2,\"f\":2.0,\"n\":null,\"b\":true,\"x\":\"raw\"}"));
  N("sql_step@#", s);
  // The statement stands on its second and last row, so a fetch that went on from there would miss
  // rows; both are expected.
  const Hd all = H("sql_fetchall#@#", s);  // from the first row again
  EXPECT_EQ(JsonOf(all), QStringLiteral("[{\"i\":2,\"f\":2.0,\"n\":null,\"b\":true,\"x\":\"raw\"},"
                                        "{\"i\":-7,\"f\":0.25,\"n\":\"q\\\"\",\"b\":false,\"x\":null}]"));
  EXPECT_EQ(N("sql_eof@#", s), 1);
  // Results made by this library carry its own tag, not the one JsonObject uses.
  EXPECT_EQ(FGc->GetTag(Json(all)), kSqliteTag);

  // fetchone walks a fresh statement, then gives nil.
  const Hd one = H("sql_query#@#$", c, "SELECT i FROM v ORDER BY i DESC");
  // Without a step before it, fetchone moves to the next row by itself.
  EXPECT_EQ(JsonOf(H("sql_fetchone#@#", one)), QStringLiteral("{\"i\":2}"));
  EXPECT_EQ(JsonOf(H("sql_fetchone#@#", one)), QStringLiteral("{\"i\":-7}"));
  EXPECT_EQ(H("sql_fetchone#@#", one).p, 0u);
  // After a step, fetchone gives the row stepped onto.
  N("sql_reset#@#", one);
  N("sql_step@#", one);
  // The row with 2 again, not -7: the first fetchone after a step must not skip the row already
  // reached, or a loop that mixes the two would lose it.
  EXPECT_EQ(JsonOf(H("sql_fetchone#@#", one)), QStringLiteral("{\"i\":2}"));

  // A command gives an empty array from fetchall, with code 5.
  const Hd cmd = H("sql_prepare#@#$", c, "DELETE FROM v WHERE 0");
  // The condition 0 is never true, so the command deletes nothing even if it runs. The empty array
  // is a valid result, and only code 5 says that there were no rows to give.
  EXPECT_EQ(JsonOf(H("sql_fetchall#@#", cmd)), QStringLiteral("[]"));
  EXPECT_EQ(Error(), 5);
  const Hd with = H("sql_query#@#$", c, "WITH x AS (SELECT 1 AS v) SELECT v FROM x");
  N("sql_step@#", with);
  // A WITH statement is run as a command, so there is no current row even after its step.
  EXPECT_EQ(JsonOf(H("sql_row#@#", with)), QStringLiteral("{}"));
  EXPECT_EQ(H("sql_row#@#", Hd{0}).p, 0u);
  EXPECT_EQ(Error(), 3);
}

TEST_F(SqliteTest, JsonParametersAreBoundNeverPasted) {
  const QString path = DbPath("json.db");
  const Hd c = H("sql_open#@$", path);
  // The first column is named we"ird, with the quote doubled as SQL requires, so column names
  // taken from the JSON members have to be quoted properly too.
  N("sql_exec@#$", c, "CREATE TABLE p(\"we\"\"ird\" TEXT, n REAL, t INTEGER, o TEXT, z TEXT)");
  // The first value would end the string and drop the table if it were pasted into the SQL. The
  // others cover a number, a boolean, a nested object and null.
  const Hd row = JsonObject(R"({"we\"ird": "x'); DROP TABLE p; --", "n": 1.5, "t": true, "o": {"a": [1, 2]}, "z": null})");
  EXPECT_EQ(N("sql_insertjson@#$#", c, "p", row), 1);
  // true is stored as 1 and the nested object as its compact JSON text. quote() turns the NULL
  // into a visible word, which the tool would otherwise print as nothing.
  EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT \"we\"\"ird\", n, t, o, quote(z) FROM p")),
            QStringLiteral("x'); DROP TABLE p; --|1.5|1|{\"a\":[1,2]}|NULL"));

  EXPECT_EQ(N("sql_insertjson@#$#", c, "p", JsonObject("{}")), 0);
  EXPECT_EQ(Message(), QStringLiteral("Empty JSON object"));
  EXPECT_EQ(N("sql_insertjson@#$#", c, "p", Hd{0}), 0);
  EXPECT_EQ(Error(), 13);
  EXPECT_EQ(Message(), QStringLiteral("Null JSON object"));
  // An array is refused with the same message as a null handle: only an object counts.
  EXPECT_EQ(N("sql_updatejson@#$#$", c, "p", JsonObject("[1]"), ""), 0);
  EXPECT_EQ(Message(), QStringLiteral("Null JSON object"));
  EXPECT_EQ(N("sql_insertjson@#$#", c, "nope", JsonObject(R"({"a": 1})")), 0);
  EXPECT_EQ(Error(), 4);

  // The second row, with n 2 and t 0, leaves out three columns, which stay NULL.
  N("sql_insertjson@#$#", c, "p", JsonObject(R"({"n": 2, "t": false})"));
  // With an empty condition every row is updated. The 1 stands for success, not for a number of
  // rows, as two rows are changed.
  EXPECT_EQ(N("sql_updatejson@#$#$", c, "p", JsonObject(R"({"z": "all"})"), ""), 1);
  // The limit 1.6 lies between the two values 1.5 and 2, so only the second row changes and the
  // result is "all,two".
  EXPECT_EQ(N("sql_updatejson@#$#$", c, "p", JsonObject(R"({"z": "two"})"), "n > 1.6"), 1);
  EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT group_concat(z, ',') FROM p")), QStringLiteral("all,two"));

  // Named parameters from an object, case ignored; extra members skipped.
  EXPECT_EQ(N("sql_exec@#$#", c, "DELETE FROM p WHERE n = :N", JsonObject(R"({"n": 2, "extra": 1})")), 1);
  // Succeeds but deletes nothing, since z = NULL is true for no row. The one row counted below was
  // left by the deletion of n = 2 before it.
  EXPECT_EQ(N("sql_exec@#$#", c, "DELETE FROM p WHERE z = :z", Hd{0}), 1);  // z unbound: NULL
  EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT count(*) FROM p")), QStringLiteral("1"));
  EXPECT_EQ(N("sql_exec@#$#", c, "DELETE FROM nope WHERE a = :a", JsonObject("{}")), 0);
  EXPECT_EQ(Error(), 4);

  const Hd q = H("sql_query#@#$#", c, "SELECT n FROM p WHERE t = :t", JsonObject(R"({"T": true})"));
  // true is bound as the number 1 and so finds the row stored from a true; the member T fits :t
  // regardless of case.
  EXPECT_EQ(N("sql_step@#", q), 1);
  EXPECT_EQ(N("sql_getnum@#n", q, 0), 1.5);
  const Hd b = H("sql_prepare#@#$", c, "SELECT count(*) FROM p WHERE n < :max");
  EXPECT_EQ(Call("sql_bindjson#@##", b, JsonObject(R"({"max": 100})")).p, b.p);
  N("sql_step@#", b);
  // One row is left, and its 1.5 is below the bound 100.
  EXPECT_EQ(N("sql_getnum@#n", b, 0), 1);
}

// The tables come sorted by name, not in the order of creation: zeta was made first.
TEST_F(SqliteTest, TablesAndColumnsAsJson) {
  const Hd c = Memory();
  N("sql_exec@#$", c, "CREATE TABLE zeta(a); CREATE TABLE alpha(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                      "kind TEXT DEFAULT 'x''y')");
  EXPECT_EQ(JsonOf(H("sql_tables#@#", c)), QStringLiteral("[\"alpha\",\"zeta\"]"));
  // The default is given as SQL source text, so the doubled and the outer quotes stay, and a
  // missing default is null.
  EXPECT_EQ(JsonOf(H("sql_columns#@#$", c, "alpha")),
            QStringLiteral("[{\"cid\":0,\"name\":\"id\",\"type\":\"INTEGER\",\"notnull\":0,\"pk\":1,\"default\":null},"
                           "{\"cid\":1,\"name\":\"name\",\"type\":\"TEXT\",\"notnull\":1,\"pk\":0,\"default\":null},"
                           "{\"cid\":2,\"name\":\"kind\",\"type\":\"TEXT\",\"notnull\":0,\"pk\":0,"
                           "\"default\":\"'x''y'\"}]"));
  // The quote in the name must not break the query behind this; an unknown table simply has no
  // columns.
  EXPECT_EQ(JsonOf(H("sql_columns#@#$", c, "it's missing")), QStringLiteral("[]"));
  N("sql_close@#", c);
  // A closed connection gives an empty array, but a null handle gives no array and code 2.
  EXPECT_EQ(JsonOf(H("sql_tables#@#", c)), QStringLiteral("[]"));
  EXPECT_EQ(H("sql_tables#@#", Hd{0}).p, 0u);
  EXPECT_EQ(Error(), 2);
}

// A backup of a large database cut short by a stop leaves neither the
// destination's old file changed nor any part of the copy; after the run the
// same backup works.
TEST_F(SqliteTest, ABackupCutShortByAStopLeavesNoPartOfTheCopy) {
  const QString path = DbPath("big.db");
  const Hd c = H("sql_open#@$", path);
  // 20,000 rows of 300 random bytes are about 6 MB, too many pages for one slice of the copy, so
  // the stop finds it unfinished.
  ASSERT_EQ(N("sql_exec@#$", c,
              "CREATE TABLE t(v); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
              "WHERE i < 20000) INSERT INTO t SELECT randomblob(300) FROM n"),
            1);
  const QString copy = DbPath("copy.db"), old = DbPath("old.db");
  WriteBytes(old, "old file");
  std::atomic<std::uint8_t> halt{0};
  {
    // Marks a run as in progress for this block, which a stop needs to take effect. At the closing
    // brace the run is over and the last backup can work.
    TMachineRun run(halt, 0);
    // Asked for before the backups begin, so the outcome does not depend on timing.
    RequestStop();
    EXPECT_EQ(N("sql_backup@#$", c, copy), 0);  // through VACUUM INTO
    EXPECT_EQ(Error(), 15);
    EXPECT_EQ(Message(), QStringLiteral("interrupted"));
    // The backup interface, over an existing file: it stops after its first
    // slice of pages.
    TSqliteDatabase db;
    QString error;
    ASSERT_TRUE(db.Open(path, error));
    EXPECT_FALSE(db.BackupTo(old, true, error));
    EXPECT_EQ(error, QStringLiteral("interrupted"));
  }
  // The listing includes hidden files, so a partial copy under a temporary name would show up as
  // well.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("big.db"), QStringLiteral("old.db")}));
  EXPECT_EQ(ReadBytes(old), "old file");
  EXPECT_EQ(N("sql_backup@#$", c, copy), 1);
  EXPECT_EQ(Sqlite3(copy, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("20000"));
}

// Runs a program, and a last line that prints "after", through a fresh
// engine with every library, with a stop asked for 300 ms in: the run must
// end stopped before that line.
void RunStoppedBeforeItsLastLine(const QString& program) {
  // An engine of its own keeps the stop away from the other tests' state. Both checks at the end
  // are needed: the run must report that it was stopped, and the last line must not have been
  // printed.
  TBasicEngine engine;
  TLineList out;
  RegisterAllLibraries(engine.Functions(), &engine, &out);
  // Must stay ahead of the thread: a failed assertion returns from this function, and destroying a
  // thread not yet joined would end the whole process.
  ASSERT_EQ(engine.Compile(program + QStringLiteral("PRINTLN \"after\"\n")), 0)
      << engine.ErrorMessage().toStdString();
  // The stop has to come from another thread, since ExecuteProgram keeps this one busy until the
  // run is over. It must also find the run already going, hence the delay.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RequestStop();
  });
  engine.ExecuteProgram(&out);
  stopper.join();
  EXPECT_TRUE(engine.Stopped());
  EXPECT_FALSE(out.Lines().contains(QStringLiteral("after")));
}

}  // namespace

TEST(SqliteBusy, LockWaitsEndAtTheTimeOutOrAtAStop) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("busy.db"));
  // Two separate connections to one file, as a lock never makes a connection wait for itself.
  TSqliteDatabase holder, waiter;
  QString error;
  ASSERT_TRUE(holder.Open(path, error)) << error.toStdString();
  ASSERT_TRUE(holder.Exec(QStringLiteral("CREATE TABLE t(x)"), error));
  ASSERT_TRUE(waiter.Open(path, error)) << error.toStdString();
  // Never committed, so the exclusive lock is held to the end of the test and blocks both the
  // second connection and the program run below.
  ASSERT_TRUE(holder.Exec(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)"), error));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(waiter.Exec(QStringLiteral("INSERT INTO t VALUES (2)"), error));
  // The lower bound shows that the call really waited, with 100 ms allowed for clock differences;
  // the upper one leaves a slow machine 5 seconds.
  EXPECT_GE(clock.elapsed(), TSqliteDatabase::kBusyTimeoutMs - 100);
  EXPECT_LT(clock.elapsed(), TSqliteDatabase::kBusyTimeoutMs + 5000);
  EXPECT_EQ(error, QStringLiteral("database is locked"));

  // Inside a run the stop key ends the wait, and the run.
  clock.restart();
  RunStoppedBeforeItsLastLine(QStringLiteral("c# = sql_open#(\"%1\")\nPRINTLN sql_exec(c#, \"INSERT INTO t VALUES (3)\")\n")
                                  .arg(path));
  // The stop comes after 300 ms, so ending a second or more before the time-out shows that the
  // stop ended the wait and not the time-out.
  EXPECT_LT(clock.elapsed(), TSqliteDatabase::kBusyTimeoutMs - 1000);
  // The program leaves an error behind in the shared state, which the next test should not find.
  ClearSqliteError();
}

// A statement that would never end (a recursive query without its bound)
// ends at a stop with SQLite's "interrupted", inside a transaction too; the
// run stops there, and the database stays whole.
TEST(SqliteStop, ARunawayStatementEndsAtAStop) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("runaway.db"));
  // A registry of its own lets the test choose when the program's connection is freed. The outer
  // one is put back before the file is examined.
  TGarbageCollector registry;
  TGarbageCollector* const outer = GarbageCollector;
  GarbageCollector = &registry;
  RunStoppedBeforeItsLastLine(
      QStringLiteral("c# = sql_open#(\"%1\")\n"
                     "x = sql_exec(c#, \"CREATE TABLE t(x); INSERT INTO t VALUES (1)\")\n"
                     "x = sql_begin(c#)\n"
                     "x = sql_exec(c#, \"INSERT INTO t VALUES (2)\")\n"
                     "q# = sql_query#(c#, \"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
                     "SELECT count(*) FROM c\")\n"
                     "a# = sql_fetchall#(q#)\n")
          .arg(path));
  // Code 5 comes from sql_fetchall, the call that was running the endless query when the stop
  // arrived.
  EXPECT_EQ(SqliteLastError(), 5);
  EXPECT_EQ(SqliteLastErrorMsg(), QStringLiteral("interrupted"));
  // The connection closes with the registry: the open transaction is rolled
  // back, not cut short, as no run is in progress.
  registry.CollectAll();
  GarbageCollector = outer;
  // The tool prints one line per statement: ok for the integrity check, then 1. The 2 was inserted
  // inside the transaction that the closing rolled back.
  EXPECT_EQ(Sqlite3(path, QStringLiteral("PRAGMA integrity_check; SELECT group_concat(x) FROM t")),
            QStringLiteral("ok\n1"));
  // Leaves the shared error state empty for the tests that follow.
  ClearSqliteError();
}
