// Output, input, tracing and breakpoint instructions.

#include <memory>

#include "core/errors.h"
#include "core/exec_ops.h"
#include "core/formatsettings.h"
#include "core/handles.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/ui.h"

namespace {

// Carries out the instructions that reach the user: printing, input, tracing, watch lists and
// breakpoints. ExecIoHandler maps a token to its handler, which takes its operands off the
// machine's stack and returns the next instruction even after reporting a fault through RTError;
// Err alone leaves by throwing. INPUT and BREAKPOINT hand their answer to a callback that holds
// only a weak pointer, so a machine freed meanwhile is left alone. The trace level decides whether
// ASSERT, DUMP and BREAKPOINT act, and the TExec methods at the end turn the watch list into text
// for trace lines.
const QString kCRLF = QStringLiteral("\r\n");

// INPUT's answer as a number with the process decimal separator; 0 when it
// is not one.
double InputNumber(const QString& answer) {
  QString t = answer.trimmed();
  const QChar sep = FormatSettings().DecimalSeparator;
  if (sep != QLatin1Char('.')) {
    // With a comma as separator, "3,5" becomes "3.5" and is read, while "3.5" itself counts as no
    // number and gives 0.
    if (t.contains(QLatin1Char('.'))) return 0;
    t.replace(sep, QLatin1Char('.'));
  }
  double v = 0;
  return ParseDecimal(t, v) ? v : 0;
}

QString Num(qint64 v) { return QString::number(v); }

}  // namespace

struct TExecIo {
  using E = TExec;

  // The top cell holds the number of cells below it that belong to this PRINT, alternating value
  // and separator: three cells are value, separator, value. An even count ends in a separator,
  // which is checked and, for a comma, still pads.
  static const TInstr* Print(E& e, const TInstr& ins) {
    int sp = e.FSP;
    if (!e.TopIs(ekNumber)) return &ins + 1;
    const int count = RoundToInt32(e.FStack[sp].n);
    e.FSP = --sp;
    if (count == 0) {
      e.Print(QString());
      return &ins + 1;
    }
    // Cells are numbered from 1, so a count equal to sp is the largest that fits and makes `first`
    // 1.
    if (count < 0 || count > sp) {
      e.RTError(rtePrintStackOverflow);
      return &ins + 1;
    }
    const int first = sp - count + 1;
    // All the operands are dropped before formatting, so the early return on a bad separator also
    // leaves the stack balanced. The loop still reads them above the new top.
    e.FSP = first - 1;
    QString text;
    for (int k = 0; k < count; k += 2) {
      const int idx = first + k;
      const qsizetype start = text.size();
      if (e.FTypes[idx] == ekString)
        text += e.FStack[idx].s;
      else
        text += PrintNumberText(e.FStack[idx].n);
      if (k + 1 >= count) break;
      const QString& sep = e.FStack[idx + 1].s;
      if (sep == QLatin1String(",")) {
        // A comma pads the item to the next multiple of five, measured from the item's own start:
        // 3 characters get 2 spaces, 7 give -2 and then 3, and exactly 5 get none.
        qsizetype pad = 5 - (text.size() - start);
        while (pad < 0) pad += 5;
        text += QString(pad, QLatin1Char(' '));
      } else if (sep != QLatin1String(";")) {
        e.RTError(rtePrintSyntaxMismatch);
        return &ins + 1;
      }
    }
    e.Print(text);
    Pump(e);
    return &ins + 1;
  }

  // Processes UI messages after PRINT at most once per refresh interval,
  // never inside a guarded event callback.
  static void Pump(E& e) {
    if (InEventCallback) return;
    IBasicUI& ui = BasicUI();
    // Unsigned ticks keep the difference right when the counter wraps: a last refresh 2 ticks
    // before the wrap and a `now` of 5 are 7 apart. An interval of zero or less pumps on each call
    // outside a callback.
    const std::uint32_t now = ui.TickCount();
    if (!e.FRefreshDue && e.UIRefreshInterval > 0 &&
        now - e.FLastUIRefresh < std::uint32_t(e.UIRefreshInterval))
      return;
    ui.ProcessMessages();
    // The clock is read again so that time spent handling messages does not count towards the next
    // interval.
    e.FLastUIRefresh = ui.TickCount();
    e.FRefreshDue = false;
  }

  static const TInstr* Cls(E& e, const TInstr& ins) {
    // A null argument is the signal to clear; without an output routine there is nothing to do.
    if (e.PrintProc) e.PrintProc(nullptr);
    return &ins + 1;
  }

  static const TInstr* RefreshRate(E& e, const TInstr& ins) {
    e.UIRefreshInterval = ins.i;
    e.FLastUIRefresh = 0;
    // Zeroing the last refresh is not enough while the tick count is still below the interval, so
    // this flag makes the next PRINT pump regardless.
    e.FRefreshDue = true;
    return &ins + 1;
  }

  // Stack: caption, prompt, default value, key of the function to call.
  template <bool Text>
  static const TInstr* Input(E& e, const TInstr& ins) {
    // Operands come off in the reverse of the order they were pushed, so the function key is first
    // and the caption last.
    TAsmData key, def, prompt, caption;
    if (!e.Pop(ekString, key)) return &ins + 1;
    if (!e.Pop(Text ? ekString : ekNumber, def)) return &ins + 1;
    if (!e.Pop(ekString, prompt) || !e.Pop(ekString, caption)) return &ins + 1;
    const TLinkFunction* f = e.ProgramFunctions.Find(key.s);
    if (!f) {
      e.RTError(rteUserMessage, atkNone,
                QStringLiteral("There is no function with such arguments."));
      return &ins + 1;
    }
    const QString shown = Text ? def.s : TraceNumberText(def.n);
    std::weak_ptr<TExec*> alive = e.FAlive;
    // The link and key are copied because the function table may have been replaced by the time
    // the answer comes; the load generation lets InputAnswered notice that. A cancelled dialog
    // calls no function.
    auto done = [alive, gen = e.FLoadGen, link = *f, fnKey = key.s](bool ok, const QString& value) {
      const auto machine = alive.lock();
      if (!machine || !ok) return;
      InputAnswered(**machine, gen, link, fnKey, Text, value);
    };
    try {
      BasicUI().InputQuery(caption.s, prompt.s, shown, std::move(done));
    } catch (...) {
      e.RTError(rteUserMessage, atkNone, CurrentExceptionMessage());
    }
    return &ins + 1;
  }

  // The dialog's continuation: hands the answer to the named function. It
  // runs from the UI loop, so nothing may escape it.
  static void InputAnswered(E& e, std::uint32_t gen, const TLinkFunction& link, const QString& key,
                            bool text, const QString& value) {
    if (gen != e.FLoadGen) return;  // another program was loaded meanwhile
    TAsmData arg;
    if (text)
      arg.s = value;
    else
      arg.n = InputNumber(value);
    try {
      if (link.FarCall) {
        if (link.Entry) link.Entry(TArgs(&arg, 1));
      } else {
        // The one kind serves for both the argument and the expected result; the result itself is
        // discarded.
        const TExprKind kind = text ? ekString : ekNumber;
        TAsmData ret;
        e.ExecuteFunction(link.EntryIndex + 1, 1, &kind, std::span<const TAsmData>(&arg, 1), kind,
                          ret);
      }
    } catch (...) {
      // Building or printing the report can throw as well, hence the second guard.
      try {
        const QString entry = link.FarCall ? key : Num(link.EntryIndex);
        e.Print(QStringLiteral("*** Exception catched ***\r\nInstruction Pointer: [") + Num(e.IP()) +
                QStringLiteral("]\r\nFunction entry: [") + entry + QStringLiteral("]\r\nLine: ") +
                Num(e.FSrcLine) + QStringLiteral("\r\nException: \"") + CurrentExceptionMessage() +
                QLatin1Char('"'));
      } catch (...) {
      }
    }
  }

  // Stack: condition, message.
  static const TInstr* Assert(E& e, const TInstr& ins) {
    TAsmData msg, cond;
    // Both operands are popped before the trace level is looked at, so a disabled ASSERT still
    // leaves the stack balanced.
    if (!e.Pop(ekString, msg) || !e.Pop(ekNumber, cond)) return &ins + 1;
    if (e.FTraceLevel <= 0 || cond.n != 0) return &ins + 1;
    e.Print(QStringLiteral("[ASSERT FAILED] Line ") + Num(e.FSrcLine) + QStringLiteral(": ") +
            msg.s + kCRLF);
    e.SetEnded(true);
    return &ins + 1;
  }

  static void SetLevel(E& e, int level, const char* text) {
    e.FTraceLevel = level;
    if (text) e.Print(QString::fromLatin1(text) + kCRLF);
  }
  static const TInstr* TraceOn(E& e, const TInstr& ins) {
    SetLevel(e, 1, "[TRACE] Trace mode enabled (level 1)");
    return &ins + 1;
  }
  static const TInstr* TraceOff(E& e, const TInstr& ins) {
    SetLevel(e, 0, "[TRACE] Trace mode disabled");
    return &ins + 1;
  }
  static const TInstr* Trace(E& e, const TInstr& ins) {
    static const char* const texts[] = {"[TRACE] Trace disabled", "[TRACE] Trace level 1 (basic)",
                                        "[TRACE] Trace level 2 (standard)",
                                        "[TRACE] Trace level 3 (verbose)"};
    const int level = RoundToInt32(ins.n);
    // A level outside 0 to 3 is stored without a message, since there is no text for it; a
    // negative one acts as off wherever the level is tested against zero.
    SetLevel(e, level, level >= 0 && level <= 3 ? texts[level] : nullptr);
    return &ins + 1;
  }

  static const TInstr* Watch(E& e, const TInstr& ins) {
    const int count = RoundToInt32(ins.n);
    for (int k = 0; k < count; ++k) {
      TAsmData name;
      if (!e.Pop(ekString, name)) return &ins + 1;
      // Names pop last first, so prepending restores their order: for A, B the list becomes B,
      // then A, B. They land ahead of names watched earlier, and duplicates are kept.
      e.FWatchList.prepend(name.s);
    }
    if (e.FTraceLevel > 0)
      e.Print(QStringLiteral("[WATCH] Added ") + Num(count) +
              QStringLiteral(" variable(s) to watch list") + kCRLF);
    return &ins + 1;
  }

  static const TInstr* Unwatch(E& e, const TInstr& ins) {
    const int count = RoundToInt32(ins.n);
    // A count of zero or less means no names were given and clears the whole list.
    if (count <= 0) {
      e.FWatchList.clear();
      if (e.FTraceLevel > 0)
        e.Print(QStringLiteral("[UNWATCH] Cleared all watched variables") + kCRLF);
      return &ins + 1;
    }
    for (int k = 0; k < count; ++k) {
      TAsmData name;
      if (!e.Pop(ekString, name)) return &ins + 1;
      // Only the first match goes, so a name watched twice needs two removals. A name that is not
      // found is passed over, yet the message below still counts it.
      for (qsizetype j = 0; j < e.FWatchList.size(); ++j) {
        if (SameNameIgnoringCase(e.FWatchList.at(j), name.s)) {
          e.FWatchList.removeAt(j);
          break;
        }
      }
    }
    if (e.FTraceLevel > 0)
      e.Print(QStringLiteral("[UNWATCH] Removed ") + Num(count) +
              QStringLiteral(" variable(s) from watch list") + kCRLF);
    return &ins + 1;
  }

  static const TInstr* Dump(E& e, const TInstr& ins) {
    TAsmData label;
    if (!e.Pop(ekString, label)) return &ins + 1;
    if (e.FTraceLevel <= 0 || !e.PrintProc) return &ins + 1;
    const QString line = Num(e.FSrcLine);
    if (label.s.isEmpty())
      e.Print(QStringLiteral("[DUMP] Line ") + line + kCRLF);
    else
      e.Print(QStringLiteral("[DUMP] ") + label.s + QStringLiteral(" (Line ") + line +
              QLatin1Char(')') + kCRLF);
    if (!e.GlobalVarNames) {
      e.Print(QStringLiteral("  (GlobalVarNames not available)") + kCRLF);
      return &ins + 1;
    }
    const QStringList& names = *e.GlobalVarNames;
    // A name's position in the list is also its heap cell, so `k` serves for both; the first three
    // cells are left out.
    for (int k = 3; k < names.size() && k < E::kHeapCells; ++k) {
      const QString& name = names.at(k);
      if (name == QLatin1String("@0") || name == QLatin1String("@1") || name == QLatin1String("@2"))
        continue;
      const QString bare = name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
      e.Print(QStringLiteral("  ") + bare + QStringLiteral(" = ") + e.ValueText(bare, k) + kCRLF);
    }
    return &ins + 1;
  }

  static const TInstr* Err(E& e, const TInstr& ins) {
    // The text is appended, so a message already gathered stays in front of this one.
    e.FErrorMessage += QStringLiteral("RUNTIME ERROR: ") + ins.s;
    e.SetEnded(true);
    throw EBasicError(e.FErrorMessage);
  }

  // Stack: message, then a name and a value per shown variable.
  static const TInstr* Breakpoint(E& e, const TInstr& ins) {
    const int count = RoundToInt32(ins.n);
    if (e.FTraceLevel <= 0) {
      // Tracing is off, so the operands are dropped unread: two variables make 2 * 2 + 1 = 5
      // cells. The sum is 64-bit because a count of 2^30 would overflow an int, and a negative
      // count is refused.
      const qint64 cells = 2 * qint64(count) + 1;
      if (cells > e.FSP || cells < 0) {
        e.RTError(rteStackUnderflow);
        return &ins + 1;
      }
      e.FSP -= int(cells);
      return &ins + 1;
    }
    QStringList lines;
    for (int k = 0; k < count; ++k) {
      if (e.FSP <= 0) {
        e.RTError(rteStackUnderflow);
        return &ins + 1;
      }
      // The value's kind is read from its own cell, as a variable may hold either; the check above
      // keeps this from reading below the stack.
      const TExprKind kind = TExprKind(e.FTypes[e.FSP]);
      TAsmData value, name;
      if (!e.Pop(kind, value) || !e.Pop(ekString, name)) return &ins + 1;
      // Variables pop last first, and prepending shows them in the order they were pushed.
      lines.prepend(QStringLiteral("  ") + name.s + QStringLiteral(" = ") +
                    ExecCellText(value, kind) + kCRLF);
    }
    TAsmData msg;
    if (!e.Pop(ekString, msg)) return &ins + 1;
    const QString line = Num(e.FSrcLine);
    QString text = QStringLiteral("BREAKPOINT at Line ") + line + kCRLF;
    if (!msg.s.isEmpty()) text += kCRLF + QStringLiteral("Message: ") + msg.s + kCRLF;
    if (!lines.isEmpty())
      text += kCRLF + QStringLiteral("Variables:") + kCRLF + lines.join(QString());
    text += kCRLF + QStringLiteral("Press YES to continue, NO to stop execution.");

    // Every dialog holds one timer pause; the timer unit counts them, so
    // nested dialogs stop the timers once and restart them with the last.
    CallHook(TimerHooks().PauseAll);
    e.Print(QStringLiteral("[BREAKPOINT] ") + msg.s + QStringLiteral(" (Line ") + line +
            QLatin1Char(')') + kCRLF);
    // The count and the idle status are set before the dialog opens, because the answer undoes
    // both through DialogClosed.
    ++e.FOpenBreakpoints;
    e.SetStatus(esIdle);
    std::weak_ptr<TExec*> alive = e.FAlive;
    try {
      BasicUI().ConfirmYesNo(text, [alive](bool yes) { BreakpointAnswered(alive, yes); });
    } catch (...) {
      // No answer will come from a dialog that failed to open, so its count and timer pause are
      // undone here.
      DialogClosed(e);
      CallHook(TimerHooks().ResumeAll);
      e.RTError(rteUserMessage, atkNone, CurrentExceptionMessage());
    }
    return &ins + 1;
  }

  static void CallHook(const std::function<void()>& hook) {
    if (hook) hook();
  }

  // The program waits while any of its breakpoint dialogs is open.
  static void DialogClosed(E& e) {
    if (e.FOpenBreakpoints > 0) --e.FOpenBreakpoints;
    // With two dialogs open, the first answer leaves the count at 1 and the machine idle; the
    // second sets it running.
    if (e.FOpenBreakpoints == 0) e.SetStatus(esRun);
  }

  // Yes ends the dialog's timer pause and goes on; No ends the run and
  // leaves the timers stopped. A machine that is gone is not touched (the
  // engine rebuild that freed it freed the timers and their pauses too).
  static void BreakpointAnswered(const std::weak_ptr<TExec*>& alive, bool yes) {
    try {
      const auto machine = alive.lock();
      if (!machine) return;
      E& e = **machine;
      DialogClosed(e);
      if (!yes) {
        CallHook(TimerHooks().ReleasePause);
        e.SetEnded(true);
        e.Print(QStringLiteral("[BREAKPOINT] Execution stopped by user") + kCRLF);
        return;
      }
      CallHook(TimerHooks().ResumeAll);
      e.Print(QStringLiteral("[BREAKPOINT] Execution resumed") + kCRLF);
    } catch (...) {
    }
  }

  // Returns null for a token outside this group. The two INPUT tokens share one template,
  // differing in whether the default and the answer are text.
  static TExeFunc Handler(TAsmToken token) {
    switch (token) {
      case atkPrint: return &Print;
      case atkCls: return &Cls;
      case atkRefreshRate: return &RefreshRate;
      case atkInput: return &Input<false>;
      case atkInputS: return &Input<true>;
      case atkAssert: return &Assert;
      case atkTraceOn: return &TraceOn;
      case atkTraceOff: return &TraceOff;
      case atkTrace: return &Trace;
      case atkWatch: return &Watch;
      case atkUnwatch: return &Unwatch;
      case atkDump: return &Dump;
      case atkErr: return &Err;
      case atkBreakpoint: return &Breakpoint;
      default: return nullptr;
    }
  }
};

TExeFunc ExecIoHandler(TAsmToken token) { return TExecIo::Handler(token); }

QString TExec::ValueText(const QString& name, int index) const {
  // The index is clamped to the heap, and the name's last character alone decides how the cell is
  // shown.
  const TAsmData& cell = FHeap[ClampGlobal(index)];
  const QChar last = name.isEmpty() ? QChar() : name.back();
  return ExecCellText(cell, KindOfLetter(last));
}

QString TExec::WatchValue(const QString& name) const {
  if (!GlobalVarNames) return QStringLiteral("?");
  // The table holds names in lower case behind an "@", so "Total" is looked up as "@total".
  const qsizetype index = GlobalVarNames->indexOf(QLatin1Char('@') + LowerName(name));
  if (index < 0 || index >= kHeapCells) return QStringLiteral("(not found)");
  return ValueText(name, int(index));
}

QString TExec::WatchListText() const {
  if (FWatchList.isEmpty()) return QString();
  QStringList parts;
  parts.reserve(FWatchList.size());
  for (const QString& name : FWatchList) parts << name + QLatin1Char('=') + WatchValue(name);
  // The separator is included so the caller can append the result as it is, for example " | a=1,
  // b=2"; an empty list adds nothing.
  return QStringLiteral(" | ") + parts.join(QStringLiteral(", "));
}

void TExec::TraceLine() {
  if (!PrintProc) return;
  QString text = QStringLiteral("[TRACE] Line ") + QString::number(FSrcLine);
  // Exactly level 3 adds the watched values; a higher level set by Trace does not.
  if (FTraceLevel == 3) text += WatchListText();
  Print(text + kCRLF);
}
