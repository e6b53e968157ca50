// Paint sweep: every GUI creator and every numeric setter of the GUI
// families at the largest values a program can set, plus cases with huge
// figures and texts (path data, every text a control draws, and grid
// columns up to the widest with headers and cells of such texts, and the
// effects that move pixels on a shape at huge values of every point, and the
// stacks of effect_paints.h), each followed by one offscreen render of the
// program's windows (and of the open lists of combo boxes), as a 1080p
// screen would show them.
// Prints one line per case (the time of the program itself, of the events
// it left (the longest single pass of the event loop: paints, layouts,
// animation steps) and of the render) and the worst cases at the end. A measuring
// tool, not a test: run it by hand after a change to painting or geometry.
//
//   paint-sweep [--jobs N] [--timeout SECONDS] [--only TEXT] [--values V,V,...] [--top N] [--save DIR]
//
// --save writes each case's render of its first window to DIR, named after
// the case, to look at or to compare with another build.
//
// Each case runs in a child process of its own, forked once the application
// and the engine are made, with a time-out and a memory limit, so a paint
// that never ends or eats the machine is reported and the sweep goes on.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "core/engine.h"
#include "core/registry.h"
#include "core/ui.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/registration.h"
#include "tests/tools/effect_paints.h"

namespace {

struct TCase {
  QString Label;
  QString Program;
  bool OpenLists = false;  // open every combo box's list after the program
};

struct TResult {
  QString Label;
  double Run = 0, Events = 0, Render = 0;
  long RssMb = 0;
  QString Failure;  // empty, "timeout" or how the child ended
  double Worst() const { return std::max({Run, Events, Render}); }
};

// The key's name as BASIC calls it: up to "@".
QString CallName(const QString& key) { return key.left(key.indexOf(QLatin1Char('@'))); }
QString Letters(const QString& key) { return key.mid(key.indexOf(QLatin1Char('@')) + 1); }
QChar ResultMark(const QString& key) {
  const QString name = CallName(key);
  return name.isEmpty() ? QChar() : name.back();
}
QString Assign(const QString& key) {
  const QChar m = ResultMark(key);
  return m == QLatin1Char('#') ? QStringLiteral("x# = ") : m == QLatin1Char('$') ? QStringLiteral("x$ = ")
                                                                                 : QStringLiteral("x = ");
}

QString Num(double v) { return QString::number(v, 'g', 17); }

// A call of `key` on `first` with the numbers `nums` and "Sweep" for texts.
QString Call(const QString& key, const QString& first, const std::vector<double>& nums) {
  const QString letters = Letters(key);
  QStringList args;
  std::size_t n = 0;
  for (int i = 0; i < letters.size(); ++i) {
    const QChar l = letters[i];
    if (i == 0 && l == QLatin1Char('#')) args << first;
    else if (l == QLatin1Char('#')) args << QStringLiteral("h#");
    else if (l == QLatin1Char('$')) args << QStringLiteral("\"Sweep\"");
    else args << Num(n < nums.size() ? nums[n++] : (nums.empty() ? 0 : nums.back()));
  }
  return Assign(key) + CallName(key) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Every case starts with a shown 1920 x 1080 window and a button in it
// (the parent of effects and animations).
const char* kPrologue =
    "w# = form#(\"sweep\", 1920, 1080)\n"
    "x = form_show(w#)\n"
    "h# = button#(w#, 20, 20, 300, 200)\n";

// How the sweep makes an object of a family: its plainest creator.
QString Creator(const QString& prefix, const QStringList& keys) {
  QString best;
  for (const QString& k : keys) {
    if (!k.startsWith(prefix + QStringLiteral("#@#"))) continue;
    if (Letters(k).contains(QLatin1Char('n')) && !best.isEmpty()) continue;
    if (best.isEmpty() || k.size() < best.size()) best = k;
  }
  return best;
}

// The object `o#` of the family, in the window or else in the button.
QString Make(const QString& creator, const std::vector<double>& nums) {
  if (creator.startsWith(QStringLiteral("form#"))) return QStringLiteral("o# = w#\n");
  return QStringLiteral("o# = %1\nIF number(o#) = 0 THEN\n  o# = %2\nENDIF\n")
      .arg(Call(creator, QStringLiteral("w#"), nums).mid(5), Call(creator, QStringLiteral("h#"), nums).mid(5));
}

bool Skipped(const QString& key) {
  // Waiting, freeing or talking to the outside.
  static const char* const kSkip[] = {"_free", "_showmodal", "_load", "_play", "_close", "_clipboard", "_copy",
                                       "_paste", "_cut", "_sleep", "_wait"};
  for (const char* s : kSkip)
    if (CallName(key).contains(QLatin1String(s))) return true;
  return key.startsWith(QStringLiteral("media"));
}

std::vector<TCase> MakeCases(const QStringList& keys, const std::vector<double>& values) {
  // The GUI families: prefixes with a creator that takes a parent, and windows.
  std::set<QString> prefixes{QStringLiteral("form")};
  for (const QString& k : keys) {
    const int at = k.indexOf(QStringLiteral("#@#"));
    if (at > 0 && !k.left(at).contains(QLatin1Char('_')) && k.contains(QStringLiteral("_free@#")) == false)
      if (keys.contains(k.left(at) + QStringLiteral("_free@#"))) prefixes.insert(k.left(at));
  }
  std::vector<TCase> cases;
  const QString prologue = QString::fromLatin1(kPrologue);
  for (const QString& prefix : prefixes) {
    if (Skipped(prefix + QStringLiteral("_x"))) continue;
    const QString creator = Creator(prefix, keys);
    if (creator.isEmpty()) continue;
    for (const QString& k : keys) {
      const bool isCreator = k.startsWith(prefix + QStringLiteral("#@"));
      const bool isSetter = k.startsWith(prefix + QLatin1Char('_')) && Letters(k).startsWith(QLatin1Char('#'));
      if (!isCreator && !isSetter) continue;
      if (Skipped(k) || (prefix == QLatin1String("form") && isCreator)) continue;
      // Setters take numbers only (a text may name a file to write);
      // creators may take a caption.
      const QString rest = Letters(k).mid(1);
      if (!rest.contains(QLatin1Char('n')) || (isSetter && rest.count(QLatin1Char('n')) != rest.size())) continue;
      for (double v : values) {
        // Four numbers are a position and a size: the size gets the value.
        std::vector<double> nums(std::size_t(rest.count(QLatin1Char('n'))), v);
        if (nums.size() == 4) nums = {1, 1, v, v};
        TCase c;
        c.Label = QStringLiteral("%1 %2").arg(k, Num(v));
        if (isCreator) c.Program = prologue + Make(k, nums);
        else c.Program = prologue + Make(creator, {10, 10, 200, 100}) + Call(k, QStringLiteral("o#"), nums) + '\n';
        cases.push_back(c);
      }
    }
  }
  // Huge texts and figures, after the window alone (the floor of the others).
  const QString p = prologue;
  cases.push_back({QStringLiteral("the window alone"), p});
  cases.push_back({QStringLiteral("path 600000 segments stretched"),
                   p + "p# = path#(w#, 0, 0, 1900, 1000)\n"
                       "s$ = \"M 0 0\" + mulstring$(\" L 10 7 L 3 1\", 300000)\n"
                       "x# = path_data#(p#, s$)\n"});
  cases.push_back({QStringLiteral("path 4M points zigzag"),
                   p + "p# = path#(w#, 0, 0, 1900, 1000)\n"
                       "s$ = \"M 0 0\" + mulstring$(mulstring$(\" L 1000 500 L 0 1\", 1000), 2000)\n"
                       "x# = path_data#(p#, s$)\n"});
  cases.push_back({QStringLiteral("path 4M points zigzag, dashed thick stroke"),
                   p + "p# = path#(w#, 0, 0, 1900, 1000)\n"
                       "s$ = \"M 0 0\" + mulstring$(mulstring$(\" L 1000 500 L 0 1\", 1000), 2000)\n"
                       "x# = path_data#(p#, s$)\nx# = path_strokedash#(p#, 4)\nx# = path_strokethickness#(p#, 9)\n"});
  cases.push_back({QStringLiteral("path 1M curves tiled"),
                   p + "p# = path#(w#, 0, 0, 1900, 1000)\n"
                       "s$ = \"M 0 0\" + mulstring$(\" C 5 9 1 -9 3 3\", 1000000)\n"
                       "x# = path_data#(p#, s$)\nx# = path_wrapmode#(p#, 3)\n"});
  cases.push_back({QStringLiteral("path tiny figure tiled in a huge shape"),
                   p + "p# = path#(w#, 0, 0, 3e38, 3e38)\n"
                       "x# = path_data#(p#, \"M 0 0 L 0.001 0.001 L 0 0.001 Z\")\nx# = path_wrapmode#(p#, 3)\n"});
  cases.push_back({QStringLiteral("path huge arc, dashed"),
                   p + "p# = path#(w#, 0, 0, 1900, 1000)\nx# = path_wrapmode#(p#, 0)\n"
                       "x# = path_addellipse#(p#, -1e9, -1e9, 2e9, 2e9)\nx# = path_strokedash#(p#, 2)\n"});
  for (const char* shape : {"rectangle", "circle", "roundrect", "ellipse", "arc", "pie", "line", "callout"})
    cases.push_back({QStringLiteral("%1 huge, dotted thick stroke").arg(QLatin1String(shape)),
                     p + QStringLiteral("s# = %1#(w#, -1e7, -1e7, 3e7, 3e7)\nx# = %1_strokedash#(s#, 2)\n"
                                        "x# = %1_strokethickness#(s#, 1.5)\n")
                             .arg(QLatin1String(shape))});
  cases.push_back({QStringLiteral("label 4M characters, wrapped, autosize"),
                   p + "l# = label#(w#, \"Sweep\", 0, 0, 1900, 1000)\nx# = label_wordwrap#(l#, 1)\n"
                       "x# = label_autosize#(l#, 1)\nx# = label_text#(l#, mulstring$(\"word \", 800000))\n"});
  cases.push_back({QStringLiteral("label huge font"),
                   p + "l# = label#(w#, \"Sweep\", 0, 0, 1900, 1000)\nx# = label_text#(l#, \"Huge\")\n"
                       "x# = label_fontsize#(l#, 3e38)\n"});
  cases.push_back({QStringLiteral("memo 1M lines"),
                   p + "m# = memo#(w#, 0, 0, 1900, 1000)\nx# = memo_text#(m#, mulstring$(\"line\" + chr$(10), 1000000))\n"});
  cases.push_back({QStringLiteral("memo 1M lines, huge height"),
                   p + "m# = memo#(w#, 0, 0, 1900, 3e38)\nx# = memo_text#(m#, mulstring$(\"line\" + chr$(10), 1000000))\n"});
  cases.push_back({QStringLiteral("listbox 100000 items, huge height"),
                   p + "l# = listbox#(w#, 0, 0, 1900, 3e38)\nFOR i = 1 TO 100000\n  x = listbox_add(l#, \"item\")\nNEXT i\n"});
  // Every text a control draws, set to a long text of many lines and to
  // one long line; combo boxes are also drawn with their list open.
  const std::pair<const char*, const char*> kLongTexts[] = {
      {"1M lines", "t$ = mulstring$(\"abc def\" + chr$(10), 1000000)\n"},
      {"32M characters on one line", "t$ = mulstring$(\"abc def \", 4194304)\n"}};
  const std::pair<const char*, const char*> kTextSetters[] = {
      {"window caption", "x# = form_caption#(w#, t$)\n"},
      {"button caption", "x# = button_text#(h#, t$)\n"},
      {"speed button caption", "b# = speedbutton#(w#, 10, 300, 200, 40)\nx# = speedbutton_text#(b#, t$)\n"},
      {"check box caption", "b# = checkbox#(w#, 10, 300, 200, 40)\nx# = checkbox_text#(b#, t$)\n"},
      {"radio button caption", "b# = radiobutton#(w#, 10, 300, 200, 40)\nx# = radiobutton_text#(b#, t$)\n"},
      {"label text", "b# = label#(w#, \"Sweep\", 10, 300, 1900, 700)\nx# = label_text#(b#, t$)\n"},
      {"list box entry", "b# = listbox#(w#, 10, 300, 1900, 700)\nx = listbox_add(b#, \"short\")\n"
                         "x = listbox_add(b#, t$)\nx# = listbox_itemindex#(b#, 1)\n"},
      {"combo box entry", "b# = combobox#(w#, 10, 300, 1900, 30)\nx = combobox_add(b#, \"short\")\n"
                          "x = combobox_add(b#, t$)\nx# = combobox_itemindex#(b#, 1)\n"},
      {"grid cell", "b# = stringgrid#(w#, 10, 300, 1900, 700)\nx# = stringgrid_addcolumn#(b#, \"A\", 0, 800)\n"
                    "x# = stringgrid_rowcount#(b#, 3)\nx# = stringgrid_cell#(b#, 0, 1, t$)\n"},
      {"grid column header", "b# = stringgrid#(w#, 10, 300, 1900, 700)\nx# = stringgrid_addcolumn#(b#, t$, 0, 800)\n"
                             "x# = stringgrid_rowcount#(b#, 3)\n"},
      {"edit box text", "b# = edit#(w#, 10, 300, 1900, 30)\nx# = edit_text#(b#, t$)\n"},
      {"edit box prompt", "b# = edit#(w#, 10, 300, 1900, 30)\nx# = edit_prompt#(b#, t$)\n"},
      {"memo text", "b# = memo#(w#, 10, 300, 1900, 700)\nx# = memo_text#(b#, t$)\n"}};
  for (const auto& [what, setter] : kTextSetters)
    for (const auto& [size, text] : kLongTexts)
      cases.push_back({QStringLiteral("%1, %2").arg(QLatin1String(what), QLatin1String(size)),
                       p + QLatin1String(text) + QLatin1String(setter),
                       QLatin1String(what).startsWith(QLatin1String("combo"))});
  // Grid columns up to the widest a program can give (the sweep's values),
  // between two narrow ones: headers of a few lines, of the most lines a
  // control draws and the long texts, and cells of each column class with
  // those texts; drawn at the start and scrolled to the column past them.
  const std::pair<const char*, const char*> kGridTexts[] = {
      {"1 line", "t$ = \"abc\"\n"},
      {"8 lines", "t$ = mulstring$(\"abc\" + chr$(10), 8)\n"},
      {"128 lines", "t$ = mulstring$(\"abc\" + chr$(10), 128)\n"},
      kLongTexts[0],
      kLongTexts[1]};
  const char* const kScrolls[] = {"", "x# = stringgrid_selectcell#(b#, 2, 1)\n"};
  std::vector<double> widths{100000};
  for (double v : values)
    if (v > widths.front()) widths.push_back(v);
  for (double width : widths)
    for (const char* scroll : kScrolls) {
      const QString where = *scroll ? QStringLiteral(", scrolled past it") : QString();
      const QString grid = QStringLiteral(
                               "b# = stringgrid#(w#, 10, 300, 1900, 700)\n"
                               "x# = stringgrid_addcolumn#(b#, \"A\", 0, 80)\n"
                               "x# = stringgrid_addcolumn#(b#, %1, %2, %3)\n"
                               "x# = stringgrid_addcolumn#(b#, \"Z\", 0, 80)\nx# = stringgrid_rowcount#(b#, 3)\n")
                               .arg(QStringLiteral("%1"), QStringLiteral("%2"), Num(width));
      for (const auto& [size, text] : kGridTexts)
        cases.push_back({QStringLiteral("grid column header %1 wide, %2%3").arg(Num(width), QLatin1String(size), where),
                         p + QLatin1String(text) + grid.arg(QStringLiteral("t$"), QStringLiteral("0")) +
                             QLatin1String(scroll)});
      // String (0), check (1), currency (2), popup (6) and progress (7) cells.
      for (int type : {0, 1, 2, 6, 7})
        for (const auto& [size, text] : kGridTexts)
          cases.push_back({QStringLiteral("grid cell %1 wide, class %2, %3%4")
                               .arg(Num(width), QString::number(type), QLatin1String(size), where),
                           p + QLatin1String(text) + grid.arg(QStringLiteral("\"B\""), QString::number(type)) +
                               "x# = stringgrid_cell#(b#, 1, 1, t$)\nx# = stringgrid_cell#(b#, 1, 2, \"50\")\n" +
                               QLatin1String(scroll)});
    }
  cases.push_back({QStringLiteral("rectangle animation to a huge rectangle"),
                   p + "b# = button#(w#, 10, 10, 100, 30)\na# = rectani#(b#)\n"
                       "x# = rectani_stopbounds#(a#, -1e9, -1e9, 3e38, 3e38)\nx# = rectani_duration#(a#, 0.2)\n"
                       "x = rectani_start(a#)\n"});
  cases.push_back({QStringLiteral("glow on a huge button"),
                   p + "b# = button#(w#, -1e9, -1e9, 3e9, 3e9)\ne# = glow#(b#)\nx# = glow_softness#(e#, 1e9)\n"});
  cases.push_back({QStringLiteral("shadow on a huge panel"),
                   p + "b# = panel#(w#, -1e9, -1e9, 3e9, 3e9)\ne# = shadow#(b#)\nx# = shadow_distance#(e#, 1e9)\n"});
  // A window draws no effects, so the cases above sweep effects on nothing
  // drawn: the effects that move pixels (points, centres, reaches) are
  // swept on a shape, every value at the sweep's values and their
  // negatives, one at a time and all at once.
  const char* const kMovers[] = {"persp",  "crop",  "affine", "reflection", "magnify", "smag",
                                 "pinch",  "swirl", "bswirl", "ripple",     "wave",    "wrap"};
  for (const char* name : kMovers) {
    const QString effect = QLatin1String(name);
    QStringList setters;
    for (const QString& k : keys)
      if (k.startsWith(effect + QLatin1Char('_')) && Letters(k) == QLatin1String("#n") && !Skipped(k) &&
          !k.contains(QStringLiteral("_enabled")))
        setters << k;
    const QString shape = p + QStringLiteral("s# = rectangle#(w#, 20, 20, 100, 80)\ne# = %1#(s#)\n").arg(effect);
    for (double value : values)
      for (double v : {value, -value}) {
        QString all;
        for (const QString& k : setters) {
          const QString set = Call(k, QStringLiteral("e#"), {v}) + QLatin1Char('\n');
          all += set;
          cases.push_back({QStringLiteral("%1 %2 on a shape").arg(k, Num(v)), shape + set});
        }
        cases.push_back({QStringLiteral("%1 every value %2 on a shape").arg(effect, Num(v)), shape + all});
      }
  }
  // A far corner with effects before and after it, and on a turned shape.
  for (double value : values)
    for (double v : {value, -value}) {
      const QString corner =
          QStringLiteral("x# = persp_toprightx#(e#, %1)\nx# = persp_bottomlefty#(e#, %1)\n").arg(Num(v));
      cases.push_back({QStringLiteral("blur, perspective corners %1 and glow on a shape").arg(Num(v)),
                       p + "s# = rectangle#(w#, 20, 20, 100, 80)\nb# = blur#(s#)\ne# = persp#(s#)\n" + corner +
                           "g# = glow#(s#)\n"});
      cases.push_back({QStringLiteral("perspective corners %1 on a turned shape").arg(Num(v)),
                       p + "s# = rectangle#(w#, 200, 200, 100, 80)\nx# = rectangle_rotation#(s#, 30)\n"
                           "e# = persp#(s#)\n" + corner});
    }
  for (const TEffectPaint& e : EffectPaints()) cases.push_back({e.Label, e.Program});
  return cases;
}

// The case's label as a file name.
QString FileName(QString label) {
  for (QChar& c : label)
    if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.')) c = QLatin1Char('_');
  return label + QStringLiteral(".png");
}

double Ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The longest single pass of the event loop (paints, layouts, timers,
// animations) within `ms` milliseconds.
double LongestPass(int ms) {
  QElapsedTimer all, one;
  all.start();
  double longest = 0;
  do {
    one.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    longest = std::max(longest, Ms(one));
  } while (all.elapsed() < ms);
  return longest;
}

// In the child: runs the case on the engine made before the fork and
// writes "run events render rss" to `fd`.
[[noreturn]] void RunChild(TBasicEngine& engine, TLineList& console, const TCase& c, int fd, const QString& save) {
  double run = 0, events = 0, render = 0;
  if (engine.Compile(c.Program) != 0) {
    dprintf(fd, "compile error: %s\n", qPrintable(engine.ErrorMessage()));
    _exit(0);
  }
  QElapsedTimer t;
  t.start();
  try {
    engine.ExecuteProgram(&console);
  } catch (...) {
  }
  run = Ms(t);
  // The paints and layouts the program left, and animations it started.
  events = LongestPass(150);
  std::vector<QWidget*> shown;
  for (TGuiWindow* w : WindowList()) shown.push_back(w->Widget());
  if (c.OpenLists) {
    for (QWidget* top : std::vector<QWidget*>(shown))
      for (QComboBox* box : top ? top->findChildren<QComboBox*>() : QList<QComboBox*>()) {
        t.restart();
        box->showPopup();
        events = std::max(events, Ms(t));
        shown.push_back(box->view()->window());
      }
    events = std::max(events, LongestPass(150));
  }
  for (QWidget* widget : shown) {
    if (!widget || !widget->isVisible()) continue;
    QImage img(widget->size().boundedTo(QSize(1920, 1080)).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    t.restart();
    widget->render(&img);
    render = std::max(render, Ms(t));
    if (!save.isEmpty() && widget == shown.front()) img.save(save);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  dprintf(fd, "%f %f %f %ld\n", run, events, render, u.ru_maxrss / 1024);
  _exit(0);
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int jobs = 2, top = 25;
  double timeout = 20;
  QString only, save;
  std::vector<double> values{16777215, 3e38};
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
    if (a == QLatin1String("--jobs")) jobs = std::max(1, next.toInt()), ++i;
    else if (a == QLatin1String("--timeout")) timeout = next.toDouble(), ++i;
    else if (a == QLatin1String("--only")) only = next, ++i;
    else if (a == QLatin1String("--top")) top = next.toInt(), ++i;
    else if (a == QLatin1String("--save")) save = QDir(next).absolutePath(), ++i;
    else if (a == QLatin1String("--values")) {
      values.clear();
      for (const QString& v : next.split(QLatin1Char(','))) values.push_back(v.toDouble());
      ++i;
    } else {
      std::fprintf(stderr, "usage: paint-sweep [--jobs N] [--timeout S] [--only TEXT] [--values V,...] [--top N]"
                           " [--save DIR]\n");
      return 2;
    }
  }
  // The application, its fonts and style, and the engine with every family
  // are made once; each case runs in a child forked from here.
  QApplication app(argc, argv);
  {
    QWidget warm;
    warm.resize(1920, 1080);
    QPushButton button(QStringLiteral("Warm"), &warm);
    warm.show();
    LongestPass(50);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    warm.render(&img);
  }
  THeadlessUI ui;
  SetBasicUI(&ui);
  GarbageCollector = new TGarbageCollector;
  TLineList console;
  TBasicEngine engine;
  engine.SetScriptTimeOut(0);
  RegisterAllLibraries(engine.Functions(), &engine, &console);
  QStringList keys;
  for (const QString& k : engine.Functions().KeysInOrder()) keys << k;
  // Whatever a case writes lands in a folder of its own.
  QTemporaryDir scratch;
  if (scratch.isValid()) QDir::setCurrent(scratch.path());
  std::vector<TCase> cases = MakeCases(keys, values);
  if (!only.isEmpty())
    cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const TCase& c) { return !c.Label.contains(only); }),
                cases.end());
  std::fprintf(stderr, "%zu cases\n", cases.size());

  struct TRunning {
    std::size_t index;
    int fd;
  };
  std::map<pid_t, TRunning> running;
  std::vector<TResult> results(cases.size());
  std::size_t next = 0;
  auto finish = [&](pid_t pid, int status) {
    const TRunning r = running[pid];
    running.erase(pid);
    TResult& res = results[r.index];
    res.Label = cases[r.index].Label;
    char buf[512] = {};
    const ssize_t n = read(r.fd, buf, sizeof buf - 1);
    close(r.fd);
    if (WIFSIGNALED(status))
      res.Failure = WTERMSIG(status) == SIGALRM ? QStringLiteral("timeout") : QStringLiteral("signal %1").arg(WTERMSIG(status));
    else if (n <= 0) res.Failure = QStringLiteral("no answer");
    else if (std::sscanf(buf, "%lf %lf %lf %ld", &res.Run, &res.Events, &res.Render, &res.RssMb) != 4)
      res.Failure = QString::fromLocal8Bit(buf).trimmed();
    if (res.Failure.isEmpty())
      std::printf("%9.1f %9.1f %9.1f ms %6ld MB  %s\n", res.Run, res.Events, res.Render, res.RssMb, qPrintable(res.Label));
    else
      std::printf("%-40s %s\n", qPrintable(res.Failure), qPrintable(res.Label));
    std::fflush(stdout);
  };
  while (next < cases.size() || !running.empty()) {
    while (next < cases.size() && int(running.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) return 1;
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        // The children's own warnings (fonts, runtime folders) would drown the table.
        if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
        rlimit mem{std::size_t(3) << 30, std::size_t(3) << 30};
        setrlimit(RLIMIT_AS, &mem);
        alarm(unsigned(std::ceil(timeout)));
        RunChild(engine, console, cases[next], fds[1],
                 save.isEmpty() ? save : save + '/' + FileName(cases[next].Label));
      }
      close(fds[1]);
      running[pid] = {next++, fds[0]};
    }
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid > 0 && running.count(pid)) finish(pid, status);
  }
  std::vector<const TResult*> order;
  for (const TResult& r : results) order.push_back(&r);
  std::sort(order.begin(), order.end(), [](const TResult* a, const TResult* b) {
    if (a->Failure.isEmpty() != b->Failure.isEmpty()) return !a->Failure.isEmpty();
    return a->Worst() > b->Worst();
  });
  std::printf("\nworst cases (program, events, render):\n");
  for (int i = 0; i < top && i < int(order.size()); ++i) {
    const TResult& r = *order[std::size_t(i)];
    if (r.Failure.isEmpty())
      std::printf("%9.1f %9.1f %9.1f ms %6ld MB  %s\n", r.Run, r.Events, r.Render, r.RssMb, qPrintable(r.Label));
    else
      std::printf("%-40s %s\n", qPrintable(r.Failure), qPrintable(r.Label));
  }
  return 0;
}
