#include "core/extension.h"

#include <dlfcn.h>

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
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(fileName));
  void* handle = dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
    throw EBasicError(QStringLiteral("Cannot load ") + QLatin1String(fileName) + QStringLiteral(": ") +
                      QString::fromLocal8Bit(dlerror()));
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
