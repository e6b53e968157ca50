#include "host/linelayouts.h"

#include <QMetaObject>
#include <algorithm>

#include <sys/mman.h>

#include <new>

#include "core/cpus.h"

namespace {

// A text whose pages are mapped for it alone: it grows by remapping them,
// which copies nothing, and a large one in huge pages where the system
// allows them, so that writing it takes a page fault a 2 MiB rather than
// one a 4 KiB.
class TMappedText {
public:
  TMappedText() = default;
  TMappedText(const TMappedText&) = delete;
  TMappedText& operator=(const TMappedText&) = delete;
  ~TMappedText() { Clear(); }

  char16_t* Data() const { return FData; }
  qsizetype Capacity() const { return qsizetype(FBytes / sizeof(char16_t)); }
  // Room for `units` code units or more; the text may move. Throws
  // std::bad_alloc where the system has no room.
  void Reserve(qsizetype units) {
    const std::size_t bytes = Rounded(std::size_t(units + units / 2) * sizeof(char16_t));
    if (bytes <= FBytes) return;
    void* data = FData ? mremap(FData, FBytes, bytes, MREMAP_MAYMOVE)
                       : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) throw std::bad_alloc();
    FData = static_cast<char16_t*>(data);
    FBytes = bytes;
    if (bytes >= kHuge) madvise(FData, FBytes, MADV_HUGEPAGE);
  }
  void Clear() {
    if (FData) munmap(FData, FBytes);
    FData = nullptr;
    FBytes = 0;
  }

private:
  static constexpr std::size_t kPage = 4096;
  static constexpr std::size_t kHuge = std::size_t(2) << 20;
  // Huge pages for a text of several, whole pages below.
  static std::size_t Rounded(std::size_t bytes) {
    const std::size_t unit = bytes >= 4 * kHuge ? kHuge : kPage;
    return (bytes + unit - 1) / unit * unit;
  }

  char16_t* FData = nullptr;
  std::size_t FBytes = 0;
};

}  // namespace

// One line's text as the workers know it, its cut, and its layout as far as
// it is made. The cut and the text it reads belong to the one worker that
// cuts (`cutting`); the rest is read and written under the lock.
struct TLineLayouts::TJob {
  // Handed over and not cut yet: the text added, or all of it (`fresh`).
  std::vector<QString> handed;
  bool fresh = true;
  std::vector<TParagraph> pieces;
  qsizetype handedLength = 0;
  bool final = false;
  bool cutting = false;
  bool dropped = false;
  bool failed = false;  // no room for it: it stays as far as it was laid out

  // The text: the worker that cuts makes room in it under the lock (which
  // may move it) and adds past `length` outside the lock; others read up to
  // `length` under the lock.
  TMappedText text;
  qsizetype length = 0;
  QStringView Text() const { return {text.Data(), length}; }
  TLineCut cut;
  TLongLine layout;
  // By block: being measured, and a number that changes when it is cut
  // anew, so that a measure of a block since cut again is dropped.
  std::vector<bool> claimed;
  std::vector<quint64> serials;
  quint64 nextSerial = 0;
  std::size_t claimFrom = 0;  // in layout.Order(): those before are claimed or measured
};

TLineLayouts::TLineLayouts(QObject* receiver, std::function<void()> progressed)
    : FMaxWorkers(std::max(1, UsableCpus() - 1)), FReceiver(receiver), FProgressed(std::move(progressed)) {
  FPool.setMaxThreadCount(FMaxWorkers);
}

TLineLayouts::~TLineLayouts() {
  {
    const std::lock_guard lock(FLock);
    FStopping = true;
  }
  FPool.waitForDone();
}

void TLineLayouts::Reset(const QFont& font) {
  const std::lock_guard lock(FLock);
  for (auto& [index, job] : FJobs) job->dropped = true;
  FJobs.clear();
  FFont = font;
  ++FFontSerial;
}

void TLineLayouts::Follow(int index, const QString& text, const std::vector<TParagraph>& pieces, bool final) {
  const std::lock_guard lock(FLock);
  std::shared_ptr<TJob>& job = FJobs[index];
  if (!job) job = std::make_shared<TJob>();
  // A line changes in place only where the console resets its layouts.
  if (text.size() == job->handedLength) {
    job->final = final;
    LetGo(*job);
    return;
  }
  job->final = final;
  if (!pieces.empty() || text.size() < job->handedLength || job->handedLength == 0) {
    // The whole text, shared rather than copied.
    job->handed = {text};
    job->fresh = true;
    job->pieces = pieces;
  } else {
    job->handed.push_back(text.sliced(job->handedLength));
  }
  job->handedLength = text.size();
  StartWorkers();
}

void TLineLayouts::SetInView(int first, int last) {
  const std::lock_guard lock(FLock);
  FInViewFirst = first;
  FInViewLast = last;
}

const TLongLine* TLineLayouts::Find(int index) const {
  const auto found = FJobs.find(index);
  return found == FJobs.end() ? nullptr : &found->second->layout;
}

qint64 TLineLayouts::WidestEnd(qint64 unitAdvance) const {
  const std::lock_guard lock(FLock);
  qint64 widest = 0;
  for (const auto& [index, job] : FJobs) widest = std::max(widest, job->layout.Estimate(unitAdvance));
  return widest;
}

bool TLineLayouts::Busy() const {
  const std::lock_guard lock(FLock);
  for (const auto& [index, job] : FJobs)
    if (!job->failed && (!job->handed.empty() || job->cutting || !job->layout.Complete())) return true;
  return false;
}

bool TLineLayouts::HasWork(const TJob& job) const {
  if (job.failed) return false;
  if (!job.handed.empty()) return !job.cutting;
  const std::vector<int>& order = job.layout.Order();
  for (std::size_t v = job.claimFrom; v < order.size(); ++v)
    if (!job.claimed[std::size_t(order[v])] && !job.layout.Measured(order[v])) return true;
  return false;
}

void TLineLayouts::StartWorkers() {
  if (FStopping || FWorkers >= FMaxWorkers) return;
  // A worker finds its own work; more start as work is found for them.
  for (const auto& [index, job] : FJobs) {
    if (!HasWork(*job)) continue;
    ++FWorkers;
    FPool.start([this] { Work(); });
    return;
  }
}

void TLineLayouts::Work() {
  std::optional<TLineAdvance> advance;  // this worker's, in the font of advanceFont
  quint64 advanceFont = 0;
  std::unique_lock lock(FLock);
  while (!FStopping) {
    // Cuts come first: a line is measured in the order its cut gives. Then
    // the blocks of lines in view, then of the others.
    std::shared_ptr<TJob> cut, measure;
    int block = -1;
    for (const bool inView : {true, false}) {
      for (const auto& [index, job] : FJobs) {
        if (job->failed || (index >= FInViewFirst && index <= FInViewLast) != inView) continue;
        if (!job->handed.empty()) {
          if (!job->cutting && !cut) cut = job;
          continue;
        }
        if (measure) continue;
        const std::vector<int>& order = job->layout.Order();
        while (job->claimFrom < order.size() && (job->claimed[std::size_t(order[job->claimFrom])] ||
                                                  job->layout.Measured(order[job->claimFrom])))
          ++job->claimFrom;
        if (job->claimFrom < order.size()) {
          measure = job;
          block = order[job->claimFrom];
        }
      }
      if (cut) break;
    }
    if (!cut && !measure) break;
    try {
      if (cut) Cut(lock, cut);
      else Measure(lock, measure, block, advance, advanceFont);
    } catch (const std::bad_alloc&) {
      if (!lock.owns_lock()) lock.lock();
      (cut ? cut : measure)->failed = true;
      (cut ? cut : measure)->cutting = false;
    }
  }
  --FWorkers;
}

void TLineLayouts::Cut(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TJob>& job) {
  job->cutting = true;
  std::vector<QString> handed = std::move(job->handed);
  job->handed.clear();
  const std::vector<TParagraph> pieces = std::move(job->pieces);
  if (job->fresh) {
    job->fresh = false;
    job->text.Clear();
    job->length = 0;
    job->cut = TLineCut();
    job->layout = TLongLine();
    job->claimed.clear();
    job->serials.clear();
    job->claimFrom = 0;
  }
  qsizetype length = job->length;
  for (const QString& part : handed) length += part.size();
  job->text.Reserve(length);  // moves no code unit
  lock.unlock();
  char16_t* to = job->text.Data() + job->length;
  for (const QString& part : handed) to = std::copy_n(reinterpret_cast<const char16_t*>(part.constData()), part.size(), to);
  handed.clear();  // the console's text, where it was shared, is its own again
  lock.lock();
  job->length = length;
  lock.unlock();
  const TLineCut::TChange change = job->cut.Follow(job->Text(), pieces);
  lock.lock();
  job->cutting = false;
  if (job->dropped) return;
  job->layout.Adopt(job->cut.Shape(), change);
  LetGo(*job);
  const std::size_t blocks = job->layout.Shape().blocks.size();
  job->claimed.resize(std::size_t(change.keptBlocks));
  job->claimed.resize(blocks, false);
  job->serials.resize(std::size_t(change.keptBlocks));
  while (job->serials.size() < blocks) job->serials.push_back(job->nextSerial++);
  job->claimFrom = std::min(job->claimFrom, std::size_t(change.keptBlocks));
  Progressed();
  StartWorkers();
}

void TLineLayouts::Measure(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TJob>& job, int block,
                           std::optional<TLineAdvance>& advance, quint64& advanceFont) {
  job->claimed[std::size_t(block)] = true;
  const quint64 serial = job->serials[std::size_t(block)];
  const TBlockCopy copy(job->Text(), job->layout.Shape(), block);
  const bool newFont = !advance || advanceFont != FFontSerial;
  const QFont font = FFont;
  advanceFont = FFontSerial;
  StartWorkers();
  lock.unlock();
  if (newFont) advance.emplace(font);
  TBlockAdvance measured(copy.Span(), *advance);
  lock.lock();
  if (job->dropped || std::size_t(block) >= job->serials.size() || job->serials[std::size_t(block)] != serial) return;
  job->claimed[std::size_t(block)] = false;
  job->layout.SetAdvance(block, std::move(measured));
  if (job->layout.Complete()) LetGo(*job);
  Progressed();
}

void TLineLayouts::LetGo(TJob& job) {
  if (!job.final || job.cutting || !job.handed.empty()) return;
  // The levels the cut keeps to follow growth, and, once every block is
  // measured, the copy of the text.
  job.cut = TLineCut();
  if (job.layout.Complete()) {
    job.text.Clear();
    job.length = 0;
  }
}

void TLineLayouts::Progressed() {
  if (FProgressQueued.exchange(true)) return;
  QMetaObject::invokeMethod(
      FReceiver,
      [this] {
        FProgressQueued = false;
        FProgressed();
      },
      Qt::QueuedConnection);
}
