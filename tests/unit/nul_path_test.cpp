// A path holding U+0000 names nothing in any family: the system would read
// it only up to that character, so each built-in that takes a path must
// refuse it before touching the file system, and fail its family's way.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "lib/ai/raglib.h"
#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "lib/data/httplib.h"
#include "lib/data/sqlitelib.h"
#include "lib/data/ziplib.h"
#include "lib/runtime/configlib.h"
#include "lib/runtime/ioutilslib.h"
#include "lib/runtime/strlib.h"
#include "lib/runtime/strlistlib.h"
#include "lib/runtime/syslib.h"
#include "tests/unit/builtin_call.h"

namespace {

class NulPaths : public TBuiltinTest {
protected:
  NulPaths() {
    RegisterSysLib(Table);
    RegisterIOUtilsLib(Table);
    RegisterStrLib(Table);
    RegisterStrListLib(Table, nullptr, nullptr);
    RegisterConfigLib(Table);
    RegisterBase64Lib(Table);
    RegisterGzipLib(Table);
    RegisterZipLib(Table);
    RegisterHttpLib(Table, nullptr, nullptr);
    RegisterSqliteLib(Table, nullptr, nullptr);
    RegisterRAGLib(Table);
    FOldCurrent = QDir::currentPath();
    QDir::setCurrent(FDir.path());
  }
  ~NulPaths() override { QDir::setCurrent(FOldCurrent); }

  // Everything below the folder, with the first bytes of each file.
  QStringList Snapshot() const {
    QStringList out;
    QDirIterator it(FDir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      out += QDir(FDir.path()).relativeFilePath(path) + u'=' + QString::fromLatin1(ReadBytes(path).left(16));
    }
    out.sort();
    return out;
  }

  QTemporaryDir FDir;
  QString FOldCurrent;
};

// The name, U+0000 and a tail the system would never see.
TAsmData Cut(const char* name) { return S(QString::fromLatin1(name) + QChar(0) + QStringLiteral("zzz")); }

TEST_F(NulPaths, EveryPathTakingBuiltInRefusesThePath) {
  WriteBytes(FDir.filePath("victim.txt"), "keep");
  QDir(FDir.path()).mkdir("victimdir");
  const QStringList before = Snapshot();
  const THandle client = Call("http_client#@").p;
  const THandle list = Call("strings#@").p;
  const THandle memory = Call("sql_open#@").p;
  ASSERT_NE(memory, THandle(0));
  const THandle zipOut = Call("zipcreate#@$", {S("out.zip")}).p;
  ASSERT_NE(zipOut, THandle(0));

  // errorKey: the family's code built-in, nullptr for a family without one,
  // "raises" for a family that ends the run (want is then the message).
  struct Case {
    const char* key;
    std::vector<TAsmData> args;
    const char* errorKey;
    double code;
    double want = 0;
    const char* message = nullptr;
  };
  const std::vector<Case> cases = {
      // system: results, or a failed call with the mapped I/O text
      {"kill@$", {Cut("victim.txt")}, nullptr, 0},
      {"fileexists@$n", {Cut("victim.txt"), N(0)}, nullptr, 0},
      {"fileexists@$n", {Cut("victim.txt"), N(1)}, nullptr, 0},
      {"forcedirectories@$", {Cut("made")}, nullptr, 0},
      {"mkdir@$", {Cut("made")}, "raises", 0, 0, "Invalid filename"},
      {"rmdir@$", {Cut("victimdir")}, "raises", 0, 0, "Invalid filename"},
      {"chdir@$", {Cut("victimdir")}, "raises", 0, 0, "Invalid filename"},
      // files and folders: code 9, invalid argument
      {"file_readalltext$@$", {Cut("victim.txt")}, "ioerror@", 9},
      {"file_writealltext@$$", {Cut("victim.txt"), S("x")}, "ioerror@", 9},
      {"file_appendalltext@$$", {Cut("victim.txt"), S("x")}, "ioerror@", 9},
      {"file_readallbytes#@$", {Cut("victim.txt")}, "ioerror@", 9},
      {"file_copy@$$", {Cut("victim.txt"), S("copy.txt")}, "ioerror@", 9},
      {"file_copy@$$", {S("victim.txt"), Cut("copy.txt")}, "ioerror@", 9},
      {"file_move@$$", {Cut("victim.txt"), S("moved.txt")}, "ioerror@", 9},
      {"file_delete@$", {Cut("victim.txt")}, "ioerror@", 9},
      {"file_exists@$", {Cut("victim.txt")}, "ioerror@", 0},
      {"file_getsize@$", {Cut("victim.txt")}, "ioerror@", 0, -1},
      {"file_setlastwritetime@$n", {Cut("victim.txt"), N(1)}, "ioerror@", 9},
      {"file_createempty@$", {Cut("made")}, "ioerror@", 9},
      {"dir_create@$", {Cut("made")}, "ioerror@", 9},
      {"dir_delete@$", {Cut("victimdir")}, "ioerror@", 9},
      {"dir_exists@$", {Cut("victimdir")}, "ioerror@", 0},
      {"dir_getfiles$@$", {Cut(".")}, "ioerror@", 9},
      {"dir_setcurrent@$", {Cut("victimdir")}, "ioerror@", 9},
      // text files of the string family: the file error
      {"opentext$@$$", {Cut("victim.txt"), S("utf-8")}, "strerror@", 4},
      {"savetext$@$$$", {Cut("victim.txt"), S("utf-8"), S("x")}, "strerror@", 4},
      // string lists and configuration files raise
      {"strings_loadfromfile@#$$", {H(list), Cut("victim.txt"), S("utf-8")}, "raises", 0, 0,
       "Cannot open file"},
      {"strings_savetofile@#$$", {H(list), Cut("victim.txt"), S("utf-8")}, "raises", 0, 0,
       "Cannot create file"},
      {"cfg_open#@$", {Cut("victim.txt")}, "raises", 0, 0, "Invalid characters in path"},
      {"cfg_open_auto#@$", {Cut("./victim.txt")}, "raises", 0, 0, "Invalid characters in path"},
      // Base64 and zlib files: their file codes
      {"b64encodefile$@$", {Cut("victim.txt")}, "b64error@", 3},
      {"b64decodefile@$$", {S("a2VlcA=="), Cut("victim.txt")}, "b64error@", 3},
      {"gzipfile@$$", {Cut("victim.txt"), S("out.z")}, "gziperror@", 4},
      {"gzipfile@$$", {S("victim.txt"), Cut("out.z")}, "gziperror@", 4},
      {"gunzipfile@$$", {Cut("victim.txt"), S("out.txt")}, "gziperror@", 4},
      // zip archives: code 3
      {"zipcreate#@$", {Cut("victim.txt")}, "ziperror@", 3},
      {"zipopen#@$", {Cut("victim.txt")}, "ziperror@", 3},
      {"zipadd@#$$", {H(zipOut), Cut("victim.txt"), S("e")}, "ziperror@", 3},
      {"zipquick@$$", {Cut("victim.txt"), S("q.zip")}, "ziperror@", 3},
      {"zipquick@$$", {S("victim.txt"), Cut("q.zip")}, "ziperror@", 3},
      {"unzipquick@$$", {Cut("victim.txt"), S("out")}, "ziperror@", 3},
      // HTTP files: code 7, before any request
      {"http_download@#$$", {H(client), S("http://127.0.0.1:1/"), Cut("victim.txt")}, "http_error@", 7},
      {"http_simpledownload@$$", {S("http://127.0.0.1:1/"), Cut("victim.txt")}, "http_error@", 7},
      {"http_savebody@#$", {H(client), Cut("victim.txt")}, "http_error@", 7},
      {"http_upload$@#$$", {H(client), S("http://127.0.0.1:1/"), Cut("victim.txt")}, "http_error@", 7},
      {"http_postfile$@#$$$", {H(client), S("http://127.0.0.1:1/"), S("f"), Cut("victim.txt")},
       "http_error@", 7},
      // SQLite: open code 12, backup code 15
      {"sql_open#@$", {Cut("victim.txt")}, "sql_error@", 12},
      {"sql_backup@#$", {H(memory), Cut("victim.txt")}, "sql_error@", 15},
      // retrieval engines raise
      {"rag#@$", {Cut("victimdir")}, "raises", 0, 0, "Invalid characters in path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (c.errorKey && !strcmp(c.errorKey, "raises")) {
      EXPECT_TRUE(Raised(c.key, c.args).contains(QLatin1String(c.message))) << Error(c.key, c.args);
      continue;
    }
    const TAsmData r = Call(c.key, c.args);
    EXPECT_EQ(r.n, c.want);
    EXPECT_EQ(r.s, QString());
    EXPECT_EQ(r.p, THandle(0));
    if (c.errorKey) {
      EXPECT_EQ(Num(c.errorKey), c.code);
    }
  }

  EXPECT_EQ(Num("zipclose@#", {H(zipOut)}), 1);
  QFile::remove(FDir.filePath("out.zip"));
  EXPECT_EQ(QDir::currentPath(), FDir.path());
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
