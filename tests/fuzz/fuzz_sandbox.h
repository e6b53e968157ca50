#pragma once
// The sandbox of the fuzz targets whose inputs reach files, folders, the
// environment or the network (built-in calls, running programs, events,
// HTTP answers, the retrieval index).
//
// The process enters a user, mount and network namespace of its own and
// changes its root to a small in-memory tree: the system folders and the
// folders libFuzzer reads are bound read-only, the folders it writes
// (corpus, crash inputs) are bound at their own paths, and a scratch
// file system holds HOME, the XDG folders, TMPDIR and the current folder.
// Nothing outside can be written, deleted or moved, and the only network is
// a loopback interface of the process's own. Before every input the scratch
// is emptied, the current folder and the environment are set anew.
//
// A process that cannot make the sandbox (no user namespaces and not root)
// ends at once with kFuzzNoSandbox, which the replay tests count as skipped.

#include <string>

inline constexpr int kFuzzNoSandbox = 77;

// The fixed paths inside the sandbox.
inline constexpr const char* kFuzzHome = "/scratch/home";
inline constexpr const char* kFuzzCwd = "/scratch/cwd";
inline constexpr const char* kFuzzTmp = "/scratch/tmp";

// Set by the replay driver before it calls LLVMFuzzerInitialize: the folders
// given are then only read.
extern bool gFuzzReplay;

// Enters the sandbox from LLVMFuzzerInitialize (while the process has one
// thread), with its arguments: relative paths in them are made absolute. A
// libFuzzer process that only starts and watches others (-fork, -jobs,
// -merge and the like) runs no input and stays outside; it must not call
// ResetFuzzSandbox.
void EnterFuzzSandbox(int* argc, char*** argv);

// Readies the sandbox for the next input. Traps in a process that is not
// inside it, so no input ever runs unguarded.
void ResetFuzzSandbox();
