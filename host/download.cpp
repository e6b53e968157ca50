/*
 * Fetches missing files from a configured server on a worker thread. The server address comes from
 * the settings file, and an empty one keeps Start from doing anything. Run then asks for each
 * absent file in turn through DownloadFile, which writes to a temporary file and renames it after
 * a complete transfer. A shared atomic flag lets the destructor cut a running transfer short
 * before it joins the thread.
 */
#include "host/download.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include "core/extension.h"
#include "host/translations.h"
#include "lib/net/curlclient.h"

QString HostSettingsFile() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(config).filePath(QStringLiteral("TovikBasic/Settings.ini"));
}

QString DownloadServerSetting(const QString& settingsFile) {
  QString server;
  // The key is matched without regard to case, and if it occurs more than once the last value
  // wins.
  for (const auto& [name, value] : ReadIniSection(settingsFile, QStringLiteral("Download")))
    if (name.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0) server = value.trimmed();
  const QUrl url(server, QUrl::StrictMode);
  if (server.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") ||
      url.host().isEmpty())
    return QString();
  while (server.endsWith(QLatin1Char('/'))) server.chop(1);
  return server;
}

bool DownloadFile(const QString& url, const QString& target, const TDownloadOptions& options,
                  const std::atomic<bool>* abort) {
  const QUrl parsed(url);
  if (!parsed.isValid() ||
      (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))
    return false;
  const QFileInfo info(target);
  // The temporary file is made in the target's own folder, so the rename needs no copy across file
  // systems. That folder must already exist, or open() fails.
  QTemporaryFile file(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX.part")));
  if (!file.open()) return false;  // created exclusively, removed unless renamed

  TCurlRequest request;
  request.url = parsed.toEncoded();
  request.connectTimeoutMs = options.ConnectTimeoutMs;
  request.idleTimeoutMs = options.ResponseTimeoutMs;
  // A redirect is not followed, so its 3xx status fails the test for 200 below.
  request.followRedirects = false;
  request.maxBodyBytes = options.MaxBytes;
  // A short write, as on a full disk, returns false to report that the data was not taken.
  request.onData = [&file](QByteArrayView data) { return file.write(data.data(), data.size()) == data.size(); };
  if (abort) request.abortRequested = [abort] { return abort->load(); };
  // libcurl lives in the extension, loaded here only when a download runs.
  TCurlResponse response;
  QString error;
  // flush() pushes out buffered data, so a late write error is noticed before the file gets its
  // final name.
  if (!Extension().HttpPerform(request, response, error) || response.status != 200 || !file.flush())
    return false;
  // The rename fails when the target appeared meanwhile, so a file the user
  // made is kept; the temporary file then goes away with `file`.
  if (!file.rename(target)) return false;
  // Without this the destructor would delete the file under its new name.
  file.setAutoRemove(false);
  return true;
}

TRequiredFilesDownload::TRequiredFilesDownload(QString server, QString translationsPath,
                                               QString examplesPath, TDownloadOptions options,
                                               std::function<void()> onTranslations)
    : FServer(std::move(server)),
      FTranslationsPath(std::move(translationsPath)),
      FExamplesPath(std::move(examplesPath)),
      FOptions(options),
      FOnTranslations(std::move(onTranslations)) {}

TRequiredFilesDownload::~TRequiredFilesDownload() {
  // Set before the join; otherwise the destructor would wait for the transfer to end or time out.
  FAbort = true;
  Wait();
}

void TRequiredFilesDownload::Start() {
  // A finished worker stays joinable until Wait, so a second Start before then does nothing.
  if (FServer.isEmpty() || FWorker.joinable()) return;
  if (QFileInfo::exists(FTranslationsPath) && QFileInfo::exists(FExamplesPath)) return;
  FWorker = std::thread([this] { Run(); });
}

void TRequiredFilesDownload::Wait() {
  if (!FWorker.joinable()) return;
  FWorker.join();
}

// Runs on the worker thread. An exception leaving a thread function would end the program, hence
// the catch around everything.
void TRequiredFilesDownload::Run() {
  try {
    bool tableArrived = false;
    // Existence is checked again for each file, as one may have appeared since Start.
    if (!QFileInfo::exists(FTranslationsPath))
      tableArrived = DownloadFile(FServer + QStringLiteral("/assets/devenv/Translations.ini"),
                                  FTranslationsPath, FOptions, &FAbort);
    if (!FAbort && !QFileInfo::exists(FExamplesPath))
      DownloadFile(FServer + QStringLiteral("/assets/examples/ExamplesBrowser.bas"), FExamplesPath,
                   FOptions, &FAbort);
    // Called only if this run fetched the table, and after the examples attempt, so a slow second
    // download delays it.
    if (tableArrived && !FAbort && FOnTranslations) FOnTranslations();
  } catch (...) {
    // Download failures are silent: the window keeps showing keys.
  }
}
