/*
 * Gives Basic programs their sql_ functions on top of SQLite. A built-in resolves its first
 * argument to a connection or statement object, calls one method on it and turns the outcome into
 * a number, text or handle. Failures do not stop the program: they leave a code and message in one
 * shared error state, which most successful calls clear again, so it must be read straight after
 * the call. A connection keeps a list of its statements and frees them when it is destroyed. A
 * statement runs on its first step or fetch, buffers its rows and then only moves an index through
 * them until it is reset.
 */
#include "lib/data/sqlitelib.h"

#include <algorithm>

#include "core/args.h"
#include "core/errors.h"
#include "core/exitwork.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "lib/data/errorcode.h"

const THandleKind kSqliteConnKind{"TBasSqliteConn"};
const THandleKind kSqliteStmtKind{"TBasSqliteStmt"};

namespace {

// One state for all connections and statements: a success on one connection wipes the failure
// another has just left.
TErrorState gError;
TBasicEngine* gEngine = nullptr;  // kept for the unit, not used
TLineList* gConsole = nullptr;

const QString kMemory = QStringLiteral(":memory:");

QString NotOpenText() { return QStringLiteral("Database not open"); }

// The memory name is a keyword to SQLite, not a file, so it must skip the path conversion.
QString DatabasePath(const QString& path) { return path == kMemory ? path : NativePath(path); }

}  // namespace

// ---- error state -------------------------------------------------------------

int SqliteLastError() { return gError.code; }
QString SqliteLastErrorMsg() { return gError.message; }
void SetSqliteError(int code, const QString& message) { gError.Set(code, message); }

void ClearSqliteError() { gError.Clear(); }

// The code is the index into the table, so the order of the texts is fixed by the numbers passed
// to SetSqliteError: 9 gives "Column index out of bounds", while -1 and 16 fall outside and give
// "Unknown error".
QString SqliteErrorText(int code) {
  static const char* const texts[] = {"No error",
                                      "Database not open",
                                      "Invalid connection",
                                      "Invalid statement",
                                      "SQL execution failed",
                                      "Query execution failed",
                                      "Statement preparation failed",
                                      "Parameter binding failed",
                                      "Step execution failed",
                                      "Column index out of bounds",
                                      "Column not found",
                                      "Transaction error",
                                      "File operation error",
                                      "Invalid JSON data",
                                      "Table operation error",
                                      "Database backup failed"};
  if (code < 0 || code >= int(std::size(texts))) return QStringLiteral("Unknown error");
  return QString::fromLatin1(texts[code]);
}

// ---- connections -------------------------------------------------------------

TBasSqliteConn::~TBasSqliteConn() {
  // Must come before the loop. Freed statements would otherwise call back into UnregisterStatement
  // and erase from the list while it is being walked.
  FReleased = true;
  // Newest first, and all before the connection closes, because each statement holds a query built
  // on that connection.
  for (auto it = FStatements.rbegin(); it != FStatements.rend(); ++it) {
    (*it)->ClearOwner();
    FreeHandleObject(*it);
  }
  FStatements.clear();
  FConnection.Close();
}

// A statement already listed is not added twice, since the destructor frees every entry and a
// duplicate would be freed twice.
void TBasSqliteConn::RegisterStatement(TBasSqliteStmt* stmt) {
  if (FReleased) return;
  if (std::find(FStatements.begin(), FStatements.end(), stmt) == FStatements.end())
    FStatements.push_back(stmt);
}

void TBasSqliteConn::UnregisterStatement(TBasSqliteStmt* stmt) {
  if (FReleased) return;
  FStatements.erase(std::remove(FStatements.begin(), FStatements.end(), stmt), FStatements.end());
}

bool TBasSqliteConn::Open(const QString& path) {
  if (IsOpen()) FConnection.Close();
  // Stored before the attempt, so after a failed open it still holds the path that was asked for.
  FPath = path;
  QString error;
  if (!FConnection.Open(DatabasePath(path), error)) {
    SetSqliteError(12, error);
    return false;
  }
  ClearSqliteError();
  return IsOpen();
}

void TBasSqliteConn::Close() {
  // Work that was not committed is rolled back before the connection goes away.
  if (FInTransaction) Rollback();
  // Rollback leaves the flag set when it fails, so it is cleared here whatever happened.
  FInTransaction = false;
  FConnection.Close();
  FPath.clear();
  // Also drops any error the rollback has left: closing always ends with code 0.
  ClearSqliteError();
}

// Runs the text directly, without a statement object, and drops any rows. Failures get code 4, or
// code 1 when the database is closed.
bool TBasSqliteConn::ExecSQL(const QString& sql) {
  if (!IsOpen()) {
    SetSqliteError(1, NotOpenText());
    return false;
  }
  QString error;
  if (!FConnection.Exec(sql, error)) {
    SetSqliteError(4, error);
    return false;
  }
  ClearSqliteError();
  return true;
}

bool TBasSqliteConn::BeginTrans() {
  if (!IsOpen()) {
    SetSqliteError(1, NotOpenText());
    return false;
  }
  // SQLite does not nest BEGIN, so a second one is refused here with a message of its own before
  // it reaches the database.
  if (FInTransaction) {
    SetSqliteError(11, QStringLiteral("Already in transaction"));
    return false;
  }
  QString error;
  if (!FConnection.Exec(QStringLiteral("BEGIN"), error)) {
    SetSqliteError(11, error);
    return false;
  }
  // Set only once BEGIN has succeeded, so a failed start leaves the connection outside a
  // transaction and BeginTrans can be tried again.
  FInTransaction = true;
  ClearSqliteError();
  return true;
}

// Shared by Commit and Rollback, which differ only in the SQL word. Both need a transaction begun
// through BeginTrans, since the flag follows that method and not the SQL text passed to ExecSQL.
bool TBasSqliteConn::EndTransaction(const char* sql) {
  if (!IsOpen()) {
    SetSqliteError(1, NotOpenText());
    return false;
  }
  if (!FInTransaction) {
    SetSqliteError(11, QStringLiteral("Not in transaction"));
    return false;
  }
  QString error;
  // On failure the flag stays set. A COMMIT refused because the database is busy leaves the
  // transaction open in SQLite, so the caller can retry it or roll back.
  if (!FConnection.Exec(QString::fromLatin1(sql), error)) {
    SetSqliteError(11, error);
    return false;
  }
  FInTransaction = false;
  ClearSqliteError();
  return true;
}

bool TBasSqliteConn::Commit() { return EndTransaction("COMMIT"); }
bool TBasSqliteConn::Rollback() { return EndTransaction("ROLLBACK"); }

qint64 TBasSqliteConn::LastInsertId() const { return IsOpen() ? FConnection.LastInsertRowId() : 0; }
qint64 TBasSqliteConn::RowsAffected() const { return IsOpen() ? FConnection.Changes() : 0; }
qint64 TBasSqliteConn::TotalChanges() const { return IsOpen() ? FConnection.TotalChanges() : 0; }

// False means either that no such table exists or that the lookup could not run; the error state
// is left alone in both cases. Views do not count, and the name is compared case-sensitively, as
// SQLite does for = on text by default.
bool TBasSqliteConn::TableExists(const QString& name) {
  if (!IsOpen()) return false;
  TSqlValue count;
  QString error;
  if (!FConnection.Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=:name"),
                          {TSqlValue::Text(name)}, count, error))
    return false;
  return count.AsInt64() > 0;
}

bool TBasSqliteConn::Backup(const QString& destination) {
  if (!IsOpen()) {
    SetSqliteError(1, NotOpenText());
    return false;
  }
  const QString target = NativePath(destination);
  // C file functions end a path at its first NUL, so such a name would point to another file than
  // the one asked for. It is refused before anything is written.
  if (PathHasNul(target)) {
    SetSqliteError(15, QStringLiteral("unable to open database file"));
    return false;
  }
  // A memory database is vacuumed into the destination; a database file may
  // be copied over it as well.
  QString error;
  if (FConnection.BackupTo(target, FPath != kMemory, error)) {
    ClearSqliteError();
    return true;
  }
  SetSqliteError(15, error);
  return false;
}

// Builds the statement but does not run it; that waits for Step, Execute or a fetch. The caller
// picks the code for unreadable SQL text: 5 for sql_query#, 6 for sql_prepare#. The result is
// owned through the connection's list, so callers must not delete it themselves.
TBasSqliteStmt* TBasSqliteConn::Prepare(const QString& sql, int failCode) {
  if (!IsOpen()) {
    SetSqliteError(1, NotOpenText());
    return nullptr;
  }
  QString error;
  if (!SqlTextReadable(sql, error)) {
    SetSqliteError(failCode, error);
    return nullptr;
  }
  auto* stmt = new TBasSqliteStmt(this, sql);
  RegisterHandle(stmt, kSqliteStmtKind);
  ClearSqliteError();
  return stmt;
}

// ---- statements --------------------------------------------------------------

bool TBasSqliteStmt::ClassifySelect(const QString& sql) {
  // Characters up to code 32, which covers blanks, tabs and line breaks, are skipped at both ends
  // before the first word is looked at.
  qsizetype a = 0, b = sql.size();
  while (a < b && sql[a].unicode() <= 32) ++a;
  while (b > a && sql[b - 1].unicode() <= 32) --b;
  // Seven characters are enough for the longest word tested, EXPLAIN. For "  select 1" the head
  // becomes "SELECT " and the test succeeds.
  const QString head = sql.mid(a, std::min<qsizetype>(b - a, 7)).toUpper();
  return head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("PRAGMA")) ||
         head.startsWith(QLatin1String("EXPLAIN"));
}

TBasSqliteStmt::TBasSqliteStmt(TBasSqliteConn* owner, const QString& sql)
    : FOwner(owner),
      FQuery(std::make_unique<TSqliteStatement>(owner->Connection(), sql)),
      FSQL(sql),
      FIsSelect(ClassifySelect(sql)) {
  // From here on the connection will free this statement if nobody finalizes it first.
  owner->RegisterStatement(this);
}

TBasSqliteStmt::~TBasSqliteStmt() {
  // There is no owner to tell when the connection itself is being destroyed, as it detaches each
  // statement before freeing it.
  if (FOwner) FOwner->UnregisterStatement(this);
  FQuery.reset();
}

// Runs the query once and keeps the whole result. While a result is held, further calls return at
// once, so values bound later show up only after Reset.
bool TBasSqliteStmt::EnsureOpen(QString& error) {
  if (FResult) return true;
  // Asked before running, so that a statement without rows, such as an INSERT, is refused here and
  // not carried out. An empty error means the statement is valid but yields no rows, which needs a
  // message of its own.
  if (!FQuery->ReturnsRows(error)) {
    if (error.isEmpty()) error = QStringLiteral("The statement returns no rows");
    return false;
  }
  TSqlResult result;
  if (!FQuery->Query(result, error)) return false;
  // Stored only after success, so a failed query leaves no half-filled result and can be run
  // again.
  FResult = std::move(result);
  FRow = 0;
  return true;
}

// Without a result, or with one that has no rows, the position is at the end from the start.
void TBasSqliteStmt::MoveFirst() {
  FRow = 0;
  FEof = !FResult || FResult->rows.empty();
}

void TBasSqliteStmt::MoveNext() {
  if (!FResult || FRow >= FResult->rows.size()) {
    FEof = true;
    return;
  }
  // FRow stops at the row count. With two rows it goes 0, 1, 2; FEof turns true at 2 and the check
  // above keeps further calls from going on.
  ++FRow;
  FEof = FRow >= FResult->rows.size();
}

const std::vector<TSqlValue>* TBasSqliteStmt::CurrentRow() const {
  if (!FResult || FResult->rows.empty()) return nullptr;
  // Past the end the index is held at the last row: with two rows and FRow at 2, min(2, 1) gives
  // row 1. Getters therefore still read the last row after FEof.
  return &FResult->rows[std::min(FRow, FResult->rows.size() - 1)];
}

// Returns 1 when on a row, 0 when there is none and -1 on failure. The first call runs the
// statement and later ones only move on, so a finished statement keeps returning 0 and is not run
// again until Reset.
int TBasSqliteStmt::Step() {
  QString error;
  int result = 0;
  if (!FActive) {
    if (FIsSelect) {
      if (!EnsureOpen(error)) {
        SetSqliteError(8, error);
        return -1;
      }
      FActive = true;
      MoveFirst();
      result = FEof ? 0 : 1;
    } else {
      if (!FQuery->Execute(error)) {
        SetSqliteError(8, error);
        return -1;
      }
      FActive = true;
      // A statement without rows is at its end once it has run, which makes the next Step do
      // nothing.
      FEof = true;
    }
  } else if (FIsSelect && FResult && !FEof) {
    // Leaves the row the caller has just read. Reaching the end is a normal outcome with result 0,
    // not an error.
    MoveNext();
    result = FEof ? 0 : 1;
  }
  ClearSqliteError();
  return result;
}

// Drops the rows and the position so that the next Step runs the query anew. The query object is
// not touched, so its bound values stay.
void TBasSqliteStmt::Reset() {
  FResult.reset();
  FRow = 0;
  FActive = false;
  FEof = true;
  ClearSqliteError();
}

bool TBasSqliteStmt::Execute() {
  // Forgets any earlier run first, so Execute can be called again and again with new values.
  Reset();
  QString error;
  if (!FQuery->Execute(error)) {
    SetSqliteError(4, error);
    return false;
  }
  // Marks the run as done; otherwise the next Step would carry the statement out a second time.
  FActive = true;
  FEof = true;
  ClearSqliteError();
  return true;
}

// Positions count from 0, unlike SQLite's own, which start at 1. With two parameters, 0 and 1 are
// accepted and 2 gives code 7.
void TBasSqliteStmt::Bind(int index, TSqlValue value) {
  QString error;
  const int count = FQuery->ParamCount(error);
  // A negative count means the parameters could not be determined, and the reason is in error;
  // zero is a valid count that rejects every index.
  if (count < 0) {
    SetSqliteError(7, error);
    return;
  }
  if (index < 0 || index >= count) {
    SetSqliteError(7, QStringLiteral("Parameter index %1 out of bounds").arg(index));
    return;
  }
  FQuery->Bind(index, std::move(value));
  ClearSqliteError();
}

void TBasSqliteStmt::BindStr(int index, const QString& text) { Bind(index, TSqlValue::Text(text)); }
void TBasSqliteStmt::BindNum(int index, double value) { Bind(index, TSqlValue::Float(value)); }
void TBasSqliteStmt::BindNull(int index) { Bind(index, TSqlValue::Null()); }

// Columns are known only once a result is held, so this is 0 before the first Step or fetch.
int TBasSqliteStmt::ColCount() const { return FResult ? int(FResult->columns.size()) : 0; }

// Sets code 9 on a bad index but does not clear the state on a good one, so reading columns keeps
// an earlier error visible.
bool TBasSqliteStmt::CheckColumn(int index) const {
  if (FResult && index >= 0 && index < ColCount()) return true;
  SetSqliteError(9, QStringLiteral("Column index %1 out of bounds").arg(index));
  return false;
}

QString TBasSqliteStmt::ColName(int index) const {
  return CheckColumn(index) ? FResult->columns[std::size_t(index)].name : QString();
}

int TBasSqliteStmt::ColType(int index) const {
  // Testing FResult first keeps the error state untouched when nothing has run yet; CheckColumn
  // alone would report code 9. The getters below do the same.
  if (!FResult || !CheckColumn(index)) return 0;
  const auto* row = CurrentRow();
  // NULL is decided by the cell, the other codes by the column. An integer column therefore gives
  // 1 on one row and 0 on the next if that cell is NULL.
  if (!row || (*row)[std::size_t(index)].IsNull()) return 0;
  switch (FResult->columns[std::size_t(index)].cls) {
    case TSqlColumnClass::Integer: return 1;
    case TSqlColumnClass::Float: return 2;
    case TSqlColumnClass::Blob: return 4;
    // Classes without a case of their own, Boolean among them, are reported as text.
    default: return 3;
  }
}

// Ignores case and returns the first match, so of two columns with the same name only the left one
// can be reached by name. Before a result exists it returns -1 without setting an error.
int TBasSqliteStmt::ColIndex(const QString& name) const {
  if (!FResult) return -1;
  for (std::size_t i = 0; i < FResult->columns.size(); ++i)
    if (FResult->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  SetSqliteError(10, QStringLiteral("Column \"%1\" not found").arg(name));
  return -1;
}

QString TBasSqliteStmt::GetStr(int index) const {
  if (!FResult || !CheckColumn(index)) return QString();
  const auto* row = CurrentRow();
  return row ? (*row)[std::size_t(index)].AsText() : QString();
}

double TBasSqliteStmt::GetNum(int index) const {
  if (!FResult || !CheckColumn(index)) return 0;
  const auto* row = CurrentRow();
  return row ? (*row)[std::size_t(index)].AsFloat() : 0;
}

// Whatever cannot be read counts as null: no result, a bad index or no rows.
bool TBasSqliteStmt::IsNull(int index) const {
  if (!FResult) return true;
  if (!CheckColumn(index)) return true;
  const auto* row = CurrentRow();
  return !row || (*row)[std::size_t(index)].IsNull();
}

bool TBasSqliteStmt::IsBlob(int index) const {
  if (!FResult || !CheckColumn(index)) return false;
  // Goes by the column's class, so a NULL cell in a blob column still gives true.
  return FResult->columns[std::size_t(index)].cls == TSqlColumnClass::Blob;
}


// ---- JSON ------------------------------------------------------------------

namespace {

TSqlValue JsonToParam(const TJsonValue* v) {
  switch (v->Kind()) {
    case TJsonKind::Null: return TSqlValue::Null();
    // Every JSON number is bound as floating point, whole ones too: 5 goes in as 5.0. SQLite turns
    // it back into an integer when it is stored in a column with integer affinity.
    case TJsonKind::Number: return TSqlValue::Float(v->NumberValue());
    case TJsonKind::String: return TSqlValue::Text(v->Text());
    case TJsonKind::True: return TSqlValue::Integer(1);
    case TJsonKind::False: return TSqlValue::Integer(0);
    // Arrays and objects have no SQL counterpart and are stored as their JSON text.
    default: return TSqlValue::Text(JsonText(v));
  }
}

// Gives each member's value to the parameter of its name, when there is one.
bool BindMembers(TSqliteStatement& st, const TJsonValue* obj, QString& error) {
  for (qsizetype i = 0; i < obj->Count(); ++i) {
    const TJsonValue* member = obj->At(i);
    const int index = st.ParamIndex(member->Name(), error);
    // Success is judged by error alone, so callers must pass it in empty. A negative index with no
    // error just means the SQL has no parameter of that name, and the member is skipped.
    if (!error.isEmpty()) return false;
    if (index >= 0) st.Bind(index, JsonToParam(member));
  }
  return true;
}

// Null stands for no handle as well as for JSON that is not an object. Binding treats that as
// having no parameters, while WriteJsonRow treats it as an error.
TJsonValue* JsonObjectOf(THandle h) {
  TJsonValue* v = ResolveJson(h);
  return v && v->IsObject() ? v : nullptr;
}

// SQLite columns hold any storage class in any row: a value that does not
// fit its column's class keeps its own rather than being forced into it.
TJsonPtr CellToJson(const TSqlValue& v, TSqlColumnClass cls) {
  using K = TSqlValue::TKind;
  switch (v.kind) {
    case K::Null: return TJsonValue::MakeNull();
    case K::Integer:
      // The column's class shapes the value: a stored 1 becomes the number 1.0 in a float column,
      // true in a boolean one and the integer 1 elsewhere.
      if (cls == TSqlColumnClass::Float) return TJsonValue::MakeNumber(double(v.i));
      if (cls == TSqlColumnClass::Boolean) return TJsonValue::MakeBool(v.i != 0);
      return TJsonValue::MakeInteger(v.i);
    case K::Float: return TJsonValue::MakeNumber(v.f);
    case K::Text:
      // Only the words true and false are converted, in any case; other text in a boolean column,
      // such as "yes", stays a string.
      if (cls == TSqlColumnClass::Boolean) {
        if (v.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return TJsonValue::MakeBool(true);
        if (v.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return TJsonValue::MakeBool(false);
      }
      return TJsonValue::MakeString(v.text);
    case K::Blob: return TJsonValue::MakeString(v.AsText());
  }
  return TJsonValue::MakeNull();
}

}  // namespace

bool TBasSqliteConn::ExecSQLJson(const QString& sql, THandle params) {
  if (!IsOpen()) {
    SetSqliteError(1, NotOpenText());
    return false;
  }
  TSqliteStatement st(FConnection, sql);
  QString error;
  const TJsonValue* obj = JsonObjectOf(params);
  // The order matters: a failed binding stops the statement from running. Without a JSON object it
  // runs with nothing bound.
  if ((obj && !BindMembers(st, obj, error)) || !st.Execute(error)) {
    SetSqliteError(4, error);
    return false;
  }
  ClearSqliteError();
  return true;
}

TBasSqliteStmt* TBasSqliteConn::QueryJson(const QString& sql, THandle params) {
  TBasSqliteStmt* stmt = Prepare(sql, 5);
  // A binding failure shows only in the error state, as code 7; the statement is still returned.
  if (stmt) stmt->BindFromJson(params);
  return stmt;
}

TJsonPtr TBasSqliteConn::GetTables() {
  TJsonPtr list = TJsonValue::MakeArray();
  // A closed database gives an empty list and no error. A failing query throws instead, and
  // JsonResult turns that into code 5 and a nil handle.
  if (!IsOpen()) return list;
  TSqlResult r;
  QString error;
  if (!FConnection.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"), {}, r,
                         error))
    throw EBasicError(error);
  for (const auto& row : r.rows) list->Append(TJsonValue::MakeString(row[0].AsText()));
  return list;
}

TJsonPtr TBasSqliteConn::GetColumns(const QString& table) {
  TJsonPtr list = TJsonValue::MakeArray();
  if (!IsOpen()) return list;
  TSqlResult r;
  QString error;
  if (!FConnection.Query(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                        "FROM pragma_table_info(?)"),
                         {TSqlValue::Text(table)}, r, error))
    throw EBasicError(error);
  for (const auto& row : r.rows) {
    // cid, name, type, notnull, dflt_value, pk
    TJsonPtr col = TJsonValue::MakeObject();
    col->AddMember(QStringLiteral("cid"), TJsonValue::MakeInteger(row[0].AsInt64()));
    col->AddMember(QStringLiteral("name"), TJsonValue::MakeString(row[1].AsText()));
    col->AddMember(QStringLiteral("type"), TJsonValue::MakeString(row[2].AsText()));
    col->AddMember(QStringLiteral("notnull"), TJsonValue::MakeInteger(row[3].AsInt64()));
    // Zero for a column outside the primary key, otherwise its place within the key, counted from
    // 1.
    col->AddMember(QStringLiteral("pk"), TJsonValue::MakeInteger(row[5].AsInt64()));
    // A missing default becomes JSON null. A present one is the SQL text of its expression, so a
    // default of 'x' keeps its quotes.
    col->AddMember(QStringLiteral("default"),
                   row[4].IsNull() ? TJsonValue::MakeNull() : TJsonValue::MakeString(row[4].AsText()));
    list->Append(std::move(col));
  }
  return list;
}

// A null condition means INSERT, any other means UPDATE. Members become columns in their own
// order: {"a":1,"b":2} gives columns a, b with two marks for an insert, or a = ?, b = ? for an
// update.
bool TBasSqliteConn::WriteJsonRow(const QString& table, THandle data, const QString* condition) {
  const TJsonValue* obj = JsonObjectOf(data);
  if (!obj) {
    SetSqliteError(13, QStringLiteral("Null JSON object"));
    return false;
  }
  if (obj->Count() == 0) {
    SetSqliteError(13, QStringLiteral("Empty JSON object"));
    return false;
  }
  QStringList columns;
  // Names cannot be bound as parameters, so they go into the text quoted; the values are bound
  // further down.
  for (qsizetype i = 0; i < obj->Count(); ++i) columns << SqlQuoteIdentifier(obj->At(i)->Name());
  QString sql;
  if (!condition) {
    QStringList marks;
    for (qsizetype i = 0; i < obj->Count(); ++i) marks << QStringLiteral("?");
    sql = QStringLiteral("INSERT INTO ") + SqlQuoteIdentifier(table) + QStringLiteral(" (") +
          columns.join(QLatin1String(", ")) + QStringLiteral(") VALUES (") + marks.join(QLatin1String(", ")) +
          QLatin1Char(')');
  } else {
    for (QString& c : columns) c += QStringLiteral(" = ?");
    sql = QStringLiteral("UPDATE ") + SqlQuoteIdentifier(table) + QStringLiteral(" SET ") +
          columns.join(QLatin1String(", "));
    // The condition is added as SQL just as it was given. When it is empty there is no WHERE, and
    // the update changes every row of the table.
    if (!condition->isEmpty()) sql += QStringLiteral(" WHERE ") + *condition;
  }
  TSqliteStatement st(FConnection, sql);
  QString error;
  // Preparing problems, such as an unknown table, can already show here as a negative count; the
  // test below then skips the run and reports this error.
  const int count = st.ParamCount(error);
  if (count >= 0)
    for (qsizetype i = 0; i < obj->Count() && i < count; ++i) st.Bind(int(i), JsonToParam(obj->At(i)));
  if (count < 0 || !st.Execute(error)) {
    SetSqliteError(4, error);
    return false;
  }
  ClearSqliteError();
  return true;
}

void TBasSqliteStmt::BindFromJson(THandle params) {
  const TJsonValue* obj = JsonObjectOf(params);
  // Without an object nothing is bound and the error state stays as it was.
  if (!obj) return;
  QString error;
  if (!BindMembers(*FQuery, obj, error)) {
    SetSqliteError(7, error);
    return;
  }
  ClearSqliteError();
}

TJsonPtr TBasSqliteStmt::RowToJson() const {
  TJsonPtr obj = TJsonValue::MakeObject();
  const auto* row = CurrentRow();
  // No rows gives an empty object, not null. Past the end the last row is returned, since
  // CurrentRow holds its index there.
  if (!row) return obj;
  for (std::size_t i = 0; i < FResult->columns.size(); ++i)
    obj->AddMember(FResult->columns[i].name, CellToJson((*row)[i], FResult->columns[i].cls));
  return obj;
}

TJsonPtr TBasSqliteStmt::FetchAll() {
  TJsonPtr list = TJsonValue::MakeArray();
  QString error;
  if (!FResult) {
    // Asks the statement itself whether it returns rows and does not rely on FIsSelect, so a query
    // starting with WITH can be fetched too.
    if (!EnsureOpen(error)) {
      SetSqliteError(5, error);
      return list;
    }
    // Without this a later Step would take the statement as not yet run and start over at the
    // first row.
    FActive = true;
  }
  // Starts at the first row even if Step has moved on before, so the list holds the whole result.
  for (MoveFirst(); !FEof; MoveNext()) list->Append(RowToJson());
  FEof = true;
  return list;
}

// Returns the current row and then moves on, so sql_eof is true as soon as the last row has been
// handed out. With two rows, the first call returns row 0 and moves to 1, the second returns row 1
// and reaches the end, and the third returns null. After a Step it returns the row that Step
// stopped on.
TJsonPtr TBasSqliteStmt::FetchOne() {
  if (FActive && FEof) return nullptr;
  if (!FActive && Step() != 1) return nullptr;
  TJsonPtr row = RowToJson();
  Step();
  return row;
}

// ---- built-ins ---------------------------------------------------------------

namespace {

using TConn = TBasSqliteConn;
using TStmt = TBasSqliteStmt;

// The object a handle names, or nullptr with `code` and BadHandleText set.
template <class T>
T* CheckHandle(THandle h, const THandleKind& kind, int code, const char* name, const char* what) {
  T* obj = h ? ResolveHandle<T>(h, kind) : nullptr;
  if (!obj) SetSqliteError(code, BadHandleText(h, name, what));
  return obj;
}

TConn* CheckSqliteConn(THandle h, const char* name) {
  return CheckHandle<TConn>(h, kSqliteConnKind, 2, name, "connection");
}

TStmt* CheckSqliteStmt(THandle h, const char* name) {
  return CheckHandle<TStmt>(h, kSqliteStmtKind, 3, name, "statement");
}

// Numbers in Basic are doubles, so row ids and change counts are exact only up to 2^53.
TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Text(QString s) { return TAsmData::Text(std::move(s)); }
TAsmData Handle(THandle h) { return TAsmData::Handle(h); }

// Connection built-in: `fail` for a bad handle, else f(connection).
template <class F>
TAsmData OnConn(TArgs a, const char* name, TAsmData fail, F f) {
  TConn* c = CheckSqliteConn(a[0].p, name);
  return c ? f(*c) : fail;
}
template <class F>
TAsmData OnStmt(TArgs a, const char* name, TAsmData fail, F f) {
  TStmt* s = CheckSqliteStmt(a[0].p, name);
  return s ? f(*s) : fail;
}

TAsmData OpenConnection(const QString* path) {
  auto* c = new TConn;
  if (!(path ? c->Open(*path) : c->OpenMemory())) {
    // Deleting the object does not touch the error state, so the program can still read why the
    // open failed.
    delete c;
    return Handle(0);
  }
  RegisterHandle(c, kSqliteConnKind);
  if (GarbageCollector) GarbageCollector->Add(c, kSqliteTag);
  AddWorkAtFree(c);  // the close finishes its journal files
  return Handle(c->Handle());
}

// Serves the forms without JSON parameters. The handle is 0 when the connection is bad or the text
// is refused, with the reason in the error state.
TAsmData MakeStatement(TArgs a, const char* name, int failCode) {
  return OnConn(a, name, Handle(0), [&](TConn& c) {
    TStmt* s = c.Prepare(a[1].s, failCode);
    return Handle(s ? s->Handle() : 0);
  });
}

int Index(const TAsmData& d) { return TruncToInt32(d.n); }

// A JSON value made by `make`, registered; a failing query gives nil and
// code 5 with its message.
template <class F>
TAsmData JsonResult(F make) {
  try {
    return Handle(AdoptJsonRoot(make(), kSqliteJsonTag));
  } catch (const std::exception& e) {
    SetSqliteError(5, ExceptionMessage(e));
    return Handle(0);
  }
}

// Each key is the function's name and result type, an @, then its argument types: n for a number,
// $ for text, # for a handle. So sql_bindstr#@#n$ takes a handle, a number and a text and returns
// a handle. The arguments are part of the key, which lets sql_open# exist with and without a path.
const TBuiltin kSqliteBuiltins[] = {
    // error state and helpers
    {"sql_error@", [](TArgs) { return Num(gError.code); }},
    {"sql_errormsg$@", [](TArgs) { return Text(gError.message); }},
    {"sql_strerror$@n", [](TArgs a) { return Text(SqliteErrorText(TruncToInt32(a[0].n))); }},
    {"sql_clearerror@", [](TArgs) { ClearSqliteError(); return Num(0); }},
    {"sql_version$@", [](TArgs) { return Text(QStringLiteral("3.x (FireDAC)")); }},
    {"sql_escape$@$",
     [](TArgs a) {
       const QString q = SqlQuoteLiteral(a[0].s);
       // Cuts the outer quotes off the literal and leaves the inner ones doubled: O'Brien is
       // quoted as 'O''Brien' and returned as O''Brien.
       return Text(q.mid(1, q.size() - 2));
     }},
    {"sql_quote$@$", [](TArgs a) { return Text(SqlQuoteLiteral(a[0].s)); }},
    // connections
    {"sql_open#@$", [](TArgs a) { return OpenConnection(&a[0].s); }},
    {"sql_open#@", [](TArgs) { return OpenConnection(nullptr); }},
    {"sql_close@#", [](TArgs a) { return OnConn(a, "sql_close", Num(0), [](TConn& c) { c.Close(); return Num(1); }); }},
    {"sql_isopen@#", [](TArgs a) { return OnConn(a, "sql_isopen", Num(0), [](TConn& c) { return Num(c.IsOpen()); }); }},
    {"sql_path$@#", [](TArgs a) { return OnConn(a, "sql_path$", Text(QString()), [](TConn& c) { return Text(c.Path()); }); }},
    {"sql_exec@#$",
     [](TArgs a) { return OnConn(a, "sql_exec", Num(0), [&](TConn& c) { return Num(c.ExecSQL(a[1].s)); }); }},
    {"sql_begin@#", [](TArgs a) { return OnConn(a, "sql_begin", Num(0), [](TConn& c) { return Num(c.BeginTrans()); }); }},
    {"sql_commit@#", [](TArgs a) { return OnConn(a, "sql_commit", Num(0), [](TConn& c) { return Num(c.Commit()); }); }},
    {"sql_rollback@#",
     [](TArgs a) { return OnConn(a, "sql_rollback", Num(0), [](TConn& c) { return Num(c.Rollback()); }); }},
    {"sql_intrans@#",
     [](TArgs a) { return OnConn(a, "sql_intrans", Num(0), [](TConn& c) { return Num(c.InTransaction()); }); }},
    {"sql_lastid@#",
     [](TArgs a) { return OnConn(a, "sql_lastid", Num(0), [](TConn& c) { return Num(double(c.LastInsertId())); }); }},
    {"sql_changes@#",
     [](TArgs a) { return OnConn(a, "sql_changes", Num(0), [](TConn& c) { return Num(double(c.RowsAffected())); }); }},
    {"sql_totalchanges@#",
     [](TArgs a) {
       return OnConn(a, "sql_totalchanges", Num(0), [](TConn& c) { return Num(double(c.TotalChanges())); });
     }},
    {"sql_tableexists@#$",
     [](TArgs a) {
       return OnConn(a, "sql_tableexists", Num(0), [&](TConn& c) { return Num(c.TableExists(a[1].s)); });
     }},
    {"sql_backup@#$",
     [](TArgs a) { return OnConn(a, "sql_backup", Num(0), [&](TConn& c) { return Num(c.Backup(a[1].s)); }); }},
    {"sql_vacuum@#", [](TArgs a) { return OnConn(a, "sql_vacuum", Num(0), [](TConn& c) { return Num(c.Vacuum()); }); }},
    // statements
    {"sql_query#@#$", [](TArgs a) { return MakeStatement(a, "sql_query#", 5); }},
    {"sql_prepare#@#$", [](TArgs a) { return MakeStatement(a, "sql_prepare#", 6); }},
    {"sql_step@#", [](TArgs a) { return OnStmt(a, "sql_step", Num(-1), [](TStmt& s) { return Num(s.Step()); }); }},
    {"sql_reset#@#",
     [](TArgs a) {
       // The statement handle is returned even when it is bad, so reset and bind calls can be
       // nested; only the error state tells a failure.
       return OnStmt(a, "sql_reset#", Handle(a[0].p), [&](TStmt& s) {
         s.Reset();
         return Handle(a[0].p);
       });
     }},
    {"sql_finalize@#",
     [](TArgs a) {
       return OnStmt(a, "sql_finalize", Num(0), [](TStmt& s) {
         // The statement removes itself from its connection's list as it is destroyed. Nothing may
         // use s after this line.
         FreeHandleObject(&s);
         return Num(1);
       });
     }},
    {"sql_eof@#", [](TArgs a) { return OnStmt(a, "sql_eof", Num(1), [](TStmt& s) { return Num(s.Eof()); }); }},
    {"sql_bindstr#@#n$",
     [](TArgs a) {
       return OnStmt(a, "sql_bindstr#", Handle(a[0].p), [&](TStmt& s) {
         s.BindStr(Index(a[1]), a[2].s);
         return Handle(a[0].p);
       });
     }},
    {"sql_bindnum#@#nn",
     [](TArgs a) {
       return OnStmt(a, "sql_bindnum#", Handle(a[0].p), [&](TStmt& s) {
         s.BindNum(Index(a[1]), a[2].n);
         return Handle(a[0].p);
       });
     }},
    {"sql_bindnull#@#n",
     [](TArgs a) {
       return OnStmt(a, "sql_bindnull#", Handle(a[0].p), [&](TStmt& s) {
         s.BindNull(Index(a[1]));
         return Handle(a[0].p);
       });
     }},
    {"sql_clearbind#@#",
     [](TArgs a) {
       return OnStmt(a, "sql_clearbind#", Handle(a[0].p), [&](TStmt& s) {
         s.ClearBindings();
         return Handle(a[0].p);
       });
     }},
    {"sql_colcount@#", [](TArgs a) { return OnStmt(a, "sql_colcount", Num(0), [](TStmt& s) { return Num(s.ColCount()); }); }},
    {"sql_colname$@#n",
     [](TArgs a) {
       return OnStmt(a, "sql_colname$", Text(QString()), [&](TStmt& s) { return Text(s.ColName(Index(a[1]))); });
     }},
    {"sql_coltype@#n",
     [](TArgs a) { return OnStmt(a, "sql_coltype", Num(0), [&](TStmt& s) { return Num(s.ColType(Index(a[1]))); }); }},
    {"sql_coltypename$@n",
     [](TArgs a) {
       // The order must match the codes returned by ColType, from 0 for NULL to 4 for BLOB.
       static const char* const names[] = {"NULL", "INTEGER", "REAL", "TEXT", "BLOB"};
       const int code = TruncToInt32(a[0].n);
       return Text(QString::fromLatin1(code >= 0 && code < 5 ? names[code] : "UNKNOWN"));
     }},
    {"sql_colindex@#$",
     [](TArgs a) { return OnStmt(a, "sql_colindex", Num(-1), [&](TStmt& s) { return Num(s.ColIndex(a[1].s)); }); }},
    {"sql_getstr$@#n",
     [](TArgs a) {
       return OnStmt(a, "sql_getstr$", Text(QString()), [&](TStmt& s) { return Text(s.GetStr(Index(a[1]))); });
     }},
    {"sql_getnum@#n",
     [](TArgs a) { return OnStmt(a, "sql_getnum", Num(0), [&](TStmt& s) { return Num(s.GetNum(Index(a[1]))); }); }},
    {"sql_isnull@#n",
     [](TArgs a) { return OnStmt(a, "sql_isnull", Num(1), [&](TStmt& s) { return Num(s.IsNull(Index(a[1]))); }); }},
    {"sql_isblob@#n",
     [](TArgs a) { return OnStmt(a, "sql_isblob", Num(0), [&](TStmt& s) { return Num(s.IsBlob(Index(a[1]))); }); }},
    {"sql_gets$@#$",
     [](TArgs a) {
       return OnStmt(a, "sql_gets$", Text(QString()), [&](TStmt& s) {
         // An unknown name gives an empty text and leaves code 10, which tells it apart from a
         // cell that is really empty.
         const int i = s.ColIndex(a[1].s);
         return Text(i < 0 ? QString() : s.GetStr(i));
       });
     }},
    {"sql_getn@#$",
     [](TArgs a) {
       return OnStmt(a, "sql_getn$", Num(0), [&](TStmt& s) {
         const int i = s.ColIndex(a[1].s);
         return Num(i < 0 ? 0 : s.GetNum(i));
       });
     }},
    {"sql_isn@#$",
     [](TArgs a) {
       return OnStmt(a, "sql_isn", Num(1), [&](TStmt& s) {
         const int i = s.ColIndex(a[1].s);
         // A column that does not exist counts as null, in line with IsNull.
         return Num(i < 0 ? true : s.IsNull(i));
       });
     }},
    // JSON
    {"sql_exec@#$#",
     [](TArgs a) {
       return OnConn(a, "sql_exec", Num(0), [&](TConn& c) { return Num(c.ExecSQLJson(a[1].s, a[2].p)); });
     }},
    {"sql_tables#@#",
     [](TArgs a) { return OnConn(a, "sql_tables#", Handle(0), [](TConn& c) { return JsonResult([&] { return c.GetTables(); }); }); }},
    {"sql_columns#@#$",
     [](TArgs a) {
       return OnConn(a, "sql_columns#", Handle(0),
                     [&](TConn& c) { return JsonResult([&] { return c.GetColumns(a[1].s); }); });
     }},
    {"sql_query#@#$#",
     [](TArgs a) {
       return OnConn(a, "sql_query#", Handle(0), [&](TConn& c) {
         TStmt* s = c.QueryJson(a[1].s, a[2].p);
         return Handle(s ? s->Handle() : 0);
       });
     }},
    {"sql_bindjson#@##",
     [](TArgs a) {
       return OnStmt(a, "sql_bindjson#", Handle(a[0].p), [&](TStmt& s) {
         s.BindFromJson(a[1].p);
         return Handle(a[0].p);
       });
     }},
    {"sql_row#@#",
     [](TArgs a) { return OnStmt(a, "sql_row#", Handle(0), [](TStmt& s) { return Handle(AdoptJsonRoot(s.RowToJson(), kSqliteJsonTag)); }); }},
    {"sql_fetchall#@#",
     [](TArgs a) { return OnStmt(a, "sql_fetchall#", Handle(0), [](TStmt& s) { return Handle(AdoptJsonRoot(s.FetchAll(), kSqliteJsonTag)); }); }},
    {"sql_fetchone#@#",
     [](TArgs a) { return OnStmt(a, "sql_fetchone#", Handle(0), [](TStmt& s) { return Handle(AdoptJsonRoot(s.FetchOne(), kSqliteJsonTag)); }); }},
    {"sql_insertjson@#$#",
     [](TArgs a) {
       return OnConn(a, "sql_insertjson", Num(0), [&](TConn& c) { return Num(c.InsertJson(a[1].s, a[2].p)); });
     }},
    {"sql_updatejson@#$#$",
     [](TArgs a) {
       return OnConn(a, "sql_updatejson", Num(0),
                     [&](TConn& c) { return Num(c.UpdateJson(a[1].s, a[2].p, a[3].s)); });
     }},
};

}  // namespace

void RegisterSqliteLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  gEngine = engine;
  gConsole = console;
  RegisterBuiltins(table, kSqliteBuiltins);
}
