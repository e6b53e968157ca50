#include "host/download.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <chrono>
#include <curl/curl.h>

#include "host/translations.h"

QString HostSettingsFile() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(config).filePath(QStringLiteral("TovikBasic/Settings.ini"));
}

QString DownloadServerSetting(const QString& settingsFile) {
  QString server;
  for (const auto& [name, value] : ReadIniSection(settingsFile, QStringLiteral("Download")))
    if (name.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0) server = value.trimmed();
  const QUrl url(server, QUrl::StrictMode);
  if (server.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") ||
      url.host().isEmpty())
    return QString();
  while (server.endsWith(QLatin1Char('/'))) server.chop(1);
  return server;
}

namespace {

using Clock = std::chrono::steady_clock;

struct TTransfer {
  QTemporaryFile* file;
  const std::atomic<bool>* abort;
  int responseTimeoutMs;
  Clock::time_point lastData;
  bool writeFailed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const qint64 n = qint64(size * count);
  if (t->file->write(data, n) != n) {
    t->writeFailed = true;
    return 0;  // makes curl fail the transfer
  }
  t->lastData = Clock::now();
  return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransfer*>(user);
  if (t->abort && t->abort->load()) return 1;
  const auto idle =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t->lastData).count();
  return idle > t->responseTimeoutMs ? 1 : 0;
}

}  // namespace

bool DownloadFile(const QString& url, const QString& target, const TDownloadOptions& options,
                  const std::atomic<bool>* abort) {
  const QUrl parsed(url);
  if (!parsed.isValid() ||
      (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))
    return false;
  const QFileInfo info(target);
  QTemporaryFile file(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX.part")));
  if (!file.open()) return false;  // created exclusively, removed unless renamed

  CURL* curl = curl_easy_init();
  if (!curl) return false;
  TTransfer transfer{&file, abort, options.ResponseTimeoutMs, Clock::now()};
  const QByteArray urlBytes = parsed.toEncoded();
  curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.ConnectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);

  if (rc != CURLE_OK || status != 200 || transfer.writeFailed || !file.flush()) return false;
  // The rename fails when the target appeared meanwhile, so a file the user
  // made is kept; the temporary file then goes away with `file`.
  if (!file.rename(target)) return false;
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
  FAbort = true;
  Wait();
}

void TRequiredFilesDownload::Start() {
  if (FServer.isEmpty() || FWorker.joinable()) return;
  if (QFileInfo::exists(FTranslationsPath) && QFileInfo::exists(FExamplesPath)) return;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  FWorker = std::thread([this] { Run(); });
}

void TRequiredFilesDownload::Wait() {
  if (!FWorker.joinable()) return;
  FWorker.join();
  curl_global_cleanup();
}

void TRequiredFilesDownload::Run() {
  try {
    bool tableArrived = false;
    if (!QFileInfo::exists(FTranslationsPath))
      tableArrived = DownloadFile(FServer + QStringLiteral("/assets/devenv/Translations.ini"),
                                  FTranslationsPath, FOptions, &FAbort);
    if (!FAbort && !QFileInfo::exists(FExamplesPath))
      DownloadFile(FServer + QStringLiteral("/assets/examples/ExamplesBrowser.bas"), FExamplesPath,
                   FOptions, &FAbort);
    if (tableArrived && !FAbort && FOnTranslations) FOnTranslations();
  } catch (...) {
    // Download failures are silent: the window keeps showing keys.
  }
}
