/*
 * Plays media for BASIC programs, through invisible players and window controls that each own one
 * session around a platform backend. A load takes a local path, or first downloads a web address
 * to a temporary copy, and then opens it in the backend. A 100 ms timer compares the backend's
 * state with the last one seen and fires the state events, so the commands themselves raise none.
 * Registration builds both sets of functions from the same templates; they differ in name stem,
 * error code and handle kind. Live sessions sit in one shared list, which the activity probe
 * reads.
 */
#include "lib/gui/windows/medialib.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <cerrno>

#include "core/exitwork.h"
#include "core/fileio.h"
#include "core/registry.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/windows/picture.h"
#include "lib/net/webload.h"

// A player belongs to no kind of GUI object: nothing takes it as a parent.
const THandleKind kMediaPlayerKind{"media player"};
const THandleKind kMediaControlKind{"media control", &kControlKind};

namespace {

const QString kRegistryTag = QStringLiteral("BASIC_MEDIA");
const QString kPlayerWord = QStringLiteral("Media");
// These match entries 1 and 2 of the family's error texts; the rows of each class report their
// own.
constexpr int kPlayerCode = 1, kControlCode = 2;

// The control rows report code 2 for each handle fault, where the family's own handle texts report
// 1 for players.
const TCheckTexts kControlTexts{QStringLiteral(": Nil pointer"), QStringLiteral(": Invalid object type"),
                                QStringLiteral(": Invalid pointer"), kControlCode, kControlCode, kControlCode};

// One family serves both classes. It carries the player kind, and registration switches to the
// control kind before it adds the control rows.
TGuiFamily& MediaFamily() {
  static TGuiFamily f("media", kMediaPlayerKind);
  static bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil pointer"), QStringLiteral(": Invalid object type"),
                     QStringLiteral(": Invalid pointer"), kPlayerCode, kPlayerCode, kPlayerCode};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent type"),
                     QStringLiteral(": Invalid parent pointer"), 3, 3, 3};
    f.ParentKind = &kUIObjectKind;  // a window or a control
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid media player"}, {2, "Invalid media control"},
                     {3, "Invalid parent"}, {4, "Invalid value"}, {5, "Failed to create media player"},
                     {6, "Failed to load media file"}, {7, "Media file not found"}, {8, "No media loaded"},
                     {9, "Invalid callback function"}});
    f.Clear = TClearRule::OnEntry;
    f.Flag = TFlagRule::TruncNonZero;
    // Only play, pause, stop, clear and the frees record platform failures.
    f.Fail = TFailRule::Raise;
    f.CreateFailCode = 5;
    f.AlignMap = TAlignMap::NoFit;
    f.FreeResult = 1;
    f.Events = {
        {"statechanged", TEventId::Other, "v"},
        {"end", TEventId::Other},
        {"click", TEventId::Click},
        {"dblclick", TEventId::DblClick},
        {"mousedown", TEventId::MouseDown, "bxy"},
        {"mouseup", TEventId::MouseUp, "bxy"},
        {"mousemove", TEventId::MouseMove, "xy"},
        {"resize", TEventId::Resize},
    };
    // The input adapter raises the control's events; players word theirs.
    f.ReportWord = QStringLiteral("Media Control");
    f.ReportThreeLines = true;
    return true;
  }();
  (void)ready;
  return f;
}

// The list is allocated once and never deleted, so a session destroyed late in program exit can
// still take itself out of it.
QList<TMediaSession*>& Sessions() {
  static auto* sessions = new QList<TMediaSession*>;
  return *sessions;
}

// Polls on the stack: a session freed by its own event function leaves its
// timer to the event loop, since the timer's signal is still being sent.
int gPollDepth = 0;

// Blanks in front are not skipped here, unlike in IsWebUrl: an address with a leading space is
// taken for a file path.
bool IsMediaUrl(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

float Seconds(std::int64_t ms) { return gui::ToSingle(double(ms) / 1000.0); }

const TWebFetchLimits kMediaFetchLimits{15000, 600000, qint64(512) << 20};

}  // namespace

// ------------------------------------------------------------ TMediaSession

TMediaSession::TMediaSession(TGuiObject& owner) : FOwner(owner), FBackend(MakeMediaBackend()), FTimer(new QTimer) {
  FTimer->setInterval(100);
  // The timer is its own context object, so its end also ends the calls into this session. An
  // exception must not pass through Qt's event loop, so a tick drops whatever Poll throws.
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
    try {
      Poll();
    } catch (...) {
    }
  });
  FTimer->start();
  Sessions().append(this);
}

// The session leaves the list first, so the activity probe cannot reach one that is half
// destroyed. The backend goes before the temporary file, so the copy is no longer in use when it
// is removed.
TMediaSession::~TMediaSession() {
  Sessions().removeOne(this);
  FTimer->stop();
  // A timer handed to deleteLater lives on for a while; disconnected, it cannot call into the dead
  // session.
  FTimer->disconnect();
  // The depth counts the polls of all sessions, so a session freed by another session's event
  // function defers its timer too.
  if (gPollDepth > 0) FTimer->deleteLater();
  else delete FTimer;
  FBackend.reset();
  DeleteTempFile();
}

// What can be checked is checked before anything is released: after a failed download or a missing
// file the current media stays loaded. From Release on the old media is gone, even when the new
// file then fails to open.
void TMediaSession::Load(TGuiCall& c) {
  const QString& source = c.Text(1);
  if (IsMediaUrl(source)) {
    const QString copy = DownloadMediaToTempFile(source);
    if (copy.isEmpty()) {
      c.Fail(6, QStringLiteral("Failed to download URL: ") + source);
      return;
    }
    // The backend lets go of the old copy before its file is deleted.
    Release();
    DeleteTempFile();
    // The copy is both path and name, so the filename function returns the temporary path and not
    // the web address.
    if (!Open(copy, copy)) {
      QFile::remove(copy);
      c.Fail(6, QStringLiteral("Failed to open downloaded file from: ") + source);
      return;
    }
    // From here the session owns the copy: the next load that gets as far as releasing, or the
    // destructor, deletes it.
    FTempFile = copy;
    return;
  }
  const QString path = NativePath(source);
  if (!IsRegularFile(path)) {
    c.Fail(7, QStringLiteral("File not found: ") + source);
    return;
  }
  Release();
  DeleteTempFile();
  // The backend gets the native path, while the filename function returns the text as the program
  // wrote it.
  if (!Open(path, source)) c.Fail(6, QStringLiteral("Failed to load: ") + source);
}

bool TMediaSession::Open(const QString& path, const QString& name) {
  if (!FBackend->Open(path)) return false;
  FFileName = name;
  // The load's own change of state is no event.
  FLastState = FBackend->State();
  return true;
}

// A player sets no frame function, so FFrames may be empty. For a control the null image removes
// the last picture.
void TMediaSession::Release() {
  FBackend->Clear();
  if (FFrames) FFrames(QImage());
}

void TMediaSession::DeleteTempFile() {
  if (!FTempFile.isEmpty()) QFile::remove(FTempFile);
  FTempFile.clear();
}

void TMediaSession::Play() { FBackend->Play(); }

void TMediaSession::Pause() { FBackend->Pause(); }

// Pausing and rewinding keeps the media loaded, so Play can start it again from 0. The next tick
// of the poll reports the change.
void TMediaSession::Stop() {
  if (FBackend->State() == TMediaState::Unavailable) return;
  FBackend->Pause();
  FBackend->SetPositionMs(0);
}

void TMediaSession::Clear() {
  Release();
  FFileName.clear();
  // Without this the next tick would find a changed state and report the clear as an event.
  FLastState = TMediaState::Unavailable;
}

TMediaState TMediaSession::State() const { return FBackend->State(); }

float TMediaSession::Volume() const { return State() == TMediaState::Unavailable ? 1.0f : FBackend->Volume(); }

void TMediaSession::SetVolume(double v) {
  if (State() == TMediaState::Unavailable) return;
  FBackend->SetVolume(float(gui::Clamp(v, 0, 1)));
}

float TMediaSession::Duration() const { return Seconds(FBackend->DurationMs()); }

float TMediaSession::Position() const { return Seconds(FBackend->PositionMs()); }

void TMediaSession::SetPosition(double seconds) {
  if (State() == TMediaState::Unavailable) return;
  const float s = gui::ToSingle(seconds);
  const double ms = double(s) * 1000.0;
  const std::int64_t duration = FBackend->DurationMs();
  // The order of the tests matters: negative numbers and NaN are caught first, then infinity by
  // the upper bound, so the cast only sees values that fit. With a duration of 5000 ms, 2.5 gives
  // 2500, 9 gives 5000 and -1 gives 0.
  std::int64_t target = 0;
  if (!(s >= 0)) target = 0;  // NaN too
  else if (ms > double(duration)) target = duration;
  else target = std::int64_t(ms);
  FBackend->SetPositionMs(target);
}

void TMediaSession::Poll() {
  const TMediaState now = FBackend->State();
  if (now == FLastState) return;
  const TMediaState was = FLastState;
  // Before the calls: what their functions do to the object (a load, a
  // clear) is not reported over again at the next tick.
  FLastState = now;
  // Counting down in a destructor restores the depth on each return below and when an event
  // function throws. It touches only the global, so it still works once the session is gone.
  struct TDepth {
    TDepth() { ++gPollDepth; }
    ~TDepth() { --gPollDepth; }
  } depth;
  TGuiObject& owner = FOwner;  // `this` may go with the owner below
  const TGuiFamily& fam = owner.Family();
  TInputInfo in;
  in.Values = {TAsmData::Number(MediaStateNumber(now))};
  // The event function may free the owner, and the session with it. Then nothing of either may be
  // used again, so the second event is skipped. The states compared below are locals for the same
  // reason.
  if (!owner.Fire(fam.EventIndex("statechanged"), in).Alive) return;
  if (was == TMediaState::Playing && now == TMediaState::Stopped) owner.Fire(fam.EventIndex("end"));
}

void TMediaSession::StopPolling() { FTimer->stop(); }

bool TMediaSession::Polling() const { return FTimer->isActive(); }

void TMediaSession::ShowFrames(std::function<void(const QImage&)> sink) {
  // The function is kept twice: the backend calls its copy for the video frames, and Release uses
  // this one to take the picture away.
  FFrames = sink;
  FBackend->SetFrameSink(std::move(sink));
}

// ---------------------------------------------------------- the two classes

TBasMediaPlayer::TBasMediaPlayer() : TGuiObject(MediaFamily()), FMedia(*this) {}

TEventReport TBasMediaPlayer::EventReport(bool withResult) const {
  TEventReport r = TGuiObject::EventReport(withResult);
  r.Word = kPlayerWord;
  return r;
}

void TBasMediaPlayer::ForgetEngine() {
  TGuiObject::ForgetEngine();
  // A later tick would fire events for an engine the object has already let go.
  FMedia.StopPolling();
}

TBasMediaPlayerControl::TBasMediaPlayerControl() : TGuiControl(MediaFamily()), FMedia(*this) {
  SetWidget(new TPaintedWidget, true);
  // Members are destroyed in reverse order, so the session and this function go while FFrame still
  // exists. A null image arrives here too and leaves the control blank at its next paint.
  FMedia.ShowFrames([this](const QImage& frame) {
    FFrame = frame;
    Invalidate();
  });
}

void TBasMediaPlayerControl::ForgetEngine() {
  TGuiControl::ForgetEngine();
  FMedia.StopPolling();
}

void TBasMediaPlayerControl::PaintContent(QPainter& p) {
  if (FFrame.isNull()) return;
  // A 1920 by 1080 frame in a 320 by 240 control is scaled by 1/6 and drawn 320 by 180, 30 below
  // the top.
  const QRectF target = WrapTarget(TWrapMode::Fit, FFrame.size(), QSizeF(Width(), Height()));
  if (target.isEmpty()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, FFrame);
}

// ---------------------------------------------------------------- downloads

QString MediaUrlExtension(QStringView url) {
  // Starting at -1 lets a dot at any place count when the text has no separator.
  qsizetype cut = -1;
  for (char sep : {'/', '\\', ':'}) cut = std::max(cut, url.lastIndexOf(QLatin1Char(sep)));
  // "a/clip.mp4?x=1" gives ".mp4?x=1" here and ".mp4" after the cuts. In "a.b/clip" the last dot
  // lies before the slash, so the result is ".tmp".
  const qsizetype dot = url.lastIndexOf(QLatin1Char('.'));
  QStringView ext = dot > cut ? url.mid(dot) : QStringView();
  for (char end : {'?', '#'})
    if (const qsizetype at = ext.indexOf(QLatin1Char(end)); at >= 0) ext = ext.left(at);
  // The extension becomes part of a file name: only plain letters and digits.
  const QString fallback = QStringLiteral(".tmp");
  // The size includes the dot, so 2 to 17 means 1 to 16 characters after it.
  if (ext.size() < 2 || ext.size() > 17) return fallback;
  // The limit of 128 is needed because isLetterOrNumber accepts letters and digits of other
  // scripts as well.
  for (QChar ch : ext.mid(1))
    if (!(ch.unicode() < 128 && ch.isLetterOrNumber())) return fallback;
  return ext.toString();
}

QString DownloadMediaToTempFile(const QString& url) {
  const QString ext = MediaUrlExtension(url);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
  QString path;
  int fd = -1;
  // A name taken already (the same millisecond, the same number) is tried
  // again with another number; an existing file is never reused.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    const QString name = QStringLiteral("tvk_media_%1_%2%3")
                             .arg(stamp, QString::number(QRandomGenerator::global()->bounded(99999)), ext);
    path = QDir(QDir::tempPath()).filePath(name);
    // O_EXCL makes the call fail when the name exists, even as a symbolic link, and mode 0600
    // keeps the file to its user.
    fd = ::open(EncodePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Only a taken name is worth another attempt; a missing or unwritable folder would fail the
    // same way each time.
    if (fd < 0 && errno != EEXIST) return QString();
  }
  if (fd < 0) return QString();
  bool written = true;
  const bool fetched = FetchUrlTo(
      url,
      [&](QByteArrayView piece) {
        written = WriteAllFd(fd, piece) == 0;
        return written;
      },
      kMediaFetchLimits);
  // The file is closed before the results are judged, and the close counts as well: some file
  // systems report a failed write only then.
  const bool closed = ::close(fd) == 0;
  if (!fetched || !written || !closed) {
    QFile::remove(path);
    return QString();
  }
  return path;
}

// ------------------------------------------------------------- registration

namespace {

// Play, pause, stop and clear: 1, or 0 with the failure recorded.
template <class T>
void Command(TGuiRegistrar& r, const QString& suffix, int code, void (TMediaSession::*act)()) {
  // The action is a pointer to a session method, so one template makes all four commands. It asks
  // nothing of T but Media().
  r.Act<T>(suffix, [code, act](T& o, TGuiCall& c) {
    const bool ok = RunRecorded(c, code, [&] { (o.Media().*act)(); });
    return TAsmData::Number(ok ? 1 : 0);
  });
}

// "<stem>free@#": 1, or 0 with the failure recorded.
template <class T>
void FreeRow(TGuiRegistrar& r, const QString& stem, int code) {
  r.Act<T>(stem + QStringLiteral("free@#"), [code](T& o, TGuiCall& c) {
    const bool ok = RunRecorded(c, code, [&] {
      // The object leaves the collector before it is freed, so no pointer to it stays behind
      // there. The collector itself may be absent.
      if (GarbageCollector) GarbageCollector->Release(&o);
      FreeGuiObject(&o);  // deleted once the row lets go of it
    });
    return TAsmData::Number(ok ? 1 : 0);
  });
}

// The rows players and controls share, from "load" to "isplaying".
template <class T>
void SessionRows(TGuiRegistrar& r, const QString& stem, int code) {
  using S = TMediaSession;
  // Load records its own codes, 6 or 7; the commands below record the code passed in, 1 for
  // players and 2 for controls.
  r.Set<T>(stem + QStringLiteral("load#@#$"), [](T& o, TGuiCall& c) { o.Media().Load(c); });
  // The stem sets the two families of names apart: "_" gives "_play@#" and "_ctrl_" gives
  // "_ctrl_play@#".
  Command<T>(r, stem + QStringLiteral("play@#"), code, &S::Play);
  Command<T>(r, stem + QStringLiteral("pause@#"), code, &S::Pause);
  Command<T>(r, stem + QStringLiteral("stop@#"), code, &S::Stop);
  Command<T>(r, stem + QStringLiteral("clear@#"), code, &S::Clear);
  r.Get<T>(stem + QStringLiteral("state@#"), [](T& o) { return MediaStateNumber(o.Media().State()); });
  r.Set<T>(stem + QStringLiteral("volume#@#n"), [](T& o, TGuiCall& c) { o.Media().SetVolume(c.Num(1)); });
  r.Get<T>(stem + QStringLiteral("volume@#"), [](T& o) { return o.Media().Volume(); });
  r.Get<T>(stem + QStringLiteral("duration@#"), [](T& o) { return o.Media().Duration(); });
  r.Set<T>(stem + QStringLiteral("position#@#n"), [](T& o, TGuiCall& c) { o.Media().SetPosition(c.Num(1)); });
  r.Get<T>(stem + QStringLiteral("position@#"), [](T& o) { return o.Media().Position(); });
  r.Get<T>(stem + QStringLiteral("filename$@#"), [](T& o) { return o.Media().FileName(); });
  r.Get<T>(stem + QStringLiteral("isplaying@#"), [](T& o) { return o.Media().State() == TMediaState::Playing; });
}

}  // namespace

void RegisterMediaPlayerLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // The static adds the probe once, however often the library is registered. The probe walks the
  // list anew at each call, since sessions come and go, and reports activity while one of them is
  // playing.
  static const bool probing = [] {
    AddGuiActivityProbe([] {
      for (const TMediaSession* s : Sessions())
        if (s->State() == TMediaState::Playing) return true;
      return false;
    });
    return true;
  }();
  (void)probing;

  using P = TBasMediaPlayer;
  using C = TBasMediaPlayerControl;
  const QString player = QStringLiteral("_"), control = QStringLiteral("_ctrl_");
  TGuiRegistrar r(table, MediaFamily(), {engine, console});
  r.ErrorBuiltins();
  r.TopCreator(QStringLiteral("_player#@"), [](TGuiCall&) -> TGuiObject* {
    auto* p = new P;
    // No parent owns a player, so it is entered with the collector under the media tag.
    if (GarbageCollector) GarbageCollector->Add(p, kRegistryTag);
    AddWorkAtFree(p);  // a downloaded copy is removed when it is freed
    return p;
  });
  FreeRow<P>(r, player, kPlayerCode);
  SessionRows<P>(r, player, kPlayerCode);
  r.EventSetter("end", QStringLiteral("_on"));
  r.EventSetter("statechanged", QStringLiteral("_on"));

  // The order matters: rows added before this line check for a player handle and report code 1,
  // those after it check for a control and report 2.
  r.UseKind(kMediaControlKind, kControlTexts);
  r.Creator(QStringLiteral("_control#@#nnnn"), [](TGuiCall& c, TGuiObject* parent) -> TGuiObject* {
    auto* m = new C;
    m->SetParent(parent);
    // The parent is argument 0, so the box starts at 1.
    m->SetX(c.Single(1));
    m->SetY(c.Single(2));
    m->SetWidth(c.Single(3));
    m->SetHeight(c.Single(4));
    return m;
  });
  FreeRow<C>(r, control, kControlCode);
  SessionRows<C>(r, control, kControlCode);
  // The session is made together with the control, so a valid handle is all this needs.
  r.Get<C>(QStringLiteral("_ctrl_hasplayer@#"), [](C&) { return true; });
  gui::Move(r, QStringLiteral("_ctrl_pos#@#nn"));
  gui::Size(r, QStringLiteral("_ctrl_size#@#nn"));
  gui::Bounds(r, QStringLiteral("_ctrl_bounds#@#nnnn"), false);
  r.GetterOf(QStringLiteral("_ctrl_x"), gui::X);
  r.GetterOf(QStringLiteral("_ctrl_y"), gui::Y);
  r.GetterOf(QStringLiteral("_ctrl_width"), gui::Width);
  r.GetterOf(QStringLiteral("_ctrl_height"), gui::Height);
  r.SetterOf(QStringLiteral("_ctrl_visible"), gui::Visible);
  r.GetterOf(QStringLiteral("_ctrl_visible"), gui::Visible);
  r.SetterOf(QStringLiteral("_ctrl_enabled"), gui::Enabled);
  r.GetterOf(QStringLiteral("_ctrl_enabled"), gui::Enabled);
  gui::AlignSetter(r, QStringLiteral("_ctrl_align"));
  gui::AlignGetter(r, QStringLiteral("_ctrl_align"));
  // Players get setters for the first two events only; the input events need a widget.
  for (const char* e : {"end", "statechanged", "click", "dblclick", "mousedown", "mouseup", "mousemove", "resize"})
    r.EventSetter(e, QStringLiteral("_ctrl_on"));
}
