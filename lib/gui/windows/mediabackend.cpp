#include "lib/gui/windows/mediabackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "core/interrupt.h"
#include "core/registry.h"

int MediaStateNumber(TMediaState s) {
  switch (s) {
    case TMediaState::Unavailable: return 0;
    case TMediaState::Stopped: return 1;
    case TMediaState::Playing: return 2;
  }
  return 0;
}

namespace {

// Qt 6.4 picks GStreamer on Linux, and its player crashes in its
// constructor where GStreamer's base plugins are missing; the FFmpeg
// backend comes in the same package and needs nothing else. A backend the
// user chose through the environment stays.
void ChooseQtBackend() {
  static const bool chosen = [] {
    if (!qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) return true;
    for (const QString& dir : QCoreApplication::libraryPaths())
      if (QFileInfo::exists(dir + QStringLiteral("/multimedia/libffmpegmediaplugin.so"))) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        break;
      }
    return true;
  }();
  (void)chosen;
}

class TQtMediaBackend : public QObject, public IMediaBackend {
public:
  TQtMediaBackend() {
    ChooseQtBackend();
    FSink = std::make_unique<QVideoSink>();
    // Qt 6.4's FFmpeg backend crashes rendering sound without an output
    // device, so a machine without one plays no sound (and sound-only
    // media do not advance there).
    if (!QMediaDevices::audioOutputs().isEmpty()) FAudio = std::make_unique<QAudioOutput>();
    FPlayer = std::make_unique<QMediaPlayer>();
    if (FAudio) FPlayer->setAudioOutput(FAudio.get());
    // Video only advances while it is shown somewhere: even an invisible
    // player renders into a sink, which converts nothing unless asked.
    FPlayer->setVideoSink(FSink.get());
    connect(FPlayer.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString&) {
      if (e != QMediaPlayer::NoError) FFailed = true;
    });
    // Frames may come from the decoder's thread: the context queues them.
    connect(FSink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      if (FFrames && !FPlayer->source().isEmpty()) FFrames(frame.toImage());
    });
  }

  ~TQtMediaBackend() override {
    FPlayer->stop();
    FPlayer.reset();  // before the sink and the output it renders into
  }

  bool Open(const QString& path) override {
    FFailed = false;
    FPlayer->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    {
      // Qt opens in the background; BASIC events that come meanwhile are
      // dropped, as while any other event function runs.
      TCallbackGuard guard;
      QElapsedTimer clock;
      clock.start();
      while (Opening() && !clock.hasExpired(kMediaOpenBoundMs) && !PollStopRequest()) {
        QEventLoop loop;
        connect(FPlayer.get(), &QMediaPlayer::mediaStatusChanged, &loop, &QEventLoop::quit);
        connect(FPlayer.get(), &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(25, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
      }
    }
    if (State() == TMediaState::Unavailable || FFailed) {
      Clear();
      return false;
    }
    return true;
  }

  void Clear() override {
    FPlayer->stop();
    FPlayer->setSource(QUrl());
    if (FFrames) FFrames(QImage());
  }

  void Play() override {
    if (State() != TMediaState::Unavailable) FPlayer->play();
  }

  void Pause() override {
    if (FPlayer->playbackState() == QMediaPlayer::PlayingState) FPlayer->pause();
  }

  TMediaState State() const override {
    if (FPlayer->source().isEmpty()) return TMediaState::Unavailable;
    switch (FPlayer->mediaStatus()) {
      case QMediaPlayer::NoMedia:
      case QMediaPlayer::LoadingMedia:
      case QMediaPlayer::InvalidMedia: return TMediaState::Unavailable;
      case QMediaPlayer::EndOfMedia: return TMediaState::Stopped;
      default: break;
    }
    return FPlayer->playbackState() == QMediaPlayer::PlayingState ? TMediaState::Playing : TMediaState::Stopped;
  }

  std::int64_t DurationMs() const override {
    return State() == TMediaState::Unavailable ? 0 : FPlayer->duration();
  }
  std::int64_t PositionMs() const override { return FPlayer->position(); }
  void SetPositionMs(std::int64_t ms) override { FPlayer->setPosition(ms); }

  float Volume() const override { return FVolume; }
  void SetVolume(float v) override {
    FVolume = v;
    if (FAudio) FAudio->setVolume(v);
  }

  void SetFrameSink(std::function<void(const QImage&)> sink) override { FFrames = std::move(sink); }

private:
  bool Opening() const {
    const QMediaPlayer::MediaStatus s = FPlayer->mediaStatus();
    return !FFailed && (s == QMediaPlayer::LoadingMedia || s == QMediaPlayer::NoMedia);
  }

  std::unique_ptr<QVideoSink> FSink;
  std::unique_ptr<QAudioOutput> FAudio;
  std::unique_ptr<QMediaPlayer> FPlayer;
  std::function<void(const QImage&)> FFrames;
  float FVolume = 1;
  bool FFailed = false;
};

TMediaBackendFactory& Factory() {
  static TMediaBackendFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<IMediaBackend> MakeQtMediaBackend() { return std::make_unique<TQtMediaBackend>(); }

std::unique_ptr<IMediaBackend> MakeMediaBackend() {
  const TMediaBackendFactory& f = Factory();
  return f ? f() : MakeQtMediaBackend();
}

void SetMediaBackendFactory(TMediaBackendFactory factory) { Factory() = std::move(factory); }
