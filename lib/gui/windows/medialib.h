#pragma once
// Media players and media controls of BASIC programs. A player
// (TBasMediaPlayer) is invisible and lives in the runtime-object registry;
// a control (TBasMediaPlayerControl) sits in a window and shows the video
// inside its bounds. Each plays through a TMediaSession: the platform
// player behind IMediaBackend, the file loaded (a downloaded copy for a
// URL) and the 100 ms poll that reports state changes and the end of
// playback to BASIC.

#include <QImage>
#include <QString>
#include <QStringView>
#include <memory>

#include "lib/gui/frame/guiobject.h"
#include "lib/gui/windows/mediabackend.h"

class QTimer;
class TBasicEngine;
class TFunctionTable;
class TGuiCall;
class TLineList;

extern const THandleKind kMediaPlayerKind;
extern const THandleKind kMediaControlKind;

class TMediaSession {
public:
  // Polls from now on for `owner`, whose family carries the "statechanged"
  // and "end" events.
  explicit TMediaSession(TGuiObject& owner);
  ~TMediaSession();
  TMediaSession(const TMediaSession&) = delete;
  TMediaSession& operator=(const TMediaSession&) = delete;

  // Loads a file or an http(s) URL (argument 1 of the call); a failure is
  // recorded on the call: 6 failed to download or open, 7 no such file.
  void Load(TGuiCall& c);
  void Play();
  void Pause();
  // Halts playback; the position goes back to 0.
  void Stop();
  // Releases the media without a state event; a downloaded copy stays
  // until the next load or the object's end.
  void Clear();

  TMediaState State() const;
  // 1 while nothing is loaded, when writes are ignored too.
  float Volume() const;
  void SetVolume(double v);
  // Seconds in single precision.
  float Duration() const;
  float Position() const;
  // Clamped to 0..duration; ignored while nothing is loaded.
  void SetPosition(double seconds);
  // The local file loaded (a URL's downloaded copy); empty when none.
  const QString& FileName() const { return FFileName; }
  const QString& TempFile() const { return FTempFile; }

  // One tick: a changed state raises "statechanged" with its number and,
  // from playing to stopped, "end" after it.
  void Poll();
  // No more ticks (the engine goes).
  void StopPolling();
  bool Polling() const;
  // Video frames go to `sink` (a null image when the picture goes).
  void ShowFrames(std::function<void(const QImage&)> sink);
  IMediaBackend& Backend() { return *FBackend; }

private:
  void Release();
  void DeleteTempFile();
  bool Open(const QString& path, const QString& name);

  TGuiObject& FOwner;
  std::unique_ptr<IMediaBackend> FBackend;
  QTimer* FTimer;
  std::function<void(const QImage&)> FFrames;
  QString FFileName, FTempFile;
  TMediaState FLastState = TMediaState::Unavailable;
  int FPolling = 0;
};

class TBasMediaPlayer : public TGuiObject {
public:
  TBasMediaPlayer();
  QString ClassName() const override { return QStringLiteral("TBasMediaPlayer"); }
  TMediaSession& Media() { return FMedia; }
  TEventReport EventReport(bool withResult) const override;
  void ForgetEngine() override;

private:
  TMediaSession FMedia;
};

class TBasMediaPlayerControl : public TGuiControl {
public:
  TBasMediaPlayerControl();
  QString ClassName() const override { return QStringLiteral("TBasMediaPlayerControl"); }
  TMediaSession& Media() { return FMedia; }
  void ForgetEngine() override;
  bool PaintsItself() const override { return true; }
  // The last frame, scaled to fit and centred.
  void PaintContent(QPainter& p) override;

private:
  QImage FFrame;
  TMediaSession FMedia;  // after the frame it draws into
};

// The extension a URL's download is saved with: the text after the last
// "." behind every "/", "\" and ":", cut at "?" and "#"; ".tmp" when that
// is empty or holds anything but 1 to 16 ASCII letters and digits.
QString MediaUrlExtension(QStringView url);
// Downloads a media URL into a new, exclusively created file
// "tvk_media_<17 digits>_<number><extension>" in the temporary folder; the
// path, or empty after any failure (nothing is left behind then).
QString DownloadMediaToTempFile(const QString& url);

void RegisterMediaPlayerLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
