#pragma once
// The layouts of a console's long lines, made off the window's thread. The
// window's thread hands each long line over as it grows (Follow); a worker
// cuts it (TLineCut) and workers measure its blocks (TBlockAdvance), each
// block alone from a copy, in the order the blocks stand from the left, so
// that a line is placed from the left first. The window's thread draws
// what is placed (With) and hears of progress through `progressed`, called
// on its own thread: a paint waits for no shaping, nor does the stop key.
//
// Workers run on a pool of one thread fewer than the usable CPUs (one at
// the least), which leaves a CPU to the window's thread and the program it
// runs, at the same priority as the window's thread: beside a busy process
// they get their share, and the window's thread, asleep most of the time,
// still wakes at once.

#include <QFont>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/longlines.h"

class TLineLayouts {
public:
  // `progressed` is called on `receiver`'s thread once layouts have changed
  // since it was last called.
  TLineLayouts(QObject* receiver, std::function<void()> progressed);
  // Waits for the workers, which stop at the next block.
  ~TLineLayouts();
  TLineLayouts(const TLineLayouts&) = delete;
  TLineLayouts& operator=(const TLineLayouts&) = delete;

  // Drops every layout; lines are measured in `font` from now on.
  void Reset(const QFont& font);
  // Hands line `index` over as it is now, where it only grew since it was
  // last handed over, or as a code line cut into `pieces`, laid out whole.
  // A line that is `final` grows no more: what was kept to follow its
  // growth is let go once it is cut.
  void Follow(int index, const QString& text, const std::vector<TParagraph>& pieces, bool final);
  // The lines from `first` to `last` are in view: they are measured first.
  void SetInView(int first, int last);

  // Calls f(const TLongLine&) with line `index`'s layout as far as it is
  // made, while it holds still; false when the line was never handed over.
  template <class F>
  bool With(int index, F f) const {
    const std::lock_guard lock(FLock);
    const TLongLine* layout = Find(index);
    if (layout) f(*layout);
    return layout != nullptr;
  }
  // The widest drawn advance of the lines, or its estimate where one is not
  // measured whole (TLongLine::Estimate).
  qint64 WidestEnd(qint64 unitAdvance) const;
  // Whether any line handed over waits to be cut or measured.
  bool Busy() const;

private:
  struct TJob;
  // Under the lock.
  const TLongLine* Find(int index) const;
  void Work();
  // Under the lock: starts workers where there is work for more.
  void StartWorkers();
  bool HasWork(const TJob& job) const;
  void Cut(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TJob>& job);
  void Measure(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TJob>& job, int block,
               std::optional<TLineAdvance>& advance, quint64& advanceFont);
  void Progressed();
  // Under the lock, for a line cut and measured as far as it goes.
  static void LetGo(TJob& job);

  mutable std::mutex FLock;
  std::map<int, std::shared_ptr<TJob>> FJobs;
  QFont FFont;
  quint64 FFontSerial = 0;
  int FInViewFirst = 0;
  int FInViewLast = -1;
  int FWorkers = 0;
  int FMaxWorkers = 1;
  bool FStopping = false;
  QThreadPool FPool;
  QObject* FReceiver;
  std::function<void()> FProgressed;
  std::atomic<bool> FProgressQueued{false};
};
