#pragma once
// The start-up download of the files the environment needs but does not
// ship: the translation table and the examples program. The server address
// is a setting, empty by default (no download), and only https addresses
// are used. Transfers run on a worker thread through libcurl, land in a
// temporary file beside the target and are renamed into place only while the
// target is still missing, so no user file is replaced and no partial file
// stays. Destroying the downloader aborts a running transfer.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <thread>

// The settings file of the host: "Settings.ini" in "TovikBasic" under the XDG
// configuration folder.
QString HostSettingsFile();

// The download server of the settings file ([Download] Server=https://host),
// without a trailing "/"; empty when unset or not an https address.
QString DownloadServerSetting(const QString& settingsFile);

struct TDownloadOptions {
  int ConnectTimeoutMs = 10000;
  int ResponseTimeoutMs = 30000;  // longest wait without receiving data
  qint64 MaxBytes = 64 * 1024 * 1024;  // a larger file fails the download
};

// GETs url into target. True only for status 200 with the body renamed into
// place; target is never replaced when it exists by then. abort, when set,
// cancels the transfer.
bool DownloadFile(const QString& url, const QString& target, const TDownloadOptions& options,
                  const std::atomic<bool>* abort = nullptr);

class TRequiredFilesDownload {
public:
  // onTranslations runs on the worker thread after a fresh translation table
  // arrived; it must only hand work to the UI thread, never block on it.
  TRequiredFilesDownload(QString server, QString translationsPath, QString examplesPath,
                         TDownloadOptions options, std::function<void()> onTranslations);
  ~TRequiredFilesDownload();  // aborts and waits for the worker
  TRequiredFilesDownload(const TRequiredFilesDownload&) = delete;
  TRequiredFilesDownload& operator=(const TRequiredFilesDownload&) = delete;

  // Starts the worker when there is a server and something is missing.
  void Start();
  bool Started() const { return FWorker.joinable(); }
  // Waits for the worker (tests).
  void Wait();

private:
  void Run();
  QString FServer, FTranslationsPath, FExamplesPath;
  TDownloadOptions FOptions;
  std::function<void()> FOnTranslations;
  std::atomic<bool> FAbort{false};
  std::thread FWorker;
};
