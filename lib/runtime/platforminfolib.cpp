/*
 * Answers questions about the operating system: its name, version, processor architecture and a
 * one-line description. PlatformInfo gathers the raw texts from uname and the os-release file
 * once, MakePlatformInfo turns them into a TPlatformInfo, and later calls read that same record.
 * The os_ built-ins are thin wrappers which return one field, the description, or the result of a
 * version check. MakePlatformInfo, PlatformDescription and PlatformAtLeast work only on what they
 * are passed, so they also serve for data from another machine.
 */
#include "lib/runtime/platforminfolib.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/utsname.h>

#include "core/numtext.h"

namespace {

// Value of KEY=value in an os-release text; quotes removed.
QString OsReleaseValue(const QString& text, QLatin1String key) {
  // The first matching line wins; without one the result is an empty string, which the caller
  // takes as a cue to try its next choice.
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    // The key must be followed directly by the equals sign, so VERSION does not match a VERSION_ID
    // line. The size test comes first because it guards the index.
    if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != QLatin1Char('='))
      continue;
    QString v = line.mid(key.size() + 1).toString();
    // Quotes go only as a matching pair; the length test keeps a lone quote from counting as both
    // ends.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
      v = v.mid(1, v.size() - 2);
    v.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return v;
  }
  return QString();
}

}  // namespace

TPlatformInfo MakePlatformInfo(const QString& release, const QString& machine, const QString& osRelease) {
  TPlatformInfo info;
  info.Name = OsReleaseValue(osRelease, QLatin1String("PRETTY_NAME"));
  if (info.Name.isEmpty()) info.Name = OsReleaseValue(osRelease, QLatin1String("NAME"));
  if (info.Name.isEmpty()) info.Name = QStringLiteral("Linux");

  // Anchored only at the start, so a suffix is ignored: 6.8.0-45-generic gives 6, 8 and 0. A
  // missing part is captured as empty text and becomes 0, while a release that does not start with
  // a digit leaves the fields at their defaults.
  static const QRegularExpression kVersion(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
  const QRegularExpressionMatch m = kVersion.match(release);
  if (m.hasMatch()) {
    info.Major = m.captured(1).toInt();
    info.Minor = m.captured(2).toInt();
    info.Build = m.captured(3).toInt();
  }

  const QString mach = machine.toLower();
  // The order matters: arm64 has to be tested before the general arm prefix, or it would be
  // reported as ARM32. A machine name that fits no case is passed on in its original letter case.
  if (mach == QLatin1String("x86_64") || mach == QLatin1String("amd64"))
    info.Architecture = QStringLiteral("IntelX64");
  else if (QRegularExpression(QStringLiteral("^i[3-6]86$")).match(mach).hasMatch() || mach == QLatin1String("x86"))
    info.Architecture = QStringLiteral("IntelX86");
  else if (mach == QLatin1String("aarch64") || mach.startsWith(QLatin1String("arm64")))
    info.Architecture = QStringLiteral("ARM64");
  else if (mach.startsWith(QLatin1String("arm")))
    info.Architecture = QStringLiteral("ARM32");
  else
    info.Architecture = machine;
  // Covers names outside the list above too, such as ppc64le or riscv64; s390x is named because it
  // is 64-bit without saying so.
  info.Is64Bit = mach.contains(QLatin1String("64")) || mach == QLatin1String("s390x");
  return info;
}

// The record is built at the first call and kept until the process ends, so changes to the system
// files after that are not seen.
const TPlatformInfo& PlatformInfo() {
  static const TPlatformInfo info = [] {
    struct utsname u {};
    QString release, machine;
    // If uname fails, both texts stay empty: the version keeps its defaults and the architecture
    // is empty.
    if (::uname(&u) == 0) {
      release = QString::fromLocal8Bit(u.release);
      machine = QString::fromLocal8Bit(u.machine);
    }
    QString osRelease;
    // The first file that opens is used alone; the second is read only when the first cannot be
    // opened. With neither, the name falls back to Linux.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
      QFile f(QString::fromLatin1(path));
      if (f.open(QIODevice::ReadOnly)) {
        osRelease = QString::fromUtf8(f.readAll());
        break;
      }
    }
    TPlatformInfo i = MakePlatformInfo(release, machine, osRelease);
    // A 64-bit process can only run on a 64-bit processor.
    if (sizeof(void*) == 8) i.Is64Bit = true;
    return i;
  }();
  return info;
}

// Each arg call fills the lowest-numbered marker left, so the calls follow the marker numbers and
// not their places in the text; %5 stands early in the service pack form yet is filled fifth. A
// result looks like: Linux (Version 6.8, Build 0, 64-bit Edition).
QString PlatformDescription(const TPlatformInfo& i) {
  const QString edition = i.Is64Bit ? QStringLiteral("64-bit Edition") : QStringLiteral("32-bit Edition");
  if (i.SPMajor > 0)
    return QStringLiteral("%1 Service Pack %5 (Version %2.%3, Build %4, %6)")
        .arg(i.Name)
        .arg(i.Major)
        .arg(i.Minor)
        .arg(i.Build)
        .arg(i.SPMajor)
        .arg(edition);
  return QStringLiteral("%1 (Version %2.%3, Build %4, %5)")
      .arg(i.Name)
      .arg(i.Major)
      .arg(i.Minor)
      .arg(i.Build)
      .arg(edition);
}

// True when the system is version a.b or newer. The minor number counts only when the majors are
// equal: on 6.8, both 5.20 and 6.8 pass and 6.9 does not.
bool PlatformAtLeast(const TPlatformInfo& i, int a, int b) {
  return a < i.Major || (a == i.Major && b <= i.Minor);
}

// The service pack s decides only when major and minor both equal those asked for; a newer minor
// passes whatever s is.
bool PlatformAtLeast(const TPlatformInfo& i, int a, int b, int s) {
  return a < i.Major || (a == i.Major && b < i.Minor) || (a == i.Major && b == i.Minor && s <= i.SPMajor);
}

namespace {

inline TAsmData Num(double v) { return TAsmData::Number(v); }

TAsmData OsName(TArgs) { return TAsmData::Text(PlatformInfo().Name); }
TAsmData OsMajor(TArgs) { return Num(PlatformInfo().Major); }
TAsmData OsMinor(TArgs) { return Num(PlatformInfo().Minor); }
TAsmData OsBuild(TArgs) { return Num(PlatformInfo().Build); }
TAsmData OsSPMajor(TArgs) { return Num(PlatformInfo().SPMajor); }
TAsmData OsSPMinor(TArgs) { return Num(PlatformInfo().SPMinor); }
TAsmData OsArchitecture(TArgs) { return TAsmData::Text(PlatformInfo().Architecture); }
TAsmData OsPlatform(TArgs) { return TAsmData::Text(PlatformDescription(PlatformInfo())); }
TAsmData OsCheck(TArgs a) {
  return Num(PlatformAtLeast(PlatformInfo(), TruncToInt32(a[0].n), TruncToInt32(a[1].n)) ? 1 : 0);
}
TAsmData OsCheckSP(TArgs a) {
  return Num(PlatformAtLeast(PlatformInfo(), TruncToInt32(a[0].n), TruncToInt32(a[1].n),
                             TruncToInt32(a[2].n))
                 ? 1
                 : 0);
}

constexpr TBuiltin kBuiltins[] = {
    {"os_name$@", OsName},         {"os_major@", OsMajor},         {"os_minor@", OsMinor},
    {"os_build@", OsBuild},        {"os_spmajor@", OsSPMajor},     {"os_spminor@", OsSPMinor},
    {"os_architecture$@", OsArchitecture}, {"os_platform$@", OsPlatform},
    {"os_check@nn", OsCheck},      {"os_check@nnn", OsCheckSP},
};
// Adding or dropping a table entry stops the build until this count is changed with it.
static_assert(std::size(kBuiltins) == 10);

}  // namespace

void RegisterPlatformInfoLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
