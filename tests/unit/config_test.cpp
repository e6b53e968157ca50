// Configuration files: our INI reader/writer, value forms, saving states.
#include "builtin_call.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/formatsettings.h"
#include "lib/runtime/configlib.h"

namespace {

// Fixture that points HOME and XDG_CONFIG_HOME at a temporary folder, so files opened by bare name
// land in a disposable tree. Tests reach the library through Table by mangled name: the part
// before @ ends in the result type, the part after it lists the arguments, with # for a handle, $
// for a string and n for a number.
class ConfigTest : public TBuiltinTest {
protected:
  // The old values are captured in the initializer list, before the body overwrites the variables.
  ConfigTest() : FOldHome(qgetenv("HOME")), FOldXdg(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", Home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toLocal8Bit());
    RegisterConfigLib(Table);
  }
  // Collecting first matters: freeing a config can write its file, and Home is removed only after
  // this body has run.
  ~ConfigTest() override {
    Gc.CollectAll();
    qputenv("HOME", FOldHome);
    qputenv("XDG_CONFIG_HOME", FOldXdg);
  }
  // Builds the path only; a test that puts a file there first must create the folder itself.
  QString ConfigDir() const { return Home.path() + "/Documents/TovikBasic/Config"; }

  QTemporaryDir Home;

private:
  QByteArray FOldHome, FOldXdg;
};

TEST_F(ConfigTest, ReadChangeWriteIsByteExact) {
  QDir().mkpath(ConfigDir());
  // Covers what a rewrite could lose: the byte order mark, CRLF, a two-byte UTF-8 letter, blank
  // lines and a second equals sign inside a value.
  const QByteArray original =
      "\xEF\xBB\xBF[Window]\r\nLeft=10\r\nTitle=Caf\xC3\xA9 = bar\r\n\r\n[General]\r\nName=Bob\r\n\r\n";
  WriteBytes(ConfigDir() + "/app.ini", original);
  const THandle c = Hnd("cfg_open#@$", {S("app")});
  EXPECT_EQ(Str("cfg_filename$@#", {H(c)}), ConfigDir() + "/app.ini");
  // Lookup ignores case, and only the first equals sign splits the line, so the rest stays in the
  // value.
  EXPECT_EQ(Str("cfg_get$@#$$$", {H(c), S("window"), S("TITLE"), S("")}), QString::fromUtf8("Café = bar"));
  EXPECT_EQ(Num("cfg_save@#", {H(c)}), 1);
  EXPECT_EQ(ReadBytes(ConfigDir() + "/app.ini"), original);

  // Left is replaced in place, while the new key Top goes after Title but before the blank line.
  // cfg_sets# takes no section and works on General, where "name" finds Name and keeps the file's
  // spelling. The nonzero 0.5 is stored as 1 in a section appended at the end.
  Call("cfg_setn#@#$$n", {H(c), S("Window"), S("Left"), N(12.5)});
  Call("cfg_set#@#$$$", {H(c), S("Window"), S("Top"), S("3")});
  Call("cfg_sets#@#$$", {H(c), S("name"), S("Ann")});
  Call("cfg_setb#@#$$n", {H(c), S("New"), S("On"), N(0.5)});
  EXPECT_EQ(Num("cfg_save@#", {H(c)}), 1);
  EXPECT_EQ(ReadBytes(ConfigDir() + "/app.ini"),
            QByteArray("\xEF\xBB\xBF[Window]\r\nLeft=12.5\r\nTitle=Caf\xC3\xA9 = bar\r\nTop=3\r\n\r\n"
                       "[General]\r\nName=Ann\r\n\r\n[New]\r\nOn=1\r\n\r\n"));
}

TEST_F(ConfigTest, ReaderRules) {
  const QString path = Home.path() + "/rules.ini";
  // The key before any section is dropped, and blanks around names and values are trimmed. [a]
  // merges into [A], where the first k1 wins, so v1 survives. A lone CR also ends a line, which
  // makes [B] a header.
  WriteBytes(path, "orphan=1\n ; comment\n  [ A ]  \r\n  k1  =  v1  \nflag\n[a]\nk1=dropped\n[B]\rx=1\r\n");
  const THandle c = Hnd("cfg_open#@$", {S(path)});
  EXPECT_EQ(Str("cfg_sections$@#", {H(c)}), "A\r\nB");
  EXPECT_EQ(Str("cfg_keys$@#$", {H(c), S("a")}), "k1\r\nflag");
  EXPECT_EQ(Str("cfg_get$@#$$$", {H(c), S("A"), S("K1"), S("")}), "v1");
  EXPECT_EQ(Num("cfg_exists@#$$", {H(c), S("A"), S("flag")}), 1);
  EXPECT_EQ(Num("cfg_keycount@#$", {H(c), S("missing")}), 0);
  EXPECT_EQ(Str("cfg_keys$@#$", {H(c), S("missing")}), "");
  EXPECT_EQ(Num("cfg_sectioncount@#", {H(c)}), 2);
  EXPECT_EQ(Num("cfg_haskey@#$", {H(c), S("orphan")}), 0);
}

TEST_F(ConfigTest, ValueForms) {
  const THandle c = Hnd("cfg_open#@$", {S("values")});
  struct NumCase { double v; const char* text; };
  // Numbers keep 15 significant digits: the 15-digit integer stays plain, while the 16-digit one
  // is rounded and switches to an exponent.
  const NumCase nums[] = {{0.1, "0.1"},   {1e20, "1E20"},     {1.5e-7, "1.5E-7"},  {0.00001, "0.00001"},
                          {-2, "-2"},     {123456789012345.0, "123456789012345"},
                          {1234567890123456.0, "1.23456789012346E15"}};
  for (const NumCase& n : nums) {
    Call("cfg_setns#@#$n", {H(c), S("n"), N(n.v)});
    EXPECT_EQ(Str("cfg_gets$@#$$", {H(c), S("n"), S("")}), n.text);
  }
  struct ReadCase { const char* text; double number; double boolean; };
  // Defaults are 7 for the number and 1 for the boolean, so "abc" yields both. "$0" is no number
  // to cfg_getn but counts as zero for cfg_getbs.
  const ReadCase reads[] = {{"abc", 7, 1}, {"", 7, 1},   {"true", 7, 1}, {"2", 2, 1},  {"0", 0, 0},
                            {"0x10", 7, 1}, {"$0", 7, 0}, {"-1", -1, 1},  {"1.5", 1.5, 1}};
  for (const ReadCase& r : reads) {
    // An empty section name means General, as the read below confirms.
    Call("cfg_set#@#$$$", {H(c), S(""), S("v"), S(r.text)});
    EXPECT_EQ(Num("cfg_getn@#$$n", {H(c), S("General"), S("v"), N(7)}), r.number) << r.text;
    EXPECT_EQ(Num("cfg_getbs@#$n", {H(c), S("v"), N(1)}), r.boolean) << r.text;
  }
  Call("cfg_set#@#$$$", {H(c), S("S"), S("v"), S("0")});
  EXPECT_EQ(Num("cfg_getb@#$$n", {H(c), S("S"), S("v"), N(1)}), 0);
  // The default is normalised as well: 0.5 comes back as 1.
  EXPECT_EQ(Num("cfg_getb@#$$n", {H(c), S("S"), S("none"), N(0.5)}), 1);

  // These settings are shared, so the separator must be put back at the end. It applies when
  // writing and again when reading: "0,1" parses under a comma but falls back to 9 under a point.
  TFormatSettings& fs = FormatSettings();
  const QChar old = fs.DecimalSeparator;
  fs.DecimalSeparator = u',';
  Call("cfg_setns#@#$n", {H(c), S("n"), N(0.1)});
  EXPECT_EQ(Str("cfg_gets$@#$$", {H(c), S("n"), S("")}), "0,1");
  EXPECT_EQ(Num("cfg_getns@#$n", {H(c), S("n"), N(9)}), 0.1);
  fs.DecimalSeparator = u'.';
  EXPECT_EQ(Num("cfg_getns@#$n", {H(c), S("n"), N(9)}), 9);
  fs.DecimalSeparator = old;
}

TEST_F(ConfigTest, PathsAndSavingStates) {
  EXPECT_EQ(Str("cfg_path$@"), ConfigDir());
  EXPECT_TRUE(QDir(ConfigDir()).exists());
  const THandle plain = Hnd("cfg_open#@$", {S("settings")});
  const THandle cfg = Hnd("cfg_open#@$", {S("settings.cfg")});
  // Backslashes become slashes, and the dot in the folder name is not taken for an extension, so
  // .ini is still added.
  const THandle slash = Hnd("cfg_open#@$", {S(Home.path() + "\\sub.d\\conf")});
  EXPECT_EQ(Str("cfg_filename$@#", {H(plain)}), ConfigDir() + "/settings.ini");
  EXPECT_EQ(Str("cfg_filename$@#", {H(cfg)}), ConfigDir() + "/settings.cfg");
  EXPECT_EQ(Str("cfg_filename$@#", {H(slash)}), Home.path() + "/sub.d/conf.ini");

  Call("cfg_sets#@#$$", {H(plain), S("Name"), S("Bob")});
  EXPECT_EQ(Num("cfg_modified@#", {H(plain)}), 1);
  EXPECT_EQ(Num("cfg_save@#", {H(plain)}), 1);
  EXPECT_EQ(Num("cfg_modified@#", {H(plain)}), 0);
  EXPECT_EQ(ReadBytes(ConfigDir() + "/settings.ini"), QByteArray("\xEF\xBB\xBF[General]\r\nName=Bob\r\n\r\n"));
  // Reload discards the unsaved "Tom", clears the modified state and keeps the same handle valid.
  Call("cfg_sets#@#$$", {H(plain), S("Name"), S("Tom")});
  Call("cfg_deletekey#@#$", {H(plain), S("none")});
  EXPECT_EQ(Hnd("cfg_reload#@#", {H(plain)}), plain);
  EXPECT_EQ(Num("cfg_modified@#", {H(plain)}), 0);
  EXPECT_EQ(Str("cfg_gets$@#$$", {H(plain), S("name"), S("")}), "Bob");

  // The folder sub.d does not exist: save reports 0, auto-save raises.
  Call("cfg_sets#@#$$", {H(slash), S("k"), S("v")});
  EXPECT_EQ(Num("cfg_save@#", {H(slash)}), 0);
  // A failed save leaves the object modified, so the change is still pending.
  EXPECT_EQ(Num("cfg_modified@#", {H(slash)}), 1);
  Call("cfg_autosave#@#n", {H(slash), N(1)});
  EXPECT_TRUE(Raised("cfg_sets#@#$$", {H(slash), S("k"), S("w")}).startsWith("Cannot create file"));

  const THandle autoCfg = Hnd("cfg_open_auto#@$", {S("auto")});
  // With auto-save the setter itself writes the file, hence nothing is pending afterwards.
  Call("cfg_set#@#$$$", {H(autoCfg), S("S"), S("k"), S("1")});
  EXPECT_EQ(Num("cfg_modified@#", {H(autoCfg)}), 0);
  EXPECT_TRUE(QFile::exists(ConfigDir() + "/auto.ini"));

  // Unsaved changes are written when the registry frees the object.
  Call("cfg_set#@#$$$", {H(cfg), S("X"), S("k"), S("v")});
  // Removing the only section leaves a file holding just the byte order mark.
  Call("cfg_section_delete#@#$", {H(plain), S("General")});
  Gc.CollectAll();
  EXPECT_EQ(ReadBytes(ConfigDir() + "/settings.cfg"), QByteArray("\xEF\xBB\xBF[X]\r\nk=v\r\n\r\n"));
  EXPECT_EQ(ReadBytes(ConfigDir() + "/settings.ini"), QByteArray("\xEF\xBB\xBF"));
}

TEST_F(ConfigTest, RaisedMessages) {
  const THandle c = Hnd("cfg_open#@$", {S("x")});
  EXPECT_EQ(Raised("cfg_open#@$", {S("")}), "cfg_open#: Filename cannot be empty");
  EXPECT_EQ(Raised("cfg_open_auto#@$", {S("")}), "cfg_open_auto#: Filename cannot be empty");
  // The argument count is checked at run time, even though the mangled name promises a string.
  EXPECT_EQ(Raised("cfg_open#@$"), "cfg_open# requires filename");
  EXPECT_EQ(Raised("cfg_get$@#$$$", {H(c), S("s"), S("k")}), "cfg_get$ requires config, section, key, and default");
  EXPECT_EQ(Raised("cfg_sections$@#", {H(0)}), "cfg_sections$: Null config pointer");
  // Zero is reported as null, whereas a nonzero handle that matches no config is reported as
  // invalid.
  EXPECT_EQ(Raised("cfg_modified@#", {H(c + 1000)}), "cfg_modified: Invalid config object");
  // A folder occupying the file's path makes opening fail, unlike an absent file, which opens as
  // an empty config.
  QDir().mkpath(Home.path() + "/dir.ini");
  EXPECT_TRUE(Raised("cfg_open#@$", {S(Home.path() + "/dir.ini")}).startsWith("Cannot open file"));
}

}  // namespace
