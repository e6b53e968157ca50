// Media players and controls: the state machine (poll, state and end events,
// the guard, freeing from an event, the engine going) on a fake backend,
// the volume and position rules, the control's input events and failure
// reports, downloads into temporary files from a loopback server, and a
// smoke test of the real QtMultimedia backend with generated media.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

#include "core/registry.h"
#include "lib/gui/windows/medialib.h"
#include "tests/unit/fake_http_server.h"
#include "tests/unit/gui_harness.h"

namespace {

// A platform player that opens files beginning "MEDIA" (2.5 seconds long)
// and changes state only when told, so every tick is known.
class TFakeMedia : public IMediaBackend {
public:
  // Public, so that a test can play the platform's part: writing Stopped here is the media
  // reaching its end.
  TMediaState state = TMediaState::Unavailable;
  std::int64_t duration = 0, position = 0;
  float volume = 1;
  QString opened;

  // A file that cannot be opened or does not begin with the five letters leaves the state
  // Unavailable and the duration 0; the position starts over either way. "MEDIA tune" opens, "not
  // media" does not.
  bool Open(const QString& path) override {
    QFile f(path);
    const bool media = f.open(QIODevice::ReadOnly) && f.read(5) == "MEDIA";
    opened = path;
    state = media ? TMediaState::Stopped : TMediaState::Unavailable;
    duration = media ? 2500 : 0;
    position = 0;
    return media;
  }
  void Clear() override {
    state = TMediaState::Unavailable;
    duration = position = 0;
  }
  void Play() override {
    if (state != TMediaState::Unavailable) state = TMediaState::Playing;
  }
  void Pause() override {
    if (state == TMediaState::Playing) state = TMediaState::Stopped;
  }
  TMediaState State() const override { return state; }
  std::int64_t DurationMs() const override { return duration; }
  std::int64_t PositionMs() const override { return position; }
  // Takes the number as it comes, and so does SetVolume: the limits the tests expect must be kept
  // by the caller.
  void SetPositionMs(std::int64_t ms) override { position = ms; }
  float Volume() const override { return volume; }
  void SetVolume(float v) override { volume = v; }
  void SetFrameSink(std::function<void(const QImage&)>) override {}
};

// TMPDIR pointed at a fresh folder for the test's lifetime.
class TTempFolder {
public:
  // FDir is declared before FOld, so the folder is made and the old value read before TMPDIR
  // changes.
  TTempFolder() : FOld(qgetenv("TMPDIR")) { qputenv("TMPDIR", FDir.path().toLocal8Bit()); }
  ~TTempFolder() {
    // qgetenv gives a null array for a variable that was not set and an empty one for an empty
    // value; the first is removed again, the second put back.
    if (FOld.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", FOld);
  }
  QString Path() const { return FDir.path(); }
  QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files, QDir::Name); }

private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

// Takes the handle of a player or of a control. A handle that is neither throws, so the test fails
// with a message and does not go through a null pointer.
TMediaSession& SessionOf(THandle h) {
  if (auto* p = ResolveHandle<TBasMediaPlayer>(h, kMediaPlayerKind)) return p->Media();
  auto* c = ResolveHandle<TBasMediaPlayerControl>(h, kMediaControlKind);
  if (!c) throw std::runtime_error("no media object");
  return c->Media();
}

// A player p# with its state and end functions, and functions that act on it.
const char* const kPlayerProgram = R"(
FUNCTION OnState(o#, s)
  PRINTLN "state "; s
ENDFUNCTION
FUNCTION OnEnd(o#)
  PRINTLN "end"
ENDFUNCTION
FUNCTION Load(f$) LOCAL x#
  x# = media_load#(p#, f$)
  PRINTLN "load "; media_error(); " "; media_state(p#)
ENDFUNCTION
FUNCTION Act(a$) LOCAL n
  IF a$ = "play" THEN n = media_play(p#)
  IF a$ = "pause" THEN n = media_pause(p#)
  IF a$ = "stop" THEN n = media_stop(p#)
  IF a$ = "clear" THEN n = media_clear(p#)
ENDFUNCTION
p# = media_player#()
x# = media_onstatechanged#(p#, "OnState")
x# = media_onend#(p#, "onEND")
)";

class MediaFake : public guitest::TGuiFixture {
protected:
  MediaFake() {
    // Must come before Run, whose program makes the players, so that they get the fake and not the
    // platform's player.
    SetMediaBackendFactory([] { return std::make_unique<TFakeMedia>(); });
    FGood = Write(QStringLiteral("good.mp3"), "MEDIA tune");
    FBad = Write(QStringLiteral("bad.mp3"), "not media");
  }
  // The factory is shared by the process; MediaReal below sets none and needs it cleared.
  ~MediaFake() override { SetMediaBackendFactory({}); }

  QString Write(const QString& name, const QByteArray& content) {
    const QString path = FFiles.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
  TMediaSession& Session(const char* name = "p") { return SessionOf(Global(name)); }
  TFakeMedia& Fake(const char* name = "p") { return dynamic_cast<TFakeMedia&>(Session(name).Backend()); }
  void Load(const QString& path) { CallUser(QStringLiteral("load@$"), {TAsmData::Text(path)}); }
  void Act(const char* what) { CallUser(QStringLiteral("act@$"), {TAsmData::Text(QString::fromLatin1(what))}); }
  // Acts, lets one tick pass and gives what was printed.
  QStringList Tick(const char* what = nullptr) {
    if (what) Act(what);
    // Polled by hand, so a test does not wait for time to pass and knows which change a tick sees.
    Session().Poll();
    return Printed();
  }

  QTemporaryDir FFiles;
  QString FGood, FBad;
};

TEST_F(MediaFake, StateAndEndEventsFollowThePlayingState) {
  Run(QString::fromUtf8(kPlayerProgram));
  MarkSeen();
  Load(FGood);
  // The error, 0, then the state: 0 for nothing loaded, 1 for stopped, 2 for playing.
  EXPECT_EQ(Printed(), QStringList({"load 0 1"}));
  EXPECT_TRUE(Tick().isEmpty()) << "a load's own change is no event";
  EXPECT_EQ(Tick("play"), QStringList({"state 2"}));
  EXPECT_TRUE(Tick().isEmpty());
  // Going from playing to stopped counts as an end, whether by pause, by stop or by running out.
  EXPECT_EQ(Tick("pause"), QStringList({"state 1", "end"}));
  // A position away from the start shows that stop goes back to 0; the fake's Pause leaves it
  // alone.
  Fake().position = 1200;
  EXPECT_EQ(Tick("play"), QStringList({"state 2"}));
  EXPECT_EQ(Tick("stop"), QStringList({"state 1", "end"}));
  EXPECT_EQ(Fake().position, 0);
  EXPECT_TRUE(Tick("stop").isEmpty()) << "stopping a stopped player";
  // The media plays to its end.
  EXPECT_EQ(Tick("play"), QStringList({"state 2"}));
  Fake().state = TMediaState::Stopped;
  EXPECT_EQ(Tick(), QStringList({"state 1", "end"}));
  // A change and its reversal within one period are not seen.
  Act("play");
  // A tick compares the state with the one seen at the tick before. Stopped, played and paused is
  // stopped again, so there is nothing to report.
  EXPECT_TRUE(Tick("pause").isEmpty());
  // Clearing a playing player raises nothing.
  EXPECT_EQ(Tick("play"), QStringList({"state 2"}));
  EXPECT_TRUE(Tick("clear").isEmpty());
  EXPECT_EQ(Fake().state, TMediaState::Unavailable);
  EXPECT_TRUE(Session().FileName().isEmpty());
  // A failed load releases what played: state 0 at the next tick; the
  // file name stays the last one loaded.
  Load(FGood);
  EXPECT_EQ(Tick("play"), QStringList({"load 0 1", "state 2"}));
  Load(FBad);
  // Going from playing to nothing loaded is no end, so state 0 comes without an end line.
  EXPECT_EQ(Tick(), QStringList({"load 6 0", "state 0"}));
  EXPECT_EQ(Session().FileName(), FGood);
}

TEST_F(MediaFake, EventsWhileAnotherCallbackRunsAreDroppedForGood) {
  Run(QString::fromUtf8(kPlayerProgram));
  Load(FGood);
  MarkSeen();
  Act("play");
  {
    // Stands for another callback at work; it goes with the block, before the next tick.
    TCallbackGuard guard;
    Session().Poll();
  }
  EXPECT_TRUE(Tick().isEmpty()) << "not reported later either";
  // The dropped change was still taken note of: the session knows that it was playing, so the
  // pause is reported as usual.
  EXPECT_EQ(Tick("pause"), QStringList({"state 1", "end"}));
}

TEST_F(MediaFake, AStateFunctionMayFreeItsPlayer) {
  // Drop takes the place of OnState, while OnEnd stays bound. Going to state 1 would raise both,
  // and the first of them frees the player.
  Run(QString::fromUtf8(kPlayerProgram) + QStringLiteral(R"(
FUNCTION Drop(o#, s) LOCAL n
  PRINTLN "state "; s
  IF s = 1 THEN n = media_free(o#)
ENDFUNCTION
x# = media_onstatechanged#(p#, "Drop")
)"));
  Load(FGood);
  MarkSeen();
  EXPECT_EQ(Tick("play"), QStringList({"state 2"}));
  const THandle h = Global("p");
  Act("pause");
  // Poll is still running when its player is freed, so it must not go on to the end event or touch
  // the player's data.
  SessionOf(h).Poll();
  EXPECT_EQ(Printed(), QStringList({"state 1"})) << "no end event for a freed player";
  EXPECT_FALSE(THandleTable::IsLive(h));
  EXPECT_EQ(Gc.Count(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MediaFake, PlayersCallBackAfterTheProgramUntilTheEngineGoes) {
  // The state is read into n first, so that the error and message printed are those of that call.
  Run(QString::fromUtf8(kPlayerProgram) + QStringLiteral(R"(
FUNCTION Check() LOCAL n
  n = media_state(p#)
  PRINTLN n; " "; media_error(); " "; media_errormsg$()
ENDFUNCTION
)"));
  Load(FGood);
  MarkSeen();
  ASSERT_EQ(Gc.CountByTag(QStringLiteral("BASIC_MEDIA")), 1);
  EXPECT_EQ(Tick("play"), QStringList({"state 2"}));
  EXPECT_TRUE(Session().Polling());
  // What the host does at RUN and NEW: windows first, then the registry.
  FreeAllForms();
  // FreeAllForms ends the polling but not the player, which lives until the registry is collected.
  // Even a tick by hand calls nothing from here on.
  EXPECT_FALSE(Session().Polling());
  EXPECT_TRUE(Tick("pause").isEmpty()) << "the old engine is not called";
  Gc.CollectAll();
  CallUser(QStringLiteral("check@"));
  // p# still holds its old handle, which no longer leads to a player: state 0 and error 1.
  EXPECT_EQ(Printed(), QStringList({"0 1 media_state: Invalid pointer"}));
}

TEST_F(MediaFake, VolumeAndPositionRules) {
  Run(QString::fromUtf8(kPlayerProgram) + QStringLiteral(R"(
FUNCTION SetVol(v) LOCAL x#
  x# = media_volume#(p#, v)
  RETURN media_volume(p#)
ENDFUNCTION
FUNCTION SetPos(v) LOCAL x#
  x# = media_position#(p#, v)
  RETURN media_position(p#)
ENDFUNCTION
FUNCTION Duration()
  RETURN media_duration(p#)
ENDFUNCTION
)"));
  // Sets the value and returns what the program reads back, so the pairs below are a number given
  // and the number that stuck.
  auto vol = [&](double v) { return CallUser(QStringLiteral("setvol@n"), {TAsmData::Number(v)}).n; };
  auto pos = [&](double v) { return CallUser(QStringLiteral("setpos@n"), {TAsmData::Number(v)}).n; };
  // Nothing loaded: the volume reads 1 and takes nothing, the position 0.
  EXPECT_EQ(vol(0.5), 1.0);
  EXPECT_EQ(pos(5), 0.0);
  EXPECT_EQ(CallUser(QStringLiteral("duration@")).n, 0.0);
  Load(FGood);
  EXPECT_EQ(CallUser(QStringLiteral("duration@")).n, 2.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Volumes are held to the range 0 to 1. The value is kept as a float, so 0.1 comes back as
  // double(0.1f), which differs from the double 0.1. NaN compares false with any number and could
  // slip through a plain clamp; it must give 0.
  const std::pair<double, double> volumes[] = {{2, 1}, {-1, 0}, {0.25, 0.25}, {0.1, double(0.1f)}, {nan, 0}};
  for (const auto& [in, out] : volumes) EXPECT_EQ(vol(in), out) << in;
  // Seconds pass through single precision; the platform counts milliseconds.
  const std::pair<double, double> positions[] = {{-5, 0}, {1.5, 1.5}, {99, 2.5}, {0.1, double(0.1f)}, {nan, 0}};
  // Held between 0 and the length of 2.5 seconds, so 99 gives 2.5. The 0.1 reaches the backend as
  // 100 milliseconds and comes back through a float.
  for (const auto& [in, out] : positions) EXPECT_EQ(pos(in), out) << in;
}

TEST_F(MediaFake, ControlInputEventsAndFailureReports) {
  // Click prints 1 when the handle it is given is that of m#. Quiet sets empty names, which
  // unbinds the press and release functions, so the clicks that follow print no down or up lines.
  Run(QStringLiteral(R"(
FUNCTION Down(o#, b, x, y)
  PRINTLN "down "; b; " "; x; " "; y
ENDFUNCTION
FUNCTION Up(o#, b, x, y)
  PRINTLN "up "; b; " "; x; " "; y
ENDFUNCTION
FUNCTION Moved(o#, x, y)
  PRINTLN "move "; x; " "; y
ENDFUNCTION
FUNCTION Click(o#)
  PRINTLN "click "; same(o#, m#)
ENDFUNCTION
FUNCTION Dbl(o#)
  PRINTLN "double"
ENDFUNCTION
FUNCTION Sized(o#)
  PRINTLN "resize "; media_ctrl_width(o#); " "; media_ctrl_height(o#)
ENDFUNCTION
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION Grow() LOCAL x#
  x# = media_ctrl_size#(m#, 150, 80)
ENDFUNCTION
FUNCTION Quiet() LOCAL x#
  x# = media_ctrl_onmousedown#(m#, "")
  x# = media_ctrl_onmouseup#(m#, "")
  x# = media_ctrl_onclick#(m#, "Click")
  x# = media_ctrl_ondblclick#(m#, "Dbl")
ENDFUNCTION
w# = tstwin#(300, 200)
m# = media_control#(w#, 10, 10, 200, 100)
x# = media_ctrl_onmousedown#(m#, "Down")
x# = media_ctrl_onmouseup#(m#, "Up")
x# = media_ctrl_onmousemove#(m#, "Moved")
x# = media_ctrl_onresize#(m#, "Sized")
)"));
  ShowWindows();
  QWidget* video = WidgetOf("m");
  ASSERT_NE(video, nullptr);
  MarkSeen();
  QTest::mousePress(video, Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
  QTest::mouseRelease(video, Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
  QTest::mouseMove(video, QPoint(7, 8));
  CallUser(QStringLiteral("grow@"));
  // Width, then height: two changes of size.
  EXPECT_EQ(Printed(), QStringList({"down 1 3 4", "up 1 3 4", "move 7 8", "resize 150 100", "resize 150 80"}));
  CallUser(QStringLiteral("quiet@"));
  QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(video, Qt::LeftButton, {}, QPoint(5, 5));
  // The double click prints one line of its own and no further click line.
  EXPECT_EQ(Printed(), QStringList({"click 1", "double"}));

  // A failed event function: three lines, the control's and the player's own.
  Run(QStringLiteral(R"(
w# = tstwin#(300, 200)
m# = media_control#(w#, 10, 10, 200, 100)
p# = media_player#()
x# = media_ctrl_onclick#(m#, "Clicked")
x# = media_onstatechanged#(p#, "OnState")
x# = media_load#(p#, "GOOD")
)").replace(QStringLiteral("GOOD"), FGood));
  ShowWindows();
  guitest::TStubEngine failing;
  failing.Functions = {QStringLiteral("clicked@#"), QStringLiteral("onstate@#n")};
  failing.Throwing = failing.Functions;
  // Put in after Run, when the program has bound its functions by name; from here on both names
  // answer with an exception.
  SetEventEngine(&failing);
  MarkSeen();
  QTest::mouseClick(WidgetOf("m"), Qt::LeftButton, {}, QPoint(5, 5));
  // Changes the backend without going through the session; the poll that follows finds the new
  // state and calls the state function.
  Fake().Play();
  Session().Poll();
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(), QStringList({"*** Media Control Event Callback Error ***", "Function: clicked@#",
                                    "Error: broken", "*** Media Event Callback Error ***",
                                    "Function: onstate@#n", "Error: broken"}));
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

TEST(MediaDownload, ExtensionsOfUrls) {
  // The extension runs from the last dot to a ? or #, or to the end, with its case kept. It must
  // be one to sixteen plain letters or digits, otherwise .tmp is used. In dir.d/clip the last dot
  // is followed by d/clip, and the slash rules it out.
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/song.mp3", ".mp3"},
      {"http://h/song.mp3?user=1", ".mp3"},
      {"http://h/song.MP4#t=10", ".MP4"},
      {"http://h/a.b/song.wav?x=y#z", ".wav"},
      {"http://h.example.com/media", ".tmp"},  // dots of the host do not count
      {"https://h/dir.d/clip", ".tmp"},
      {"http://h/v.1.2?p=3.4", ".4"},           // the last dot wins, even in the query
      {"http://h/x\\y.ogg", ".ogg"},
      {"http://h/x.ogg:8", ".tmp"},
      {"http://h/trailing.", ".tmp"},
      {"http://h/x.m%2Fp3", ".tmp"},            // only letters and digits reach a file name
      {"http://h/x.mp3 ", ".tmp"},
      {"http://h/x.aaaaaaaaaaaaaaaaa", ".tmp"},  // 17 letters
      {"http://h/x.aaaaaaaaaaaaaaaa", ".aaaaaaaaaaaaaaaa"},
      {"http://h/x.m\u00e9", ".tmp"},
  };
  for (const auto& [url, ext] : cases)
    EXPECT_EQ(MediaUrlExtension(QString::fromUtf8(url)), QString::fromUtf8(ext)) << url;
}

class MediaWeb : public MediaFake {
protected:
  MediaWeb()
      : FServer([](const TFakeRequest& r) {
          if (r.Path() == "/song.mp3") return TFakeResponse::Text(200, "MEDIA song", "audio/mpeg");
          if (r.Path() == "/clip") return TFakeResponse::Text(404, "MEDIA whatever the status");
          return TFakeResponse::Text(200, "<html>not media</html>", "text/html");
        }) {}

  // The base class makes its own folder before TMPDIR is changed here, so the folder of FTemp
  // holds just the downloads.
  TFakeHttpServer FServer;
  TTempFolder FTemp;
};

TEST_F(MediaWeb, DownloadsGoToTemporaryFilesThatGoWithTheirMedia) {
  Run(QString::fromUtf8(kPlayerProgram) + QStringLiteral(R"(
FUNCTION Fetch(u$) LOCAL x#
  x# = media_load#(p#, u$)
  PRINTLN media_error(); " "; media_errormsg$()
ENDFUNCTION
FUNCTION Drop() LOCAL n
  n = media_free(p#)
ENDFUNCTION
)"));
  MarkSeen();
  const QString song = FServer.UrlText("/song.mp3?v=1#top");
  Load(song);
  ASSERT_EQ(Printed(), QStringList({"load 0 1"}));
  const QFileInfo first(Session().FileName());
  EXPECT_EQ(first.absolutePath(), QFileInfo(FTemp.Path()).absoluteFilePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^tvk_media_\\d{17}_\\d{1,5}\\.mp3$")).match(first.fileName()).hasMatch())
      << first.fileName().toStdString();
  EXPECT_EQ(Fake().opened, first.filePath());
  EXPECT_EQ(Session().TempFile(), first.filePath());
  EXPECT_EQ(FTemp.Files(), QStringList({first.fileName()}));
  QFile copy(first.filePath());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "MEDIA song");
  // Group and others must not be able to read the copy; the mask keeps the owner's rights out of
  // the comparison.
  EXPECT_EQ(copy.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

  // Another download takes the first one's place; the status is not looked at.
  Load(FServer.UrlText("/clip"));
  const QString second = Session().FileName();
  EXPECT_TRUE(second.endsWith(QStringLiteral(".tmp"))) << second.toStdString();
  EXPECT_EQ(FTemp.Files(), QStringList({QFileInfo(second).fileName()}));
  // A download that does not open goes at once, and so does the media
  // before it; a download that fails leaves nothing and changes nothing.
  CallUser(QStringLiteral("fetch@$"), {TAsmData::Text(FServer.UrlText("/page.mp4"))});
  // The first line is from loading /clip, unread until now. The page has status 200 and a name
  // ending in .mp4, yet its content does not open, which gives error 6.
  EXPECT_EQ(Printed(), QStringList({"load 0 1",
                                    "6 media_load#: Failed to open downloaded file from: " + FServer.UrlText("/page.mp4")}));
  EXPECT_TRUE(FTemp.Files().isEmpty());
  Load(song);
  const QString third = Session().FileName();
  // Nothing is expected to listen on port 1 of this machine, so the connection fails and there is
  // no content to store. The error number is 6 again; the message tells the two failures apart.
  CallUser(QStringLiteral("fetch@$"), {TAsmData::Text(QStringLiteral("http://127.0.0.1:1/x.mp3"))});
  EXPECT_EQ(Printed(), QStringList({"load 0 1",
                                    "6 media_load#: Failed to download URL: http://127.0.0.1:1/x.mp3"}));
  EXPECT_EQ(FTemp.Files(), QStringList({QFileInfo(third).fileName()}));
  EXPECT_EQ(Session().FileName(), third);
  EXPECT_EQ(Fake().state, TMediaState::Stopped);
  // Clearing keeps the copy; a local file in its place, or freeing, deletes it.
  Act("clear");
  EXPECT_EQ(FTemp.Files().size(), 1);
  Load(FGood);
  EXPECT_TRUE(FTemp.Files().isEmpty());
  Load(song);
  EXPECT_EQ(FTemp.Files().size(), 1);
  CallUser(QStringLiteral("drop@"));
  EXPECT_TRUE(FTemp.Files().isEmpty());
}

TEST_F(MediaWeb, ControlsDownloadTheSameWayAndTheirParentTakesTheCopy) {
  Run(QStringLiteral("w# = tstwin#(300, 200)\nm# = media_control#(w#, 0, 0, 100, 100)\n"
                     "x# = media_ctrl_load#(m#, \"") +
      FServer.UrlText("/song.mp3") + QStringLiteral("\")\nPRINTLN media_error(); \" \"; media_ctrl_state(m#)\n"));
  EXPECT_EQ(Printed(), QStringList({"0 1"}));
  EXPECT_EQ(FTemp.Files().size(), 1);
  // The window takes its control along, and the control its copy. A player without a window would
  // live on here until the registry is collected.
  FreeAllForms();
  EXPECT_TRUE(FTemp.Files().isEmpty());
}

// ---------------------------------------------------------- the real backend

// A mono 16-bit PCM WAV of `ms` milliseconds at 8 kHz.
QByteArray Wav(int ms) {
  const quint32 rate = 8000, samples = rate * quint32(ms) / 1000;
  QByteArray d;
  // Copies the number as it lies in memory, which is the byte order WAV needs on a little-endian
  // machine.
  auto u32 = [&](quint32 v) { d.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](quint16 v) { d.append(reinterpret_cast<const char*>(&v), 2); };
  d.append("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 36 for the rest of the header plus the data.
  // 500 ms are 4000 samples or 8000 bytes, so 8036 is written and the file has 8044.
  u32(36 + samples * 2);
  d.append("WAVEfmt ");
  // The format block has 16 bytes: PCM, one channel, the rate, bytes per second, bytes per sample
  // and bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  d.append("data");
  u32(samples * 2);
  // The value goes through qint16 because converting a negative double straight to an unsigned
  // type is undefined.
  for (quint32 i = 0; i < samples; ++i) u16(quint16(qint16(6000 * std::sin(i * 0.35))));
  return d;
}

// Raw YUV 4:2:0 frames at 10 per second: a video without sound, which plays
// on a machine without an audio device too.
QByteArray Y4m(int frames, int w, int h) {
  // A frame lasts a tenth of a second, so 5 of them make the 0.5 seconds the test expects.
  QByteArray d = QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n").arg(w).arg(h).toLatin1();
  for (int i = 0; i < frames; ++i) {
    d.append("FRAME\n");
    // One brightness byte per pixel, then two colour planes of a quarter the size: 64 by 48 gives
    // 3072 + 768 + 768 bytes. Width and height must be even for these sizes to fit.
    d.append(QByteArray(w * h, char(80)));
    d.append(QByteArray(w * h / 4, char(90)));
    d.append(QByteArray(w * h / 4, char(240)));  // red
  }
  return d;
}

bool HasMediaBackend() {
  // Looks for a plugin library in the multimedia folder under Qt's plugin paths. A machine without
  // one has nothing to play with, and the tests below are skipped.
  for (const QString& dir : QCoreApplication::libraryPaths())
    if (!QDir(dir + QStringLiteral("/multimedia")).entryList({QStringLiteral("*.so")}, QDir::Files).isEmpty())
      return true;
  return false;
}

class MediaReal : public guitest::TGuiFixture {
protected:
  QString Write(const QString& name, const QByteArray& content) {
    const QString path = FFiles.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
  // Waits, within a bound, until `line` is printed.
  bool WaitForLine(const QString& line) {
    // qWaitFor keeps the event loop running, which playback needs. It returns as soon as the line
    // is there and gives up after 10 seconds.
    return QTest::qWaitFor([&] { return Console.Lines().contains(line); }, 10000);
  }
  QTemporaryDir FFiles;
};

TEST_F(MediaReal, LoadsAWavAndPlaysAVideoToItsEnd) {
  if (!HasMediaBackend()) GTEST_SKIP() << "no QtMultimedia backend plugin on this machine: nothing to play with";
  const QString wav = Write(QStringLiteral("tone.wav"), Wav(500));
  const QString video = Write(QStringLiteral("red.y4m"), Y4m(5, 64, 48));
  // Named like a sound but with other content, so the load has to fail on what is inside.
  const QString text = Write(QStringLiteral("text.wav"), "this is no sound");
  QString program = QStringLiteral(R"(
FUNCTION OnState(o#, s)
  PRINTLN "state "; s
ENDFUNCTION
FUNCTION OnEnd(o#)
  PRINTLN "end"
ENDFUNCTION
p# = media_player#()
x# = media_load#(p#, "@WAV@")
PRINTLN media_error(); " "; media_state(p#); " "; media_duration(p#)
x# = media_load#(p#, "@TEXT@")
PRINTLN media_error(); " "; media_state(p#)
w# = tstwin#(200, 150)
m# = media_control#(w#, 10, 10, 128, 96)
x# = media_ctrl_load#(m#, "@VIDEO@")
PRINTLN media_error(); " "; media_ctrl_state(m#); " "; media_ctrl_duration(m#)
x# = media_ctrl_onstatechanged#(m#, "OnState")
x# = media_ctrl_onend#(m#, "OnEnd")
FUNCTION Go() LOCAL n
  n = media_ctrl_play(m#)
ENDFUNCTION
)");
  program.replace(QStringLiteral("@WAV@"), wav).replace(QStringLiteral("@TEXT@"), text).replace(QStringLiteral("@VIDEO@"), video);
  Run(program);
  // The error, the state and the seconds: the WAV, then the text that fails with 6 and leaves
  // nothing loaded, then the video.
  EXPECT_EQ(Printed(), QStringList({"0 1 0.5", "6 0", "0 1 0.5"}));
  ShowWindows();
  CallUser(QStringLiteral("go@"));
  ASSERT_TRUE(WaitForLine(QStringLiteral("end"))) << Console.Text().toStdString();
  const QStringList lines = Console.Lines();
  const qsizetype at = lines.indexOf(QStringLiteral("state 2"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines.mid(at, 3), QStringList({"state 2", "state 1", "end"}));
  // The last frame stays, fitted into the control: red in its middle.
  const QImage shot = WidgetOf("m")->grab().toImage();
  const QRgb mid = shot.pixel(shot.width() / 2, shot.height() / 2);
  // Loose bounds, as the conversion from YUV and the scaling may shift the exact colour.
  EXPECT_GT(qRed(mid), 150) << std::hex << mid;
  EXPECT_LT(qGreen(mid), 120) << std::hex << mid;
}

TEST_F(MediaReal, PlaysAWavWhereTheMachineHasSound) {
  if (!HasMediaBackend()) GTEST_SKIP() << "no QtMultimedia backend plugin on this machine: nothing to play with";
  if (QMediaDevices::audioOutputs().isEmpty())
    GTEST_SKIP() << "no audio output device: the WAV is loaded by the test above but cannot be played here";
  const QString wav = Write(QStringLiteral("tone.wav"), Wav(300));
  // Playing comes last, with the end function already bound, so that even a short sound cannot end
  // before there is something to call.
  Run(QStringLiteral("FUNCTION OnEnd(o#)\n  PRINTLN \"end\"\nENDFUNCTION\np# = media_player#()\n"
                     "x# = media_load#(p#, \"") +
      wav + QStringLiteral("\")\nx# = media_onend#(p#, \"OnEnd\")\nx = media_play(p#)\n"));
  EXPECT_TRUE(WaitForLine(QStringLiteral("end"))) << Console.Text().toStdString();
}

}  // namespace
