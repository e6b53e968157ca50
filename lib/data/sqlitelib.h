#pragma once
// SQLite built-ins: connections, transactions, statements stepped row by
// row with bound parameters, column access, rows as JSON, and the unit's
// process-wide error state. No built-in raises; failures leave a code and a
// message in the error state.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/handles.h"
#include "core/value.h"
#include "lib/data/sqlitedb.h"
#include "lib/data/jsondoc.h"

class TBasicEngine;
class TLineList;
class TBasSqliteStmt;

extern const THandleKind kSqliteConnKind;
extern const THandleKind kSqliteStmtKind;

inline const QString kSqliteTag = QStringLiteral("BASIC_SQLITE");

class TBasSqliteConn final : public THandleObject {
public:
  TBasSqliteConn() = default;
  ~TBasSqliteConn() override;
  QString ClassName() const override { return QStringLiteral("TBasSqliteConn"); }

  TSqliteDatabase& Connection() { return FConnection; }
  const QString& Path() const { return FPath; }
  bool InTransaction() const { return FInTransaction; }

  void RegisterStatement(TBasSqliteStmt* stmt);
  void UnregisterStatement(TBasSqliteStmt* stmt);

  bool Open(const QString& path);
  bool OpenMemory() { return Open(QStringLiteral(":memory:")); }
  void Close();
  bool IsOpen() const { return FConnection.IsOpen(); }
  bool ExecSQL(const QString& sql);
  bool BeginTrans();
  bool Commit();
  bool Rollback();
  qint64 LastInsertId() const;
  qint64 RowsAffected() const;
  qint64 TotalChanges() const;
  bool TableExists(const QString& name);
  bool Backup(const QString& destination);
  bool Vacuum() { return ExecSQL(QStringLiteral("VACUUM")); }
  // A statement on this connection; nullptr with code 1, or with
  // `failCode` for a text it cannot run (sql_query# reports 5,
  // sql_prepare# 6).
  TBasSqliteStmt* Prepare(const QString& sql, int failCode = 6);
  // Parameters from the members of a JSON object (nil or not an object:
  // none bound).
  bool ExecSQLJson(const QString& sql, THandle params);
  TBasSqliteStmt* QueryJson(const QString& sql, THandle params);  // failures as sql_query#
  // Throw EBasicError when the query fails.
  TJsonPtr GetTables();
  TJsonPtr GetColumns(const QString& table);
  bool InsertJson(const QString& table, THandle data) { return WriteJsonRow(table, data, nullptr); }
  bool UpdateJson(const QString& table, THandle data, const QString& condition) {
    return WriteJsonRow(table, data, &condition);
  }

private:
  // INSERT (no condition) or UPDATE of one row from a JSON object, every
  // value bound as a parameter.
  bool WriteJsonRow(const QString& table, THandle data, const QString* condition);
  bool EndTransaction(const char* sql);
  TSqliteDatabase FConnection;
  QString FPath;
  bool FInTransaction = false;
  std::vector<TBasSqliteStmt*> FStatements;
  bool FReleased = false;  // the statement list is gone (destruction)
};

class TBasSqliteStmt final : public THandleObject {
public:
  TBasSqliteStmt(TBasSqliteConn* owner, const QString& sql);
  ~TBasSqliteStmt() override;
  QString ClassName() const override { return QStringLiteral("TBasSqliteStmt"); }

  TBasSqliteConn* Owner() const { return FOwner; }
  void ClearOwner() { FOwner = nullptr; }
  const QString& SQL() const { return FSQL; }
  bool Active() const { return FActive; }
  bool Eof() const { return FEof; }
  bool IsSelect() const { return FIsSelect; }

  int Step();
  void Reset();
  bool Execute();
  void BindStr(int index, const QString& text);
  void BindNum(int index, double value);
  void BindNull(int index);
  void ClearBindings() { FQuery->ClearBindings(); }
  void BindFromJson(THandle params);
  TJsonPtr RowToJson() const;
  TJsonPtr FetchAll();
  TJsonPtr FetchOne();  // nullptr when no row is left

  int ColCount() const;
  QString ColName(int index) const;
  int ColType(int index) const;
  int ColIndex(const QString& name) const;
  QString GetStr(int index) const;
  double GetNum(int index) const;
  bool IsNull(int index) const;
  bool IsBlob(int index) const;

  // The open result, the row under the cursor (the last row once past the
  // end), and the cursor, for the row readers.
  const TSqlResult* Result() const { return FResult ? &*FResult : nullptr; }
  const std::vector<TSqlValue>* CurrentRow() const;
  // Opens the result when it is not open; false with the message on failure.
  bool EnsureOpen(QString& error);
  void MoveFirst();
  void MoveNext();
  TSqliteStatement& Query() { return *FQuery; }
  void SetActive() { FActive = true; }
  void SetEofState(bool eof) { FEof = eof; }

  // Whether the text returns rows: it starts with SELECT, PRAGMA or EXPLAIN.
  static bool ClassifySelect(const QString& sql);

private:
  void Bind(int index, TSqlValue value);
  // The index is valid for the open result; code 9 otherwise.
  bool CheckColumn(int index) const;

  TBasSqliteConn* FOwner;
  std::unique_ptr<TSqliteStatement> FQuery;
  bool FActive = false;
  QString FSQL;
  bool FIsSelect = false;
  bool FEof = true;
  std::optional<TSqlResult> FResult;
  std::size_t FRow = 0;
};

// The unit's error state.
int SqliteLastError();
QString SqliteLastErrorMsg();
void SetSqliteError(int code, const QString& message);
void ClearSqliteError();
QString SqliteErrorText(int code);

void RegisterSqliteLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
