#pragma once
// A small connection and statement layer over the SQLite 3 C API: databases
// opened by path or in memory, commands, statements compiled on first use
// with parameters bound by name or position, and results read whole into
// memory with a column class per column.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One value of a cell or a parameter.
struct TSqlValue {
  enum class TKind : std::uint8_t { Null, Integer, Float, Text, Blob };
  TKind kind = TKind::Null;
  std::int64_t i = 0;
  double f = 0;
  QString text;
  QByteArray blob;

  static TSqlValue Null() { return {}; }
  static TSqlValue Integer(std::int64_t v) { TSqlValue x; x.kind = TKind::Integer; x.i = v; return x; }
  static TSqlValue Float(double v) { TSqlValue x; x.kind = TKind::Float; x.f = v; return x; }
  static TSqlValue Text(QString v) { TSqlValue x; x.kind = TKind::Text; x.text = std::move(v); return x; }
  bool IsNull() const { return kind == TKind::Null; }
  // Conversions: NULL gives 0 / empty; text is read as a number when it is one.
  std::int64_t AsInt64() const;
  double AsFloat(bool* ok = nullptr) const;
  QString AsText() const;
};

// What a result column holds, from its declared type (or, without one, from
// the values in it).
enum class TSqlColumnClass : std::uint8_t { Integer, Boolean, Float, Blob, Text };

struct TSqlColumn {
  QString name;
  QString declaredType;
  TSqlColumnClass cls = TSqlColumnClass::Text;
};

// A result read whole.
struct TSqlResult {
  std::vector<TSqlColumn> columns;
  std::vector<std::vector<TSqlValue>> rows;
};

class TSqliteStatement;

class TSqliteDatabase {
public:
  TSqliteDatabase() = default;
  ~TSqliteDatabase();
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  // Opens (and creates when missing) a database file, or ":memory:";
  // closes an open one first.
  bool Open(const QString& path, QString& error);
  // Finalizes every statement compiled on it, then closes.
  void Close();
  bool IsOpen() const { return FDb != nullptr; }
  sqlite3* Handle() const { return FDb; }

  // Runs every statement of the text; rows are discarded.
  bool Exec(const QString& sql, QString& error);
  // The same with parameters given in order (by position, whatever their names).
  bool Exec(const QString& sql, const std::vector<TSqlValue>& params, QString& error);
  // The rows of the text's first statement.
  bool Query(const QString& sql, const std::vector<TSqlValue>& params, TSqlResult& out, QString& error);
  // The first value of the first row; NULL when there is no row.
  bool Scalar(const QString& sql, const std::vector<TSqlValue>& params, TSqlValue& out, QString& error);

  std::int64_t LastInsertRowId() const;
  std::int64_t Changes() const;
  std::int64_t TotalChanges() const;

  // Saves a consistent copy of the main database at `path` as any file is
  // saved (core/fileio.h): a vacuumed copy, or where that fails (inside a
  // transaction) and `overwrite` holds, a copy of its pages through the
  // online backup interface. Unless `overwrite`, a regular file there that
  // holds anything is left alone and the backup fails, as VACUUM INTO does.
  bool BackupTo(const QString& path, bool overwrite, QString& error);

  // Message of the connection's last failure.
  QString ErrorMessage() const;

  // How long a statement waits for a lock another connection holds.
  static constexpr int kBusyTimeoutMs = 5000;

private:
  friend class TSqliteStatement;
  // SQLite's busy handler: waits in slices, giving up at the time-out or
  // at a stop request.
  static int BusyWait(void* self, int count);
  // Copies the pages of the main database into the database file `file`.
  bool CopyPagesTo(const QString& file, QString& error);
  sqlite3* FDb = nullptr;
  std::vector<TSqliteStatement*> FStatements;
  qint64 FBusySince = 0;  // ms on a monotonic clock, when the current wait began
};

// SQLite reads an SQL text only up to its first U+0000: such a text is
// refused with this message (false) rather than run in part.
bool SqlTextReadable(const QString& sql, QString& error);

// One SQL text on a connection. It is compiled on first use; a text with
// several statements runs them all as a command, and as a query gives the
// rows of its first statement. Parameters are the distinct names (letter
// case ignored) and each "?" in order of appearance; bindings are kept here
// and applied on every run.
class TSqliteStatement {
public:
  TSqliteStatement(TSqliteDatabase& db, QString sql);
  ~TSqliteStatement();
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  const QString& Sql() const { return FSql; }
  bool Compile(QString& error);
  // Compiles when needed; -1 when that fails (error set).
  int ParamCount(QString& error);
  // Index of a parameter by name (":", "@" or "$" prefix optional, case
  // ignored); -1 when none. Compiles when needed.
  int ParamIndex(const QString& name, QString& error);
  void Bind(int index, TSqlValue value);
  void ClearBindings();  // every parameter to NULL

  // Whether the text's first statement returns columns. Compiles when needed.
  bool ReturnsRows(QString& error);
  // Runs every statement to its end as a command.
  bool Execute(QString& error);
  // Runs the first statement and reads all its rows.
  bool Query(TSqlResult& out, QString& error);

  // Drops the compiled form (when the connection closes).
  void Finalize();

private:
  friend class TSqliteDatabase;
  struct TParam {
    QString name;                 // without prefix; empty for "?"
    std::vector<std::pair<int, int>> slots;  // (statement, sqlite index)
  };
  bool Apply(QString& error);
  bool StepToEnd(sqlite3_stmt* s, QString& error);

  TSqliteDatabase* FDb;
  QString FSql;
  std::vector<sqlite3_stmt*> FCompiled;
  bool FIsCompiled = false;
  std::vector<TParam> FParams;
  std::vector<TSqlValue> FBindings;
};

// Text of a value the way the SQL built-ins show it ("'" doubled, wrapped).
QString SqlQuoteLiteral(const QString& text);
// An identifier in double quotes, inner double quotes doubled.
QString SqlQuoteIdentifier(const QString& name);
