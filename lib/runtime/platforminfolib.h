#pragma once
// Platform information: the running Linux system, read once per process
// from uname() and /etc/os-release.

#include <QString>

#include "core/value.h"

struct TPlatformInfo {
  QString Name;          // distribution name ("Debian GNU/Linux 12 (bookworm)"), else "Linux"
  int Major = 0;         // kernel release numbers: 6.1.0 gives 6, 1, 0
  int Minor = 0;
  int Build = 0;
  int SPMajor = 0;       // no service packs on Linux
  int SPMinor = 0;
  QString Architecture;  // "IntelX86", "IntelX64", "ARM32", "ARM64" or the machine name
  bool Is64Bit = false;  // a 64-bit processor of any architecture
};

// Fills the record from a kernel release, a machine name and the text of an
// os-release file.
TPlatformInfo MakePlatformInfo(const QString& release, const QString& machine, const QString& osRelease);
// The running system's record, read on first use.
const TPlatformInfo& PlatformInfo();

QString PlatformDescription(const TPlatformInfo& info);
// Whether the running version is at least major.minor (and service pack sp).
bool PlatformAtLeast(const TPlatformInfo& info, int major, int minor);
bool PlatformAtLeast(const TPlatformInfo& info, int major, int minor, int sp);

void RegisterPlatformInfoLib(TFunctionTable& table);
