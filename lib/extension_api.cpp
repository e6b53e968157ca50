// The extension's entry: its registration routines and the services the
// core reaches through TExtensionApi (core/extension.h). Its code announces
// itself as it is loaded, in libtovik-ext.so and where it is linked in.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "core/extension.h"
#include "lib/gui/effects/animations/animation.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/net/curlclient.h"
#include "lib/ai/ailib.h"
#include "lib/ai/raglib.h"
#include "lib/data/httplib.h"
#include "lib/gui/buttons/buttonlib.h"
#include "lib/gui/buttons/checkboxlib.h"
#include "lib/gui/buttons/progressbarlib.h"
#include "lib/gui/buttons/radiobuttonlib.h"
#include "lib/gui/buttons/speedbuttonlib.h"
#include "lib/gui/buttons/switchlib.h"
#include "lib/gui/buttons/trackbarlib.h"
#include "lib/gui/effects/animations/bmplistanilib.h"
#include "lib/gui/effects/animations/coloranilib.h"
#include "lib/gui/effects/animations/floatanilib.h"
#include "lib/gui/effects/animations/intanilib.h"
#include "lib/gui/effects/animations/pathanilib.h"
#include "lib/gui/effects/animations/rectanilib.h"
#include "lib/gui/effects/filters/affinelib.h"
#include "lib/gui/effects/filters/bandslib.h"
#include "lib/gui/effects/filters/bevellib.h"
#include "lib/gui/effects/filters/blendlib.h"
#include "lib/gui/effects/filters/bloomlib.h"
#include "lib/gui/effects/filters/blurlib.h"
#include "lib/gui/effects/filters/boxblurlib.h"
#include "lib/gui/effects/filters/bswirllib.h"
#include "lib/gui/effects/filters/colorkeylib.h"
#include "lib/gui/effects/filters/contrastlib.h"
#include "lib/gui/effects/filters/croplib.h"
#include "lib/gui/effects/filters/dirblurlib.h"
#include "lib/gui/effects/filters/embosslib.h"
#include "lib/gui/effects/filters/filllib.h"
#include "lib/gui/effects/filters/gaussblurlib.h"
#include "lib/gui/effects/filters/glowlib.h"
#include "lib/gui/effects/filters/hueadjustlib.h"
#include "lib/gui/effects/filters/innerglowlib.h"
#include "lib/gui/effects/filters/invertlib.h"
#include "lib/gui/effects/filters/magnifylib.h"
#include "lib/gui/effects/filters/mask2alib.h"
#include "lib/gui/effects/filters/monochromelib.h"
#include "lib/gui/effects/filters/papersketchlib.h"
#include "lib/gui/effects/filters/pencilstrokelib.h"
#include "lib/gui/effects/filters/persplib.h"
#include "lib/gui/effects/filters/pinchlib.h"
#include "lib/gui/effects/filters/pixelatelib.h"
#include "lib/gui/effects/filters/radblurlib.h"
#include "lib/gui/effects/filters/reflectionlib.h"
#include "lib/gui/effects/filters/ripplelib.h"
#include "lib/gui/effects/filters/sepialib.h"
#include "lib/gui/effects/filters/shadowlib.h"
#include "lib/gui/effects/filters/sharpenlib.h"
#include "lib/gui/effects/filters/smaglib.h"
#include "lib/gui/effects/filters/swirllib.h"
#include "lib/gui/effects/filters/tilerlib.h"
#include "lib/gui/effects/filters/toonlib.h"
#include "lib/gui/effects/filters/wavelib.h"
#include "lib/gui/effects/filters/wraplib.h"
#include "lib/gui/effects/transitions/bandedswirltrlib.h"
#include "lib/gui/effects/transitions/blindtranslib.h"
#include "lib/gui/effects/transitions/bloodtranslib.h"
#include "lib/gui/effects/transitions/blurtranslib.h"
#include "lib/gui/effects/transitions/brighttranslib.h"
#include "lib/gui/effects/transitions/circletranslib.h"
#include "lib/gui/effects/transitions/crumpletranslib.h"
#include "lib/gui/effects/transitions/dissolvetranslib.h"
#include "lib/gui/effects/transitions/droptranslib.h"
#include "lib/gui/effects/transitions/fadetranslib.h"
#include "lib/gui/effects/transitions/linetranslib.h"
#include "lib/gui/effects/transitions/magnifytranslib.h"
#include "lib/gui/effects/transitions/pixelatetranslib.h"
#include "lib/gui/effects/transitions/rippletranslib.h"
#include "lib/gui/effects/transitions/rotcrumpletranslib.h"
#include "lib/gui/effects/transitions/saturatranslib.h"
#include "lib/gui/effects/transitions/shapetranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
#include "lib/gui/effects/transitions/swirltranslib.h"
#include "lib/gui/effects/transitions/watertranslib.h"
#include "lib/gui/effects/transitions/wavetranslib.h"
#include "lib/gui/effects/transitions/wiggletranslib.h"
#include "lib/gui/shapes/arclib.h"
#include "lib/gui/shapes/calloutlib.h"
#include "lib/gui/shapes/circlelib.h"
#include "lib/gui/shapes/ellipselib.h"
#include "lib/gui/shapes/linelib.h"
#include "lib/gui/shapes/pathlib.h"
#include "lib/gui/shapes/pielib.h"
#include "lib/gui/shapes/rectanglelib.h"
#include "lib/gui/shapes/roundrectlib.h"
#include "lib/gui/text/comboboxlib.h"
#include "lib/gui/text/editlib.h"
#include "lib/gui/text/labellib.h"
#include "lib/gui/text/listboxlib.h"
#include "lib/gui/text/memolib.h"
#include "lib/gui/text/stringgridlib.h"
#include "lib/gui/windows/formlib.h"
#include "lib/gui/windows/imagelib.h"
#include "lib/gui/windows/layoutlib.h"
#include "lib/gui/windows/medialib.h"
#include "lib/gui/windows/panellib.h"
#include "lib/gui/windows/scrollboxlib.h"

namespace {

// Each row of lib/routines.def picks one of these four macros by pasting its part and shape
// together. Base rows expand to nothing, so they leave no entry in the array below. Ext rows
// become a name and a lambda of one common signature: shape T drops the engine and console, shape
// E passes them on. A row (Ext, T, Foo) gives {"Foo", lambda} with its comma inside the macro, so
// a skipped Base row leaves no stray comma.
#define ROUTINE_Base_T(name)
#define ROUTINE_Base_E(name)
#define ROUTINE_Ext_T(name) {#name, [](TFunctionTable& t, TBasicEngine*, TLineList*) { name(t); }},
#define ROUTINE_Ext_E(name) {#name, [](TFunctionTable& t, TBasicEngine* e, TLineList* c) { name(t, e, c); }},
#define TOVIK_ROUTINE(part, shape, name) ROUTINE_##part##_##shape(name)
// Entries stand in the order of the rows in routines.def. The key generator numbers keys while it
// walks this array, so moving a row shifts the key numbers, and the generated key data must be
// written again to match.
const TRoutineEntry kRoutines[] = {
#include "lib/routines.def"
};
#undef TOVIK_ROUTINE

// Set only when EnsureApplication made the application itself. It stays nullptr when the process
// already had one, which then belongs to whoever made it.
QApplication* madeApplication = nullptr;

// Qt allows one application object per process, so an existing one is kept and a repeated call
// does nothing. QApplication holds on to argc by reference and to argv, so both must outlive it.
// An existing QCoreApplication without GUI support counts too, which is why Clipboard checks the
// type again.
void EnsureApplication(int& argc, char** argv) {
  if (!QCoreApplication::instance()) madeApplication = new QApplication(argc, argv);
}

// Deletes only an application made by EnsureApplication. Resetting the pointer makes a second call
// harmless, as deleting nullptr does nothing.
void Shutdown() {
  delete madeApplication;
  madeApplication = nullptr;
}

// QGuiApplication::clipboard needs a GUI application. The cast yields nullptr both without an
// application and with a plain QCoreApplication, and the callers turn that nullptr into a failure.
QClipboard* Clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// False means that there is no clipboard to write to. Whether the system took the text is not
// checked, as QClipboard::setText reports nothing.
bool SetClipboardText(const QString& text) {
  QClipboard* cb = Clipboard();
  if (!cb) return false;
  cb->setText(text);
  return true;
}

// Sorts the clipboard into three outcomes, and the order of the tests matters: no formats at all
// is Empty, while content without a text form, such as an image alone, is Failed. Only the outcome
// Text writes to the caller's string; otherwise it keeps its old value.
TClipboardRead ReadClipboard(QString& text) {
  QClipboard* cb = Clipboard();
  if (!cb) return TClipboardRead::Failed;
  const QMimeData* md = cb->mimeData();
  if (!md || md->formats().isEmpty()) return TClipboardRead::Empty;
  if (!md->hasText()) return TClipboardRead::Failed;
  text = md->text();
  return TClipboardRead::Text;
}

// libcurl wants its global set-up before a handle is used, so that call comes before the session
// is made. The session is local and is destroyed on return, so each request starts with a new one.
bool HttpPerform(const TCurlRequest& request, TCurlResponse& response, QString& error) {
  CurlGlobalInit();
  TCurlSession session;
  return session.Perform(request, response, error);
}

// The values are matched to the members of TExtensionApi by position. Two neighbours with the same
// signature could be swapped without a compile error, so a new service must go in the same place
// here and in the struct. The routine array is passed with its length, which readers need to know
// where it ends.
const TExtensionApi kApi{
    kRoutines,
    int(std::size(kRoutines)),
    EnsureApplication,
    Shutdown,
    [] { FreeAllForms(); },
    [] { aniclock::HaltAll(); },
    [] { return GuiActivityPending(); },
    SetClipboardText,
    ReadClipboard,
    HttpPerform,
};

// Initialising this constant is what runs SetExtension; the comma operator then supplies the value
// true, which nothing reads. It stands below kApi and kRoutines because variables of one source
// file are initialised in the order of their definition.
[[maybe_unused]] const bool announced = (SetExtension(&kApi), true);

}  // namespace
