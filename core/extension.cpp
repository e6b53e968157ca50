#include "core/extension.h"

#include <dlfcn.h>
#include <elf.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/errors.h"

namespace {

std::atomic<const TExtensionApi*> loaded{nullptr};
std::mutex loading;

int* processArgc = nullptr;
char** processArgv = nullptr;

// The folder of the shared object that holds this code, when that is
// libtovik-base.so; empty where the core is linked into the program itself.
QString BaseFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LoadBesideBase), &info) || !info.dli_fname) return QString();
  const QFileInfo self(QString::fromLocal8Bit(info.dli_fname));
  if (self.fileName() != QLatin1String("libtovik-base.so")) return QString();
  return self.absolutePath();
}

// Why the shared object at `path` cannot be loaded safely, or empty. The
// loader maps its segments without checking them against the file's size;
// touching a page past the end of a cut-short file is then a SIGBUS, so the
// file must hold everything its own headers promise. Other faults (not an
// ELF file, another machine) are left to dlopen's own messages.
QString SharedObjectFault(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();  // dlopen says why
  const quint64 size = quint64(file.size());
  Elf64_Ehdr head{};
  if (file.read(reinterpret_cast<char*>(&head), sizeof head) != qint64(sizeof head) ||
      std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0 || head.e_ident[EI_CLASS] != ELFCLASS64)
    return QString();
  const auto cutShort = [&](quint64 needed) {
    return QStringLiteral("the file is cut short (%1 bytes, its headers need %2)").arg(size).arg(needed);
  };
  const auto tableEnd = [](quint64 offset, quint64 count, quint64 entry) {
    return count == 0 ? 0 : offset + count * entry;
  };
  if (head.e_phentsize != sizeof(Elf64_Phdr) || head.e_phnum == 0 || head.e_phnum == PN_XNUM)
    return QStringLiteral("its program headers are damaged");
  const quint64 programHeadersEnd = tableEnd(head.e_phoff, head.e_phnum, head.e_phentsize);
  if (head.e_phoff > size || programHeadersEnd > size) return cutShort(programHeadersEnd);
  const quint64 sectionHeadersEnd = tableEnd(head.e_shoff, head.e_shnum, head.e_shentsize);
  if (head.e_shoff > size || sectionHeadersEnd > size) return cutShort(sectionHeadersEnd);
  if (!file.seek(qint64(head.e_phoff))) return QStringLiteral("its program headers cannot be read");
  for (int i = 0; i < head.e_phnum; ++i) {
    Elf64_Phdr segment{};
    if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
      return QStringLiteral("its program headers cannot be read");
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    const quint64 end = segment.p_offset + segment.p_filesz;
    if (segment.p_offset > size || segment.p_filesz > size || end > size) return cutShort(end);
  }
  return QString();
}

}  // namespace

void SetExtension(const TExtensionApi* api) { loaded.store(api); }

const TExtensionApi* LoadedExtension() { return loaded.load(); }

void* LoadBesideBase(const char* fileName) {
  const QString folder = BaseFolder();
  // A program with the core linked in has every family linked in too, or
  // none: loading them beside it would make a second core.
  if (folder.isEmpty())
    throw EBasicError(QStringLiteral("Cannot load ") + QLatin1String(fileName) +
                      QStringLiteral(": this program is linked without it"));
  const QString path = folder + QLatin1Char('/') + QLatin1String(fileName);
  const auto fail = [&](const QString& why) {
    return EBasicError(QStringLiteral("Cannot load ") + QLatin1String(fileName) + QStringLiteral(": ") + why);
  };
  if (const QString fault = SharedObjectFault(path); !fault.isEmpty()) throw fail(fault);
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) throw fail(QString::fromLocal8Bit(dlerror()));
  return handle;
}

const TExtensionApi& Extension() {
  const TExtensionApi* api = loaded.load();
  if (!api) {
    std::lock_guard<std::mutex> lock(loading);
    api = loaded.load();
    if (!api) {
      LoadBesideBase("libtovik-ext.so");  // its code announces itself as it loads
      api = loaded.load();
      if (!api) throw EBasicError(QStringLiteral("Cannot load libtovik-ext.so: it did not announce itself"));
    }
  }
  if (!QCoreApplication::instance()) {
    static int defaultArgc = 1;
    static char defaultName[] = "tovik";
    static char* defaultArgv[] = {defaultName, nullptr};
    if (processArgc) api->EnsureApplication(*processArgc, processArgv);
    else api->EnsureApplication(defaultArgc, defaultArgv);
  }
  return *api;
}

TRegisterRoutine ExtensionRoutine(const TExtensionApi& api, const char* name) {
  for (int i = 0; i < api.RoutineCount; ++i)
    if (std::strcmp(api.Routines[i].Name, name) == 0) return api.Routines[i].Routine;
  throw EBasicError(QStringLiteral("The extension has no ") + QLatin1String(name));
}

void ExtensionFreeAllForms() {
  if (const TExtensionApi* api = LoadedExtension()) api->FreeAllForms();
}

void ExtensionHaltAnimations() {
  if (const TExtensionApi* api = LoadedExtension()) api->HaltAnimations();
}

bool ExtensionActivityPending() {
  const TExtensionApi* api = LoadedExtension();
  return api && api->ActivityPending();
}

void RequireEventLoop() {
  if (!QCoreApplication::instance()) Extension();
}

void ExtensionShutdown() {
  if (const TExtensionApi* api = LoadedExtension()) api->Shutdown();
}

void SetProcessArguments(int& argc, char** argv) {
  processArgc = &argc;
  processArgv = argv;
}

QStringList ProcessArguments() {
  if (QCoreApplication::instance()) return QCoreApplication::arguments();
  QStringList args;
  if (processArgc)
    for (int i = 0; i < *processArgc; ++i) args << QString::fromLocal8Bit(processArgv[i]);
  return args;
}

QString ProcessFilePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  if (!processArgc) return QString();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ProcessDirPath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  const QString file = ProcessFilePath();
  return file.isEmpty() ? QString() : QFileInfo(file).path();
}
