#include "core/fileholds.h"

#include <QDir>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/fileio.h"

namespace {

struct TFileIdentity {
  QByteArray canonical;
  dev_t dev = 0;
  ino_t ino = 0;
  bool exists = false;
};

struct THeld {
  std::uint64_t id;
  THoldMode mode;
  TFileIdentity file;
};

// Left to the end of the process: archives still open are completed by
// static destructors that may run after this unit's.
struct THolds {
  std::mutex lock;
  std::vector<THeld> items;
  std::uint64_t nextId = 1;
  std::atomic<std::size_t> count{0};  // read without the lock: most calls find none
};
THolds& Holds() {
  static auto* holds = new THolds;
  return *holds;
}

QByteArray RealPath(const QByteArray& path) {
  char* real = ::realpath(path.constData(), nullptr);
  if (!real) return {};
  QByteArray r(real);
  std::free(real);
  return r;
}

// The file the system would open at `path`: its folder resolved through
// its links, then its name. ".." is left to the system, since after a
// link to a folder it climbs from the link's target, not from the link; for
// a file that does not exist yet, its folder's canonical path and its name.
TFileIdentity IdentityOf(const QString& path) {
  TFileIdentity id;
  QByteArray absolute = EncodePath(path);
  if (!absolute.startsWith('/')) {
    char* cwd = ::getcwd(nullptr, 0);
    absolute = QByteArray(cwd ? cwd : "") + '/' + absolute;
    std::free(cwd);
  }
  while (absolute.size() > 1 && absolute.endsWith('/')) absolute.chop(1);
  struct stat st {};
  if (::stat(absolute.constData(), &st) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  id.canonical = RealPath(absolute);
  if (id.canonical.isEmpty()) {
    const qsizetype slash = absolute.lastIndexOf('/');
    const QByteArray folder = RealPath(slash <= 0 ? QByteArray("/") : absolute.left(slash));
    const QByteArray name = absolute.mid(slash + 1);
    if (folder.isEmpty() || name == "." || name == "..")
      id.canonical = EncodePath(QDir::cleanPath(DecodePath(absolute)));  // names no file
    else
      id.canonical = (folder.endsWith('/') ? folder : folder + '/') + name;
  }
  return id;
}

bool SameFile(const TFileIdentity& a, const TFileIdentity& b) {
  if (a.exists && b.exists && a.dev == b.dev && a.ino == b.ino) return true;
  return a.canonical == b.canonical;
}

// Callers first see whether any file is held at all, before they work out
// the identity of theirs.
bool NoneHeld() { return Holds().count.load(std::memory_order_acquire) == 0; }

template <class Match>
bool AnyHeld(Match match) {
  THolds& h = Holds();
  std::lock_guard guard(h.lock);
  for (const THeld& held : h.items)
    if (match(held)) return true;
  return false;
}

bool Held(const QString& path, bool writingOnly) {
  if (NoneHeld()) return false;
  const TFileIdentity file = IdentityOf(path);
  return AnyHeld([&](const THeld& held) {
    return (!writingOnly || held.mode == THoldMode::Writing) && SameFile(held.file, file);
  });
}

}  // namespace

void TFileHold::Take(const QString& path, THoldMode mode) {
  Release();
  TFileIdentity file = IdentityOf(path);
  THolds& h = Holds();
  std::lock_guard guard(h.lock);
  FId = h.nextId++;
  h.items.push_back({FId, mode, std::move(file)});
  h.count.store(h.items.size(), std::memory_order_release);
}

void TFileHold::Release() {
  if (!FId) return;
  THolds& h = Holds();
  std::lock_guard guard(h.lock);
  std::erase_if(h.items, [&](const THeld& held) { return held.id == FId; });
  h.count.store(h.items.size(), std::memory_order_release);
  FId = 0;
}

bool FileIsHeld(const QString& path) { return Held(path, false); }

bool FileIsHeldForWriting(const QString& path) { return Held(path, true); }

bool FolderHoldsHeldFile(const QString& folder) {
  if (NoneHeld()) return false;
  QByteArray prefix = IdentityOf(folder).canonical;
  if (!prefix.endsWith('/')) prefix += '/';
  return AnyHeld([&](const THeld& held) { return held.file.canonical.startsWith(prefix); });
}
