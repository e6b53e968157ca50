#pragma once
// Offscreen harness for GUI tests: a fresh engine with every family (and the
// frame's test families), BASIC snippets run against it, the widget behind a
// handle, and QTest input sent to that widget. Windows and objects are freed
// when the fixture ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/eventbridge.h"
#include "core/linelist.h"
#include "core/registry.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/frame/kinds.h"
#include "lib/registration.h"
#include "tests/tools/gui_test_family.h"

namespace guitest {

// Stands in for the engine (SetEventEngine): defines the keys in Functions
// and throws from those in Throwing.
class TStubEngine : public IEventEngine {
public:
  QStringList Functions, Throwing, Keys;
  bool UserFunctionExists(TBasicEngine&, const QString& key) override { return Functions.contains(key); }
  void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString& key, std::span<const TAsmData>, TExprKind&,
                           TAsmData& ret) override {
    Keys << key;
    if (Throwing.contains(key)) throw EBasicError(QStringLiteral("broken"));
    ret.n = 1;
  }
};

class TGuiFixture : public ::testing::Test {
protected:
  TGuiFixture() : FPrevious(GarbageCollector) {
    GarbageCollector = &Gc;
    Engine.SetScriptTimeOut(0);
    RegisterAllLibraries(Engine.Functions(), &Engine, &Console);
    RegisterGuiTestFamilies(Engine.Functions(), &Engine, &Console);
  }
  ~TGuiFixture() override {
    FreeAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Gc.CollectAll();
    GarbageCollector = FPrevious;
  }

  // Compiles and runs a program; its globals stay readable and its
  // functions callable by the objects' events afterwards. The console
  // lines it printed are returned (and kept in Console).
  QStringList Run(const QString& source) {
    Console.Clear();
    if (Engine.Compile(source) != 0) {
      ADD_FAILURE() << "compile error: " << Engine.ErrorMessage().toStdString();
      return {};
    }
    Engine.ExecuteProgram(&Console);
    return Console.Lines();
  }
  // Lines printed since the last call (or MarkSeen); PRINTLN leaves an
  // open empty line, which the next output continues.
  QStringList Printed() {
    QStringList lines = Console.Lines().mid(FSeen);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    MarkSeen();
    return lines;
  }
  void MarkSeen() {
    FSeen = Console.Count();
    if (FSeen > 0 && Console.At(FSeen - 1).isEmpty()) --FSeen;
  }
  // Calls a function of the running program by key ("setflag@n").
  TAsmData CallUser(const QString& key, std::vector<TAsmData> args = {}) {
    TExprKind kind = ekNumber;
    TAsmData result;
    Engine.ExecuteUserFunction(&Console, key, std::span<const TAsmData>(args.data(), args.size()), kind, result);
    return result;
  }

  // The global handle variable `name` ("b" for b#) of the last program.
  THandle Global(const char* name) {
    int index = -1;
    return Engine.GetGlobalPtr(QStringLiteral("@") + QLatin1String(name), index);
  }
  TGuiObject* Object(const char* name) { return ResolveHandle<TGuiObject>(Global(name), kGuiObjectKind); }
  QWidget* WidgetOf(const char* name) {
    TGuiObject* o = Object(name);
    return o ? o->Widget() : nullptr;
  }
  // Shows every window and waits until they are exposed.
  void ShowWindows() {
    for (TGuiWindow* w : WindowList()) {
      w->Widget()->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w->Widget()));
    }
  }

  TBasicEngine Engine;
  TLineList Console;
  TGarbageCollector Gc;

private:
  TGarbageCollector* FPrevious;
  int FSeen = 0;
};

}  // namespace guitest
