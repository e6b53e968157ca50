#pragma once
// The extension: the GUI families, media, SVG and the network, with the Qt
// GUI libraries and libcurl behind them. Programs and desktop runs that
// never reach them do not load them: the shipped programs link the core and
// the families that need only QtCore (libtovik-base.so) and load the
// extension (libtovik-ext.so) on first use. Programs that link every family
// statically (the tests) have it from the start.
//
// The extension announces itself when its code is loaded (SetExtension);
// every service here does nothing, or loads it, accordingly.

#include <QString>
#include <QStringList>

class QCoreApplication;
class TBasicEngine;
class TFunctionTable;
class TLineList;
struct TCurlRequest;
struct TCurlResponse;

// A registration routine in the uniform shape; routines without engine and
// console ignore them.
using TRegisterRoutine = void (*)(TFunctionTable& table, TBasicEngine* engine, TLineList* console);

struct TRoutineEntry {
  const char* Name;  // "RegisterFormLib"
  TRegisterRoutine Routine;
};

enum class TClipboardRead { Text, Empty, Failed };

struct TExtensionApi {
  // The extension's registration routines, by name.
  const TRoutineEntry* Routines;
  int RoutineCount;
  // Makes the application object (a QApplication) when the process has none.
  void (*EnsureApplication)(int& argc, char** argv);
  // Frees the application object EnsureApplication made, if any.
  void (*Shutdown)();
  void (*FreeAllForms)();
  void (*HaltAnimations)();
  // A window is visible or a timer, animation or media player runs.
  bool (*ActivityPending)();
  bool (*SetClipboardText)(const QString& text);
  TClipboardRead (*ReadClipboard)(QString& text);
  // One request through a fresh HTTP session.
  bool (*HttpPerform)(const TCurlRequest& request, TCurlResponse& response, QString& error);
};

// Called by the extension's own code when it is loaded.
void SetExtension(const TExtensionApi* api);

// The extension when it is loaded (always, where it is linked in), else nullptr.
const TExtensionApi* LoadedExtension();
// The extension, loaded now if needed, with the application object made.
// Throws EBasicError when it cannot be loaded. Thread-safe.
const TExtensionApi& Extension();
// The routine `name` of the extension; throws EBasicError when it has none.
TRegisterRoutine ExtensionRoutine(const TExtensionApi& api, const char* name);
// A shared object beside libtovik-base.so (the extension, the test
// families); throws EBasicError when it cannot be loaded.
void* LoadBesideBase(const char* fileName);

// Services for the core and the families that link only QtCore. None of
// them loads the extension unless it says so.
void ExtensionFreeAllForms();
void ExtensionHaltAnimations();
bool ExtensionActivityPending();
// Timers need an event loop: the application object is made (and with it
// the extension loaded) when there is none.
void RequireEventLoop();
// Frees the application object the extension made; at the end of main().
void ExtensionShutdown();

// The process's arguments, kept for the application object made later and
// for the built-ins that read them while there is none. main() passes its
// own argc and argv, which outlive every use.
void SetProcessArguments(int& argc, char** argv);
// QCoreApplication::arguments() when an application object exists, else the
// arguments main() passed; the executable's path and folder likewise.
QStringList ProcessArguments();
QString ProcessFilePath();
QString ProcessDirPath();
