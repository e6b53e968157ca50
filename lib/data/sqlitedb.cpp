/*
 * Wraps SQLite connections and statements in two classes that point at each other: a statement
 * adds itself to its connection's list, so closing can finalize what is compiled, and destroying
 * either side unlinks the other. A run goes through Compile, which turns the text into SQLite
 * statements and one parameter table, then Apply, which copies the kept bindings in, then
 * stepping. Failures come back as false with the reason in an error argument. Long statements,
 * lock waits and page copies look for a stop request between slices of work.
 */
#include "lib/data/sqlitedb.h"

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/utils.h"

namespace {

QString NotOpen() { return QStringLiteral("Database not open"); }

// SQLite's progress handler: a statement that runs long (a recursive query
// without its bound, say) ends with SQLite's "interrupted" at a stop.
int StopProgress(void*) { return CutShortByStop() ? 1 : 0; }
constexpr int kProgressSteps = 1000;  // virtual machine steps between two asks
// Pages copied between two checks for a stop: a database of 3000 pages takes three steps, of 1024,
// 1024 and 952.
constexpr int kBackupPagesPerStep = 1024;

// Goes by the storage class of this very cell, since SQLite lets the cells of one column differ in
// kind.
TSqlValue ReadColumn(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return TSqlValue::Integer(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: return TSqlValue::Float(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
      // The text must be fetched before its size: this call may convert the value to UTF-8, and
      // sqlite3_column_bytes then counts the converted bytes. Passing that count also keeps text
      // after an inner U+0000.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      return TSqlValue::Text(QString::fromUtf8(p, sqlite3_column_bytes(s, i)));
    }
    case SQLITE_BLOB: {
      TSqlValue v;
      v.kind = TSqlValue::TKind::Blob;
      const int n = sqlite3_column_bytes(s, i);
      v.blob = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), n);
      return v;
    }
    default: return TSqlValue::Null();
  }
}

// Returns SQLite's result code for the caller to check. The index is SQLite's own, counted from 1,
// unlike the index TSqliteStatement::Bind takes.
int BindValue(sqlite3_stmt* s, int index, const TSqlValue& v) {
  switch (v.kind) {
    case TSqlValue::TKind::Integer: return sqlite3_bind_int64(s, index, v.i);
    case TSqlValue::TKind::Float: return sqlite3_bind_double(s, index, v.f);
    case TSqlValue::TKind::Text: {
      const QByteArray u = v.text.toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, as u is gone once this function returns. The
      // length is in UTF-8 bytes, not characters: "é" passes 2.
      return sqlite3_bind_text64(s, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    case TSqlValue::TKind::Blob:
      return sqlite3_bind_blob64(s, index, v.blob.constData(), sqlite3_uint64(v.blob.size()),
                                 SQLITE_TRANSIENT);
    default: return sqlite3_bind_null(s, index);
  }
}

// Class of a column by its declared type; Text with `known` false when the
// type says nothing (no declared type).
TSqlColumnClass ClassOfDeclaredType(const QString& declared, bool& known) {
  // The first matching part wins, so the order of the tests counts. "varchar(20)" gives Text
  // through CHAR, "VARBINARY(16)" Blob through BINARY, "DATETIME" Text and "DECIMAL(10,2)" Float.
  const QString t = declared.toUpper();
  known = !t.isEmpty();
  auto has = [&](const char* part) { return t.contains(QLatin1String(part)); };
  if (has("BOOL")) return TSqlColumnClass::Boolean;
  if (has("INT")) return TSqlColumnClass::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return TSqlColumnClass::Text;
  if (has("BLOB") || has("BINARY")) return TSqlColumnClass::Blob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return TSqlColumnClass::Float;
  if (has("DATE") || has("TIME")) return TSqlColumnClass::Text;
  if (has("NUM") || has("DEC") || has("MONEY") || has("CURRENCY")) return TSqlColumnClass::Float;
  // A declared type that matches no part still leaves `known` true, so Query keeps Text for it and
  // does not look at the values.
  return TSqlColumnClass::Text;
}

// Query passes the first value that is not NULL, so the default branch stands for text there.
TSqlColumnClass ClassOfValue(const TSqlValue& v) {
  switch (v.kind) {
    case TSqlValue::TKind::Integer: return TSqlColumnClass::Integer;
    case TSqlValue::TKind::Float: return TSqlColumnClass::Float;
    case TSqlValue::TKind::Blob: return TSqlColumnClass::Blob;
    default: return TSqlColumnClass::Text;
  }
}

}  // namespace

// ---- values ----------------------------------------------------------------

std::int64_t TSqlValue::AsInt64() const {
  switch (kind) {
    case TKind::Integer: return i;
    case TKind::Float: return TruncToInt64(f);
    case TKind::Text: {
      double d = 0;
      return ParseDecimal(text.trimmed(), d) ? TruncToInt64(d) : 0;
    }
    default: return 0;
  }
}

// `ok` tells a real 0 from a failed conversion: it turns false for a blob and for text that is no
// number, while NULL gives 0 with `ok` true.
double TSqlValue::AsFloat(bool* ok) const {
  if (ok) *ok = true;
  switch (kind) {
    case TKind::Integer: return double(i);
    case TKind::Float: return f;
    case TKind::Text: {
      double d = 0;
      const bool good = ParseDecimal(text.trimmed(), d);
      if (ok) *ok = good;
      return good ? d : 0;
    }
    case TKind::Blob:
      if (ok) *ok = false;
      return 0;
    default: return 0;
  }
}

QString TSqlValue::AsText() const {
  switch (kind) {
    case TKind::Integer: return QString::number(i);
    case TKind::Float: return TUtils::FloatToStr2(f);
    case TKind::Text: return text;
    case TKind::Blob: return QString::fromUtf8(blob);
    default: return QString();
  }
}

// The text it's becomes 'it''s', which SQLite reads back as the same string.
QString SqlQuoteLiteral(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString SqlQuoteIdentifier(const QString& name) {
  QString t = name;
  t.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

bool SqlTextReadable(const QString& sql, QString& error) {
  if (!sql.contains(QChar(0))) return true;
  error = QStringLiteral("The SQL text holds the character U+0000, where SQLite stops reading");
  return false;
}

// ---- database --------------------------------------------------------------

int TSqliteDatabase::BusyWait(void* self, int count) {
  // SQLite calls this when a lock is in the way, with `count` starting at 0 for each new wait.
  // Returning 1 makes it try the lock again, returning 0 makes the blocked call fail as busy.
  auto* db = static_cast<TSqliteDatabase*>(self);
  const qint64 now = QDeadlineTimer::current().deadline();
  // The first call of a wait starts the clock, so the time-out covers the whole wait and not a
  // single slice. After 4990 ms, `left` is 10 and caps the last slice.
  if (count == 0) db->FBusySince = now;
  const qint64 left = kBusyTimeoutMs - (now - db->FBusySince);
  if (left <= 0) return 0;
  // Short slices first, as most locks are brief; never more than a poll
  // interval, so the stop key is seen.
  const qint64 slice = std::min<qint64>({left, count < 4 ? 2 : 20, kPollIntervalMs});
  return WaitUnlessStopped(slice) ? 1 : 0;
}

TSqliteDatabase::~TSqliteDatabase() {
  Close();
  // Close returns early when nothing is open, so the unlinking stands apart from it. A statement
  // that outlives the connection then reports "Database not open", and its destructor leaves the
  // list alone.
  for (TSqliteStatement* s : FStatements) s->FDb = nullptr;
}

bool TSqliteDatabase::Open(const QString& path, QString& error) {
  // The old connection goes first, so a failed Open leaves the object closed, not on its former
  // database.
  Close();
  if (PathHasNul(path)) {
    error = QStringLiteral("unable to open database file");
    return false;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
  if (rc != SQLITE_OK) {
    error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite may hand back a handle even when opening fails; it holds the message read above and
    // must still be closed. Closing a null handle does nothing.
    sqlite3_close(db);
    return false;
  }
  // Set before the handlers and the first Exec, because Exec refuses to run without FDb. If that
  // Exec fails, it is cleared again.
  FDb = db;
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_handler(db, &TSqliteDatabase::BusyWait, this);
  // From here on, a statement on this connection, the schema check below included, can be ended by
  // a stop.
  sqlite3_progress_handler(db, kProgressSteps, &StopProgress, nullptr);
  // Normal locking and synchronous modes; reading the schema proves the file
  // is a database.
  if (!Exec(QStringLiteral("PRAGMA locking_mode=NORMAL; PRAGMA synchronous=NORMAL; "
                           "SELECT count(*) FROM sqlite_master"),
            error)) {
    sqlite3_close(db);
    FDb = nullptr;
    return false;
  }
  return true;
}

void TSqliteDatabase::Close() {
  if (!FDb) return;
  // The statements stay in the list with their text and bindings, so they compile again on next
  // use if the database is reopened.
  for (TSqliteStatement* s : FStatements) s->Finalize();
  sqlite3_close_v2(FDb);
  FDb = nullptr;
}

QString TSqliteDatabase::ErrorMessage() const {
  return FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : NotOpen();
}

bool TSqliteDatabase::Exec(const QString& sql, QString& error) {
  if (!FDb) {
    error = NotOpen();
    return false;
  }
  if (!SqlTextReadable(sql, error)) return false;
  char* msg = nullptr;
  // sqlite3_exec compiles and runs one statement at a time, so a later one can use a table an
  // earlier one creates. It stops at the first failure, and the message it allocates has to go
  // back through sqlite3_free.
  const int rc = sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(msg);
    return false;
  }
  return true;
}

namespace {

// Binds params in order; false with the error when the text cannot compile.
bool BindInOrder(TSqliteStatement& st, const std::vector<TSqlValue>& params, QString& error) {
  // Counting comes first because it compiles the text and sizes the list Bind writes into. Surplus
  // values are ignored and parameters without a value stay NULL: two values for three parameters
  // leave the third NULL.
  const int count = st.ParamCount(error);
  if (count < 0) return false;
  for (std::size_t i = 0; i < params.size() && int(i) < count; ++i) st.Bind(int(i), params[i]);
  return true;
}

}  // namespace

bool TSqliteDatabase::Exec(const QString& sql, const std::vector<TSqlValue>& params, QString& error) {
  TSqliteStatement st(*this, sql);
  return BindInOrder(st, params, error) && st.Execute(error);
}

bool TSqliteDatabase::Query(const QString& sql, const std::vector<TSqlValue>& params, TSqlResult& out,
                            QString& error) {
  TSqliteStatement st(*this, sql);
  return BindInOrder(st, params, error) && st.Query(out, error);
}

bool TSqliteDatabase::Scalar(const QString& sql, const std::vector<TSqlValue>& params, TSqlValue& out,
                             QString& error) {
  TSqlResult r;
  if (!Query(sql, params, r, error)) return false;
  // Checking both lists keeps front() off an empty one; a statement without rows gives NULL and
  // still counts as success.
  out = r.rows.empty() || r.columns.empty() ? TSqlValue::Null() : r.rows.front().front();
  return true;
}

std::int64_t TSqliteDatabase::LastInsertRowId() const { return FDb ? sqlite3_last_insert_rowid(FDb) : 0; }
std::int64_t TSqliteDatabase::Changes() const { return FDb ? sqlite3_changes64(FDb) : 0; }
std::int64_t TSqliteDatabase::TotalChanges() const { return FDb ? sqlite3_total_changes64(FDb) : 0; }

bool TSqliteDatabase::CopyPagesTo(const QString& file, QString& error) {
  sqlite3* dest = nullptr;
  // Opened without the create flag, so the file must exist already; BackupTo passes its temporary
  // file.
  int rc = sqlite3_open_v2(file.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", FDb, "main");
    if (b) {
      // In slices, so that a stop ends the copy of a large database.
      int step;
      // The stop is asked for only after a step that succeeded with pages left. Leaving the loop
      // with SQLITE_OK therefore means a stop, while SQLITE_DONE is the end of the copy and other
      // codes are failures.
      while ((step = sqlite3_backup_step(b, kBackupPagesPerStep)) == SQLITE_OK && !CutShortByStop()) {
      }
      sqlite3_backup_finish(b);
      if (step == SQLITE_OK) {
        sqlite3_close(dest);
        error = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
        return false;
      }
    }
    // Backup failures are recorded on the destination connection, so its error code covers a
    // failed init and a failed step alike.
    rc = sqlite3_errcode(dest);
  }
  if (rc != SQLITE_OK) error = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc));
  sqlite3_close(dest);
  return rc == SQLITE_OK;
}

bool TSqliteDatabase::BackupTo(const QString& path, bool overwrite, QString& error) {
  if (!FDb) {
    error = NotOpen();
    return false;
  }
  // SQLite would open the path by itself, and write into a FIFO or a device
  // as into a database: it copies into a file of its own in the temporary
  // folder, which is then saved as any file is.
  TReplacingFile out;
  if (const int err = out.Open(path)) {
    error = FileCreateErrorText(path, err);
    return false;
  }
  if (!overwrite && S_ISREG(out.Target().st_mode) && out.Target().st_size > 0) {
    error = QStringLiteral("output file already exists");  // as VACUUM INTO says
    return false;
  }
  // Over the database's own file, the connection would go on writing into
  // the file replaced, and every later change would be lost.
  struct stat own {};
  if (const char* file = sqlite3_db_filename(FDb, "main");
      file && *file && ::stat(file, &own) == 0 && SameFile(own, out.Target())) {
    error = QStringLiteral("cannot back up a database onto its own file");
    return false;
  }
  QTemporaryFile tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("tovik-backup-XXXXXX")));
  if (!tmp.open()) {
    error = tmp.errorString();
    return false;
  }
  // Closing keeps the empty file and its name until `tmp` is destroyed. VACUUM INTO accepts an
  // existing file only when it is empty.
  tmp.close();
  // The page copy is tried only when the vacuum failed, `overwrite` holds and no stop was asked
  // for. Inside a transaction, where VACUUM cannot run, `overwrite` thus decides between a page
  // copy and failure.
  if (!Exec(QStringLiteral("VACUUM INTO ?"), {TSqlValue::Text(tmp.fileName())}, error) &&
      (!overwrite || CutShortByStop() || !CopyPagesTo(tmp.fileName(), error)))
    return false;
  TInputFile in;
  int err = in.Open(tmp.fileName());
  // Each step runs only if those before it gave 0, so Commit is not reached after a failed read or
  // write, and the first error is the one reported.
  if (!err) err = out.WriteFrom(in);
  if (!err) err = out.Commit();
  if (err) {
    error = FileCreateErrorText(path, err);
    return false;
  }
  return true;
}

// ---- statements ------------------------------------------------------------

TSqliteStatement::TSqliteStatement(TSqliteDatabase& db, QString sql) : FDb(&db), FSql(std::move(sql)) {
  // Nothing is compiled here, so a mistake in the SQL shows at the first use. The connection keeps
  // a plain pointer, which the destructor takes out again.
  db.FStatements.push_back(this);
}

TSqliteStatement::~TSqliteStatement() {
  Finalize();
  if (FDb) {
    auto& list = FDb->FStatements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

// FParams and FBindings are kept, so bound values survive a close and a new compile.
void TSqliteStatement::Finalize() {
  for (sqlite3_stmt* s : FCompiled) sqlite3_finalize(s);
  FCompiled.clear();
  FIsCompiled = false;
}

// Compiles the whole text before any of it runs, so a statement here can name only tables that
// exist by then. On failure the part already compiled is dropped and the next call starts afresh.
bool TSqliteStatement::Compile(QString& error) {
  if (FIsCompiled) return true;
  if (!FDb || !FDb->FDb) {
    error = NotOpen();
    return false;
  }
  if (!SqlTextReadable(FSql, error)) return false;
  const QByteArray utf8 = FSql.toUtf8();
  const char* p = utf8.constData();
  const char* end = p + utf8.size();
  std::vector<TParam> params;
  while (p < end) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(FDb->FDb, p, int(end - p), &s, &tail) != SQLITE_OK) {
      // The message is read before Finalize, since further calls on the connection may replace it.
      error = FDb->ErrorMessage();
      Finalize();
      return false;
    }
    if (!s && (!tail || tail <= p)) {
      // SQLite read nothing: whatever is left, the loop must not repeat.
      error = QStringLiteral("SQLite did not read past offset %1 of the SQL text")
                  .arg(p - utf8.constData());
      Finalize();
      return false;
    }
    p = tail;
    if (!s) continue;  // blanks or a comment
    const int si = int(FCompiled.size());
    FCompiled.push_back(s);
    // Equal names share one entry across the text, while each nameless "?" gets its own. "a = :x
    // AND b = @X AND c = ?" makes two parameters: x with slots (0,1) and (0,2), and a nameless one
    // with (0,3).
    for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
      const char* raw = sqlite3_bind_parameter_name(s, i);
      QString name = raw ? QString::fromUtf8(raw) : QString();
      if (!name.isEmpty() && QStringLiteral(":@$").contains(name.front())) name.remove(0, 1);
      auto it = name.isEmpty() ? params.end()
                               : std::find_if(params.begin(), params.end(), [&](const TParam& q) {
                                   return q.name.compare(name, Qt::CaseInsensitive) == 0;
                                 });
      if (it == params.end()) {
        params.push_back({name, {}});
        it = params.end() - 1;
      }
      it->slots.emplace_back(si, i);
    }
  }
  // After a recompile the parameter count is normally the same and the values stay; on the first
  // compile they start as NULL.
  if (FBindings.size() != params.size()) FBindings.assign(params.size(), TSqlValue::Null());
  FParams = std::move(params);
  FIsCompiled = true;
  return true;
}

int TSqliteStatement::ParamCount(QString& error) { return Compile(error) ? int(FParams.size()) : -1; }

int TSqliteStatement::ParamIndex(const QString& name, QString& error) {
  if (!Compile(error)) return -1;
  QString n = name;
  if (!n.isEmpty() && QStringLiteral(":@$").contains(n.front())) n.remove(0, 1);
  for (std::size_t i = 0; i < FParams.size(); ++i)
    if (!FParams[i].name.isEmpty() && FParams[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

void TSqliteStatement::Bind(int index, TSqlValue value) {
  // An index out of range is ignored, the -1 of ParamIndex included. The list has its size only
  // after a compile, which ParamCount and ParamIndex bring about.
  if (index >= 0 && std::size_t(index) < FBindings.size()) FBindings[std::size_t(index)] = std::move(value);
}

void TSqliteStatement::ClearBindings() { std::fill(FBindings.begin(), FBindings.end(), TSqlValue::Null()); }

bool TSqliteStatement::Apply(QString& error) {
  if (!Compile(error)) return false;
  for (sqlite3_stmt* s : FCompiled) {
    // SQLite refuses to bind to a statement that was stepped and not reset, so the reset comes
    // before the binding.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  for (std::size_t p = 0; p < FParams.size(); ++p)
    for (const auto& [si, index] : FParams[p].slots)
      if (BindValue(FCompiled[std::size_t(si)], index, FBindings[p]) != SQLITE_OK) {
        error = FDb->ErrorMessage();
        return false;
      }
  return true;
}

// Rows are stepped over and dropped. The reset on both paths ends the run, so the statement does
// not go on holding its locks.
bool TSqliteStatement::StepToEnd(sqlite3_stmt* s, QString& error) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    error = FDb->ErrorMessage();
    sqlite3_reset(s);
    return false;
  }
  sqlite3_reset(s);
  return true;
}

bool TSqliteStatement::ReturnsRows(QString& error) {
  return Compile(error) && !FCompiled.empty() && sqlite3_column_count(FCompiled.front()) > 0;
}

bool TSqliteStatement::Execute(QString& error) {
  if (!Apply(error)) return false;
  // Stops at the first statement that fails; those before it have already run.
  for (sqlite3_stmt* s : FCompiled)
    if (!StepToEnd(s, error)) return false;
  return true;
}

bool TSqliteStatement::Query(TSqlResult& out, QString& error) {
  // Emptied first, so a failure does not leave rows of an earlier query in `out`.
  out = TSqlResult();
  if (!Apply(error)) return false;
  if (FCompiled.empty()) {
    error = QStringLiteral("The SQL text holds no statement");
    return false;
  }
  // Only the first statement is stepped, though Apply has compiled and bound the others too.
  sqlite3_stmt* s = FCompiled.front();
  const int n = sqlite3_column_count(s);
  std::vector<bool> typed(std::size_t(n), false);
  for (int i = 0; i < n; ++i) {
    TSqlColumn c;
    c.name = QString::fromUtf8(sqlite3_column_name(s, i));
    // An expression such as count(*) has no declared type: SQLite gives a null pointer, the string
    // is empty and `known` comes back false.
    c.declaredType = QString::fromUtf8(sqlite3_column_decltype(s, i));
    bool known = false;
    c.cls = ClassOfDeclaredType(c.declaredType, known);
    typed[std::size_t(i)] = known;
    out.columns.push_back(std::move(c));
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::vector<TSqlValue> row;
    row.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) row.push_back(ReadColumn(s, i));
    out.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    error = FDb->ErrorMessage();
    sqlite3_reset(s);
    // Rows read before the failure are dropped, so a caller does not get part of a result.
    out = TSqlResult();
    return false;
  }
  sqlite3_reset(s);
  // Columns without a declared type take the class of their first value.
  for (int i = 0; i < n; ++i) {
    // NULLs are passed over: the values NULL, 2.5, 3 make the column Float. A column with nothing
    // but NULLs, or without rows, stays Text.
    if (typed[std::size_t(i)]) continue;
    for (const auto& row : out.rows)
      if (!row[std::size_t(i)].IsNull()) {
        out.columns[std::size_t(i)].cls = ClassOfValue(row[std::size_t(i)]);
        break;
      }
  }
  return true;
}
