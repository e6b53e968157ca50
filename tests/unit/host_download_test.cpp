// The required-file download against a server on 127.0.0.1: success, 404,
// time-out, abort, a target that appeared meanwhile, the setting, and the
// hand-back that reloads the translation table in the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "fake_http_server.h"
#include "host/download.h"
#include "host_window_support.h"
#include "test_files.h"

namespace {

// Each path set answers 200 with its body, unknown paths 404, and silent
// paths accept the request and never answer.
class TLocalServer {
public:
  // The handler captures this and runs on the server's thread while the test thread fills the
  // tables, so both sides take FLock before touching FBodies or FSilentPaths.
  TLocalServer()
      : FServer([this](const TFakeRequest& req) {
          std::lock_guard lock(FLock);
          TFakeResponse r;
          // Silence is looked up first, so a path that is both set and silent stays silent. The
          // ten-minute delay outlasts the time-outs used here, which to a client is no answer at
          // all.
          if (FSilentPaths.count(req.Path())) r.delayMs = 600000;
          else if (auto it = FBodies.find(req.Path()); it != FBodies.end()) r.body = it->second;
          else r = TFakeResponse::Text(404, "not found");
          return r;
        }) {}
  QString Base() const { return FServer.UrlText(""); }
  void Set(const QByteArray& path, const QByteArray& body) {
    std::lock_guard lock(FLock);
    FBodies[path] = body;
  }
  void SetSilent(const QByteArray& path) {
    std::lock_guard lock(FLock);
    FSilentPaths.insert(path);
  }
  int Requests() const { return FServer.RequestCount(); }
  int HangUps() const { return FServer.HangUps(); }

private:
  std::mutex FLock;
  std::map<QByteArray, QByteArray> FBodies;
  std::set<QByteArray> FSilentPaths;
  TFakeHttpServer FServer;  // last: its thread stops before the tables go
};

const char* kTablePath = "/assets/devenv/Translations.ini";
const char* kExamplesPath = "/assets/examples/ExamplesBrowser.bas";
}  // namespace

TEST(HostDownload, ServerSettingIsHttpsOnly) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Settings.ini");
  EXPECT_EQ(DownloadServerSetting(file), "");  // no file: no download
  // Rewrites the same file for each case. Truncating drops the previous text, and closing before
  // the setting is read puts the buffered bytes on disk.
  auto with = [&](const QByteArray& text) {
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    return DownloadServerSetting(file).toStdString();
  };
  // The slash at the end is dropped, so a path that starts with one can be appended directly.
  EXPECT_EQ(with("[Download]\nServer=https://example.org/\n"), "https://example.org");
  EXPECT_EQ(with("[download]\nserver = \"https://example.org:8443\"\n"), "https://example.org:8443");
  EXPECT_EQ(with("[Download]\nServer=http://example.org\n"), "");
  EXPECT_EQ(with("[Download]\nServer=ftp://example.org\n"), "");
  // A scheme without a host counts as no server, just like an empty value.
  EXPECT_EQ(with("[Download]\nServer=https://\n"), "");
  EXPECT_EQ(with("[Download]\nServer=\n"), "");
  EXPECT_EQ(with("[Other]\nServer=https://example.org\n"), "");
}

TEST(HostDownload, FileSuccessNotFoundTimeOutAndAbort) {
  TLocalServer server;
  server.Set("/ok", "body bytes");
  server.SetSilent("/silent");
  QTemporaryDir dir;
  // Short limits let the silent path fail quickly.
  const TDownloadOptions quick{2000, 300};

  EXPECT_TRUE(DownloadFile(server.Base() + "/ok", dir.filePath("ok.txt"), quick));
  EXPECT_EQ(ReadBytes(dir.filePath("ok.txt")), "body bytes");

  EXPECT_FALSE(DownloadFile(server.Base() + "/nope", dir.filePath("nope.txt"), quick));
  EXPECT_FALSE(QFile::exists(dir.filePath("nope.txt")));

  // The server holds this request for ten minutes, so the failure has to come from the client's
  // own limit.
  EXPECT_FALSE(DownloadFile(server.Base() + "/silent", dir.filePath("late.txt"), quick));
  EXPECT_FALSE(QFile::exists(dir.filePath("late.txt")));

  TDownloadOptions small = quick;
  small.MaxBytes = 4;  // "body bytes" is larger
  EXPECT_FALSE(DownloadFile(server.Base() + "/ok", dir.filePath("big.txt"), small));
  EXPECT_FALSE(QFile::exists(dir.filePath("big.txt")));

  // The flag is already set before the call, so this covers an abort known from the start. An
  // abort in the middle of a transfer is covered by the test that closes the window.
  std::atomic<bool> abort{true};
  EXPECT_FALSE(DownloadFile(server.Base() + "/silent", dir.filePath("gone.txt"), {}, &abort));

  // A file that appeared meanwhile is never replaced.
  QFile mine(dir.filePath("mine.txt"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("the user's own");
  mine.close();
  EXPECT_FALSE(DownloadFile(server.Base() + "/ok", dir.filePath("mine.txt"), quick));
  EXPECT_EQ(ReadBytes(dir.filePath("mine.txt")), "the user's own");

  EXPECT_FALSE(DownloadFile("file:///etc/passwd", dir.filePath("p.txt"), quick));
  // No partial or temporary file is left anywhere.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"mine.txt", "ok.txt"}));
}

TEST(HostDownload, NothingMissingMeansNoRequest) {
  TLocalServer server;
  QTemporaryDir dir;
  // Opening for writing creates an empty file, and the temporary QFile closes it at the end of the
  // statement. Being there is enough: an empty file counts as present.
  QFile(dir.filePath("t.ini")).open(QIODevice::WriteOnly);
  QFile(dir.filePath("e.bas")).open(QIODevice::WriteOnly);
  TRequiredFilesDownload d(server.Base(), dir.filePath("t.ini"), dir.filePath("e.bas"), {}, [] {});
  d.Start();
  EXPECT_FALSE(d.Started());
  // Here both files are missing, but an empty server address means there is nowhere to ask, so
  // nothing starts.
  TRequiredFilesDownload none(QString(), dir.filePath("x.ini"), dir.filePath("y.bas"), {}, [] {});
  none.Start();
  EXPECT_FALSE(none.Started());
  EXPECT_EQ(server.Requests(), 0);
}

namespace {
// A window whose application folder has no table yet and whose download
// server is the local one.
struct TDownloadingHost {
  explicit TDownloadingHost(const QString& server) {
    THostOptions o;
    // A fresh temporary folder holds no table, which is what makes the window start a download
    // while it is being constructed.
    o.AppFolder = App.path();
    o.DocumentsFolder = Docs.path();
    o.ReadSettings = false;
    o.DownloadServer = server;
    o.Dialogs = &Dialogs;
    Window = std::make_unique<TfrmMain>(o);
  }
  QStringList Lines() const { return Window->Console()->Lines().Lines(); }
  QTemporaryDir App, Docs;
  TScriptedDialogs Dialogs;
  // Declared last so that it is destroyed first: the window was given a pointer to Dialogs and
  // works in both temporary folders.
  std::unique_ptr<TfrmMain> Window;
};

// Runs the event loop while waiting, because the downloaded table reaches the window through it.
// The condition is tested once more after the loop, so one met in the last round still counts.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}
}  // namespace

TEST(HostDownload, FreshTableIsLoadedIntoTheWindow) {
  TLocalServer server;
  server.Set(kTablePath,
             "[en]\r\nReadyMsg=Bereit.\r\nWelcomeDesktopTip=Tipp eins\r\nWelcomeModeTip=Tipp zwei\r\n"
             "TranslationsLoaded=Geladen.\r\nStatusNoFile=(keine Datei)\r\n");
  server.Set(kExamplesPath, "PRINT \"examples\"\r\n");
  TDownloadingHost h(server.Base());
  EXPECT_EQ(h.Lines().at(1), "WelcomeDesktopTip");  // keys until the table arrives
  ASSERT_TRUE(WaitFor([&] { return h.Lines().contains("Geladen."); }));
  // The tips take the place of the keys printed earlier, at the same positions, and only the
  // loaded message is added at the end.
  EXPECT_EQ(h.Lines(), QStringList({"Tovik BASIC v1.8 (BETA)", "Tipp eins", "Tipp zwei", "",
                                    "Bereit.", "", "Geladen."}));
  EXPECT_EQ(h.Window->findChild<QLabel*>("lblStatusFile")->text(), "(keine Datei)");
  // The loaded message proves only that the table arrived. The examples file may still be on its
  // way, so the test waits before reading it.
  h.Window->Download()->Wait();
  EXPECT_EQ(ReadBytes(h.Docs.filePath("TovikBasic/ExamplesBrowser.bas")), "PRINT \"examples\"\r\n");
}

TEST(HostDownload, MissingTableChangesNothing) {
  TLocalServer server;  // answers 404 for everything
  TDownloadingHost h(server.Base());
  const QStringList before = h.Lines();
  // Wait covers the transfers, and the event round after it delivers anything they queued for the
  // window, so a late change to the lines would show below.
  h.Window->Download()->Wait();
  QCoreApplication::processEvents();
  // One request for each file: a 404 for the table neither stops the examples request nor causes a
  // retry.
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_EQ(h.Lines(), before);
  EXPECT_FALSE(QFile::exists(h.App.filePath("Translations.ini")));
  EXPECT_EQ(QDir(h.App.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(HostDownload, ClosingAbortsARunningTransfer) {
  TLocalServer server;
  server.SetSilent(kTablePath);
  auto h = std::make_unique<TDownloadingHost>(server.Base());
  ASSERT_TRUE(h->Window->Download()->Started());
  // Closing does not sit out the 30-second response time-out: it hangs up.
  ASSERT_TRUE(WaitFor([&] { return server.Requests() == 1; }));
  // Destroys only the window. The host keeps its temporary folder, so the check for a leftover
  // table still looks at a real folder.
  h->Window.reset();
  // The server may notice the hang-up a little after the window is gone, hence the wait. WaitFor
  // gives up after 10 seconds, so a hang-up seen here is not the 30-second time-out.
  EXPECT_TRUE(WaitFor([&] { return server.HangUps() == 1; }));
  EXPECT_FALSE(QFile::exists(h->App.filePath("Translations.ini")));
}
