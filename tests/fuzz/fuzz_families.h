#pragma once
// The built-in families for the targets that call built-ins, run programs
// or fire events. They come from the one registration routine list
// (lib/registration.h), so a family joins these targets by being registered,
// the window families included (offscreen). Left out are the built-ins that
// wait or run events where a target must not: see kLeftOut in the .cpp.

#include <QString>
#include <chrono>

class TBasicEngine;
class TLineList;

// What a target does with the built-ins.
enum TFuzzScope : unsigned {
  fsCalls = 1,    // calls them one by one
  fsProgram = 2,  // runs programs that call them
  fsEvents = 4,   // runs programs and then their events
};

// True when the scope leaves the built-in with this key out.
bool FuzzLeftOut(const QString& key, TFuzzScope scope);

// Once per process, inside the sandbox: the offscreen application the
// window families need and the runtime-object registry.
void FuzzFamiliesInit();

// Fills the engine's table from every registration routine, less what the
// scope leaves out. The routines keep the engine and the console for
// events, so they run again for every new engine.
void FuzzRegister(TBasicEngine& engine, TLineList& console, TFuzzScope scope);

class TFuzzUI;
// Before an input: a fresh sandbox, the fuzz UI and no stop request; an
// input still running after `stopAfter` is asked to stop, as by the stop
// key.
TFuzzUI& FuzzBeginInput(std::chrono::milliseconds stopAfter = std::chrono::milliseconds(500));
// Renders every window the input left once offscreen, as much of it as a
// 1080p screen shows. Nothing can stop a paint, so one that takes longer
// than `bound` ends the process: the input is a finding.
void FuzzRenderWindows(std::chrono::milliseconds bound = std::chrono::seconds(3));
// After an input: everything it left is freed as a new run would free it
// (windows, timers, registry objects) and open archives are closed, so the
// next input starts from the same state.
void FuzzEndInput();
