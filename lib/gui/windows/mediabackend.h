#pragma once
// The platform player behind media players and media controls, as a small
// interface: the media objects keep their state machine (load rules, poll,
// events) to themselves and only ask the backend to open, play and report.
// The real backend is QtMultimedia; tests install a fake through
// SetMediaBackendFactory.

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The platform's playing state. BASIC numbers it 0 unavailable, 1 stopped,
// 2 playing (MediaStateNumber).
enum class TMediaState : std::uint8_t { Unavailable, Playing, Stopped };

int MediaStateNumber(TMediaState s);

class IMediaBackend {
public:
  virtual ~IMediaBackend() = default;

  // Opens a local file in place of what is loaded. Returns once the
  // platform has decided, within a bound: false when it cannot play the
  // file (nothing is loaded then).
  virtual bool Open(const QString& path) = 0;
  // Releases the media: the state becomes Unavailable.
  virtual void Clear() = 0;
  virtual void Play() = 0;
  // Halts playback and keeps the position.
  virtual void Pause() = 0;
  virtual TMediaState State() const = 0;
  // Milliseconds; 0 while nothing is loaded.
  virtual std::int64_t DurationMs() const = 0;
  virtual std::int64_t PositionMs() const = 0;
  virtual void SetPositionMs(std::int64_t ms) = 0;
  // 0..1.
  virtual float Volume() const = 0;
  virtual void SetVolume(float v) = 0;
  // Video frames as they are shown, for the objects that draw them; a null
  // image when the picture goes. Without a sink frames are not converted.
  virtual void SetFrameSink(std::function<void(const QImage&)> sink) = 0;
};

using TMediaBackendFactory = std::function<std::unique_ptr<IMediaBackend>()>;

// A backend for a new media object: the installed factory's, else Qt's.
std::unique_ptr<IMediaBackend> MakeMediaBackend();
// Installs a factory (tests); an empty one restores QtMultimedia.
void SetMediaBackendFactory(TMediaBackendFactory factory);

// The QtMultimedia backend itself, whatever factory is installed.
std::unique_ptr<IMediaBackend> MakeQtMediaBackend();
// Longest wait for the platform to open a file.
inline constexpr int kMediaOpenBoundMs = 10000;
