// System built-ins and platform information.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "lib/runtime/platforminfolib.h"
#include "lib/runtime/syslib.h"
#include "tests/unit/builtin_call.h"

namespace {

// The tests call built-ins straight from a function table, without a script, by a key made of the
// name, @ and one sign per argument: $ for text, n for a number. Each fixture registers just its
// own library in its constructor, and gtest builds a fresh fixture for every test. Num, Text and
// Call fetch results, while Error fetches the message of a call that must fail. Tests that change
// the environment or the current folder, which belong to the whole process, put them back.
class SysLib : public TBuiltinTest {
protected:
  SysLib() { RegisterSysLib(Table); }
};

class PlatformInfoLib : public TBuiltinTest {
protected:
  PlatformInfoLib() { RegisterPlatformInfoLib(Table); }
};

// Finds the pattern anywhere in the text, so callers that mean the whole text must anchor it with
// ^ and $.
bool Matches(const std::string& text, const char* pattern) {
  return QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromStdString(text)).hasMatch();
}

TEST_F(SysLib, ColourTexts) {
  struct Case { const char* key; const char* text; double want; };
  // color@$ puts red in the lowest byte, so #0000ff gives 0xFF0000, while $FF is a plain hex
  // number. #F00 doubles each digit to FF0000. alphacolor@$ keeps the digits as written: #FF0000
  // gets no alpha, but the name red comes back opaque as 0xFFFF0000.
  const Case cases[] = {
      {"color@$", "clred", 255},           {"color@$", "255", 255},         {"color@$", "$FF", 255},
      {"color@$", "#FF0000", 255},         {"color@$", "#F00", 255},        {"color@$", "#0000ff", 0xFF0000},
      {"color@$", "clNavy", 0x800000},     {"color@$", "CLALICEBLUE", 0xFFF8F0},
      {"color@$", "clGrey", 0x808080},     {"color@$", "clLegacySkyBlue", 0xF0CAA6},
      {"color@$", "clScrollBar", 0xFF000000}, {"color@$", "clNone", 0x1FFFFFFF},
      {"color@$", "clDefault", 0x20000000}, {"color@$", "clMoneyGreen", 0xC0DCC0},
      {"alphacolor@$", "red", 0xFFFF0000}, {"alphacolor@$", "claRed", 0xFFFF0000},
      {"alphacolor@$", "", 0},             {"alphacolor@$", "#FF0000", 0x00FF0000},
      {"alphacolor@$", "#80FF0000", 0x80FF0000}, {"alphacolor@$", "xFF", 255},
      {"alphacolor@$", "claNull", 0},      {"alphacolor@$", "Grey", 0xFF808080},
      {"alphacolor@$", "16", 16},
  };
  for (const Case& c : cases) EXPECT_EQ(Num(c.key, {S(c.text)}), c.want) << c.key << " " << c.text;

  // The way back gives one name per value, so 0x808080 is clGray though clGrey reads too. Values
  // without a name become $ and eight hex digits. -16777216 has the same 32 bits as 0xFF000000, so
  // both give clScrollBar.
  const struct { double v; const char* name; } names[] = {
      {255, "clRed"},           {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
      {0x12AB34, "$0012AB34"},  {0xF0CAA6, "clSkyBlue"},    {0xFFF8F0, "clAliceblue"},
      {0xEBCE87, "$00EBCE87"},  // CSS skyblue has no colour name
      {0xFFFF00, "clAqua"},     {0xFF000000, "clScrollBar"}, {-16777216, "clScrollBar"},
      {0xD3D3D3, "clLightgray"}, {0x32CD9A, "clYellowgreen"},
  };
  for (const auto& n : names) EXPECT_EQ(Text("colortostr$@n", {N(n.v)}), n.name) << n.v;

  // The message shows the text after # was turned into the hex sign $.
  EXPECT_EQ(Error("alphacolor@$", {S("#zz")}), "'$zz' is not a valid integer value");
  EXPECT_EQ(Error("color@$", {S("nocolour")}), "'nocolour' is not a valid color value");
  // Five digits fit neither the three-digit nor the six-digit form.
  EXPECT_EQ(Error("color@$", {S("#12345")}), "'#12345' is not a valid color value");
}

TEST_F(SysLib, FileNameParts) {
  struct Case { const char* key; const char* name; const char* want; };
  // Both slashes separate folders, and a dot before the last separator starts no extension. The
  // path part keeps its final separator, so path and name join back to the whole.
  const Case cases[] = {
      {"extractfileext$@$", "/home/a.b/readme", ""},  {"extractfileext$@$", "C:\\x.y\\z", ""},
      {"extractfileext$@$", "dir/file.tar.gz", ".gz"}, {"extractfileext$@$", "file.", "."},
      {"extractfilename$@$", "a/b\\c.txt", "c.txt"}, {"extractfilename$@$", "plain", "plain"},
      {"extractfilepath$@$", "a/b\\c.txt", "a/b\\"}, {"extractfilepath$@$", "plain", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.key, {S(c.name)}), c.want) << c.key << " " << c.name;
  EXPECT_EQ(Text("changefileext$@$$", {S("dir.d/file.txt"), S(".bas")}), "dir.d/file.bas");
  // Without an extension the new one is appended; the dot in the folder name is left alone.
  EXPECT_EQ(Text("changefileext$@$$", {S("dir.d/file"), S(".bas")}), "dir.d/file.bas");
  EXPECT_EQ(Text("changefileext$@$$", {S("file.txt"), S("")}), "file");
  EXPECT_EQ(Text("dirseparator$@"), "/");
  EXPECT_EQ(Text("altseparator$@"), "\\");
  EXPECT_EQ(Text("pathseparator$@"), ":");
}

TEST_F(SysLib, FoldersAndFiles) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = tmp.path();
  // Backslashes in rel are passed on unchanged, so the calls below also show that the built-ins
  // take them as separators.
  auto path = [&](const char* rel) { return S(root + QLatin1Char('/') + QLatin1String(rel)); };

  EXPECT_EQ(Num("mkdir@$", {path("one")}), 1);
  // The steps build on each other: the folder made above is what makes this second call fail.
  EXPECT_EQ(Error("mkdir@$", {path("one")}), "I/O error 183");
  EXPECT_EQ(Error("mkdir@$", {path("missing/two")}), "Invalid filename");
  EXPECT_EQ(Num("forcedirectories@$", {path("one\\two\\three\\")}), 1);
  EXPECT_TRUE(QDir(root + QStringLiteral("/one/two/three")).exists());
  // Unlike mkdir, an existing folder counts as success here.
  EXPECT_EQ(Num("forcedirectories@$", {path("one")}), 1);
  EXPECT_EQ(Error("forcedirectories@$", {S("")}), "Unable to create directory");
  // The folder still holds two/three, and only an empty folder can be removed.
  EXPECT_EQ(Error("rmdir@$", {path("one")}), "I/O error 145");
  EXPECT_EQ(Error("rmdir@$", {path("none")}), "File not found");
  EXPECT_EQ(Num("rmdir@$", {path("one/two/three")}), 1);
  EXPECT_EQ(Error("chdir@$", {path("none")}), "File not found");
  // The current folder is shared by the whole process, and this one vanishes with the temporary
  // folder, so it is restored below.
  const QString saved = QDir::currentPath();
  EXPECT_EQ(Num("chdir@$", {path("one")}), 1);
  // The temporary path may itself run through links, so the resolved form is compared.
  EXPECT_EQ(QDir::currentPath(), QDir(root + QStringLiteral("/one")).canonicalPath());
  QDir::setCurrent(saved);

  QFile f(root + QStringLiteral("/one/f.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/one/f.txt"), root + QStringLiteral("/link")));
  // The target never exists, which makes a link that leads nowhere.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling")));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/one"), root + QStringLiteral("/dirlink")));
  // With follow 0 a link counts as a file itself, even a dangling one, unless it leads to a
  // folder. With follow 1 the target decides, so dangling gives 0. Folders never count.
  const struct { const char* rel; double follow; double want; } exists[] = {
      {"one\\f.txt", 0, 1}, {"one", 0, 0},      {"link", 1, 1},    {"link", 0, 1},
      {"dangling", 0, 1},   {"dangling", 1, 0}, {"dirlink", 0, 0}, {"dirlink", 1, 0},
      {"nothing", 0, 0},
  };
  for (const auto& e : exists)
    EXPECT_EQ(Num("fileexists@$n", {path(e.rel), N(e.follow)}), e.want) << e.rel << " " << e.follow;
  // kill answers 0 for a folder or a file already gone, where rmdir raises an error.
  EXPECT_EQ(Num("kill@$", {path("one")}), 0);
  EXPECT_EQ(Num("kill@$", {path("one/f.txt")}), 1);
  EXPECT_EQ(Num("kill@$", {path("one/f.txt")}), 0);
}

TEST_F(SysLib, EnvironmentAndNames) {
  qputenv("TOVIK_TEST_VALUE", "x=1");
  EXPECT_EQ(Text("environ$@$", {S("TOVIK_TEST_VALUE")}), "x=1");
  qunsetenv("TOVIK_TEST_VALUE");
  EXPECT_EQ(Text("environ$@$", {S("TOVIK_TEST_VALUE")}), "");
  EXPECT_EQ(Text("environ$@$", {S("")}), "");
  // The names are random, so a wrong character might show up only now and then; many draws make
  // that likelier to be caught.
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(Matches(Text("randomfilename$@"), "^[0-9A-Za-z]{8}\\.[0-9A-Za-z]{3}$"));
  EXPECT_TRUE(Matches(Text("guidfilename$@n", {N(0)}), "^[0-9A-F]{32}$"));
  EXPECT_TRUE(Matches(Text("guidfilename$@n", {N(1)}), "^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
  // Argument 0 is the program itself and is not counted.
  EXPECT_EQ(Num("paramcount@"), QCoreApplication::arguments().size() - 1);
  EXPECT_EQ(Call("paramstr$@n", {N(0)}).s, QCoreApplication::applicationFilePath());
  EXPECT_EQ(Text("paramstr$@n", {N(1000)}), "");
  EXPECT_EQ(Call("librarypath$@").s, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST_F(SysLib, TemporaryFiles) {
  QTemporaryDir tmp;
  const QByteArray saved = qgetenv("TMPDIR");
  // Sends the temporary files into a folder that is deleted at the end of the test.
  qputenv("TMPDIR", tmp.path().toLocal8Bit());
  EXPECT_EQ(Call("temppath$@").s, tmp.path() + QLatin1Char('/'));
  const QString a = Call("tempfilename$@").s;
  const QString b = Call("tempfilename$@").s;
  qputenv("TMPDIR", saved);
  EXPECT_NE(a, b);
  for (const QString& p : {a, b}) {
    EXPECT_TRUE(p.startsWith(tmp.path() + QLatin1Char('/'))) << p.toStdString();
    EXPECT_TRUE(Matches(p.toStdString(), "/tmp[0-9A-F]{1,4}\\.TMP$")) << p.toStdString();
    // The call creates the file, empty, and does not just make up a name.
    EXPECT_TRUE(QFileInfo(p).isFile());
    EXPECT_EQ(QFileInfo(p).size(), 0);
  }
}

TEST_F(PlatformInfoLib, LinuxRecord) {
  const QString osRelease = QStringLiteral(
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
  // The kernel release gives the numbers: 6.1.0-18-amd64 becomes 6, 1 and 0, and the rest is
  // dropped. The name comes from PRETTY_NAME, not NAME.
  const TPlatformInfo i = MakePlatformInfo(QStringLiteral("6.1.0-18-amd64"), QStringLiteral("x86_64"), osRelease);
  EXPECT_EQ(i.Name, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(i.Major, 6);
  EXPECT_EQ(i.Minor, 1);
  EXPECT_EQ(i.Build, 0);
  EXPECT_EQ(i.Architecture, QStringLiteral("IntelX64"));
  EXPECT_EQ(PlatformDescription(i), QStringLiteral("Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 64-bit Edition)"));

  // Machine names without a mapping are kept as they are. The width is not read from the digits
  // alone: s390x counts as 64-bit.
  const struct { const char* machine; const char* arch; bool is64; } archs[] = {
      {"aarch64", "ARM64", true}, {"armv7l", "ARM32", false}, {"i686", "IntelX86", false},
      {"riscv64", "riscv64", true}, {"ppc64le", "ppc64le", true}, {"s390x", "s390x", true},
  };
  for (const auto& a : archs) {
    // An empty release text falls back to the name Linux.
    const TPlatformInfo r = MakePlatformInfo(QStringLiteral("5.15.2"), QString::fromLatin1(a.machine), QString());
    EXPECT_EQ(r.Architecture, QString::fromLatin1(a.arch)) << a.machine;
    EXPECT_EQ(r.Is64Bit, a.is64) << a.machine;
    EXPECT_EQ(r.Name, QStringLiteral("Linux"));
    EXPECT_EQ(r.Build, 2);
  }
  // A release with only two parts gets build 0.
  EXPECT_TRUE(PlatformDescription(MakePlatformInfo(QStringLiteral("6.8"), QStringLiteral("riscv64"), QString()))
                  .endsWith(QStringLiteral("(Version 6.8, Build 0, 64-bit Edition)")));
}

TEST_F(PlatformInfoLib, VersionChecks) {
  TPlatformInfo ten;
  ten.Major = 10;
  // The major number decides first, so 10.0 satisfies 6.1 although its minor number is smaller.
  // The minor number matters only when the majors are equal.
  const struct { int a, b; bool want; } two[] = {{6, 1, true}, {10, 0, true}, {10, 1, false}, {11, 0, false}};
  for (const auto& c : two) EXPECT_EQ(PlatformAtLeast(ten, c.a, c.b), c.want) << c.a << "." << c.b;
  EXPECT_FALSE(PlatformAtLeast(ten, 10, 0, 1));
  EXPECT_TRUE(PlatformAtLeast(ten, 10, 0, 0));
  // Built-ins on the running system.
  const double major = Num("os_major@");
  // The running system's own numbers are used, so the checks hold on whatever kernel the test
  // meets.
  const double minor = Num("os_minor@");
  EXPECT_EQ(Num("os_check@nn", {N(major), N(minor)}), 1);
  EXPECT_EQ(Num("os_check@nn", {N(major), N(minor + 1)}), 0);
  EXPECT_EQ(Num("os_check@nnn", {N(major), N(minor), N(1)}), 0);
  EXPECT_EQ(Num("os_spmajor@"), 0);
  // This expects the tests to run on a 64-bit machine.
  EXPECT_TRUE(Call("os_platform$@").s.endsWith(QStringLiteral("64-bit Edition)")));
  EXPECT_FALSE(Call("os_name$@").s.isEmpty());
}

}  // namespace
