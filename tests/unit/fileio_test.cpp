// Whole-file reads: a stop of the run ends a long one, and FIFOs, pipes and
// devices are read as streams that neither block for good nor grow without
// bound. Saves: only the file the name opens is written, a commit in place
// starts at the file's start, and a replaced file keeps its attributes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/fileio.h"
#include "core/interrupt.h"
#include "tests/unit/test_files.h"

namespace {

QByteArray Pattern(qsizetype size) {
  QByteArray b(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) b[i] = char((i * 31) ^ (i >> 9));
  return b;
}

// Names as the system holds them come back to the same bytes, those that
// are not valid UTF-8 included (overlong forms, encoded surrogates, cut
// sequences, bytes past U+10FFFF); valid UTF-8 reads as its characters.
TEST(FileIO, PathBytesComeBackWhole) {
  const QByteArray names[] = {"plain.txt",       "caf\xC3\xA9",     "x\xFF.txt",        "\xC3",
                              "\xED\xB2\x80",     "\xF0\x9F\x98\x80", "\xC0\xAF",         "\xF4\x90\x80\x80",
                              "\xE2\x82",         "a\x80\x80" "b"};
  for (const QByteArray& name : names) EXPECT_EQ(EncodePath(DecodePath(name)), name) << name.toHex().constData();
  EXPECT_EQ(DecodePath("caf\xC3\xA9\xF0\x9F\x98\x80"), QStringLiteral("caf\u00E9\U0001F600"));
  EXPECT_EQ(DecodePath("x\xFF"), QStringView(u"x\xDCFF").toString());
  // A lone surrogate that stands for no byte has no bytes of its own.
  EXPECT_EQ(EncodePath(u"a\xD800"), QByteArray("a\xEF\xBF\xBD"));
}

TEST(FileIO, AStopEndsALongRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.bin"));
  const QByteArray bytes = Pattern(4 << 20);
  WriteBytes(path, bytes);
  QByteArray data;
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    RequestStop();
    EXPECT_EQ(ReadWholeFile(path, data, -1), EINTR);
    EXPECT_TRUE(data.isEmpty());
  }
  EXPECT_EQ(ReadWholeFile(path, data, -1), 0);
  EXPECT_EQ(data, bytes);
}

class FifoRead : public ::testing::Test {
protected:
  void SetUp() override {
    Path = Dir.filePath(QStringLiteral("in.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path).constData(), 0600), 0);
  }
  QTemporaryDir Dir;
  QString Path;
};

TEST_F(FifoRead, WithNoWriterItEndsAtAStop) {
  QByteArray data;
  std::atomic<std::uint8_t> halt{0};
  TMachineRun run(halt, 0);
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RequestStop();
  });
  EXPECT_EQ(ReadWholeFile(Path, data, -1), EINTR);
  stopper.join();
  EXPECT_TRUE(data.isEmpty());
}

TEST_F(FifoRead, AWriterThatComesLateIsReadWhole) {
  // Until a writer opens the FIFO a read would say "end": the reader waits.
  const QByteArray bytes = Pattern(1 << 20);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (qsizetype at = 0; at < bytes.size(); at += 100000) {
      EXPECT_EQ(WriteAllFd(fd, QByteArrayView(bytes).sliced(at, std::min<qsizetype>(100000, bytes.size() - at))), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
  });
  QByteArray data;
  EXPECT_EQ(ReadWholeFile(Path, data, -1), 0);
  writer.join();
  EXPECT_EQ(data, bytes);
}

TEST(FileIO, AnEndlessDeviceEndsAtTheLimit) {
  if (::access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  QByteArray data;
  EXPECT_EQ(ReadWholeFile(QStringLiteral("/dev/zero"), data, 1 << 20), EFBIG);
  EXPECT_TRUE(data.isEmpty());
  EXPECT_EQ(ReadWholeFile(QStringLiteral("/dev/null"), data, -1), 0);
  EXPECT_TRUE(data.isEmpty());
}

// ---- saves ----

class Save : public ::testing::Test {
protected:
  void TearDown() override { SetSaveStepHookForTests(nullptr); }
  QString P(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
  QByteArray B(const char* name) const { return QFile::encodeName(P(name)); }
  static ino_t Inode(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_ino : 0;
  }
  static QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  QTemporaryDir Dir;
};

// The name changes between the steps of a save. Only the file the name
// leads to when it is opened is written, and nothing but the name itself is
// made or replaced: a file elsewhere that a link led to keeps its inode and
// bytes, and a file or link that takes the name before the swap is left as
// it was, the save failing.
TEST_F(Save, OnlyTheFileTheNameOpensIsWritten) {
  const QByteArray x = B("x"), secret = B("elsewhere/secret.txt");
  WriteBytes(P("elsewhere/secret.txt"), "SECRET");
  const ino_t secretInode = Inode(secret);
  ino_t otherInode = 0;
  using TChange = std::function<void()>;
  const TChange link = [&] {
    ::unlink(x.constData());
    ASSERT_EQ(::symlink("elsewhere/secret.txt", x.constData()), 0);
  };
  const TChange remove = [&] { ::unlink(x.constData()); };
  const TChange old = [&] {
    remove();
    WriteBytes(P("x"), "OLD");
  };
  const TChange other = [&] {
    WriteBytes(P("other"), "OTHER");
    otherInode = Inode(B("other"));
    ASSERT_EQ(::rename(B("other").constData(), x.constData()), 0);
  };
  struct TCase {
    const char* what;
    TChange before;
    std::vector<std::pair<TSaveStep, TChange>> steps;
    int commit;
    QByteArray after;  // what x holds then; "->" for the link
  };
  const TCase cases[] = {
      {"a link made and removed while the name is opened", remove,
       {{TSaveStep::Making, link}, {TSaveStep::Opening, remove}}, 0, "NEW"},
      {"a link removed before the second open", link, {{TSaveStep::Opening, remove}}, 0, "NEW"},
      // Written in place into the file opened, which has no name by then.
      {"the file a link once opened", old, {{TSaveStep::Opened, link}}, 0, "->"},
      {"the file a link before the swap", old, {{TSaveStep::Swapping, link}}, ESTALE, "->"},
      {"the file another one before the swap", old, {{TSaveStep::Swapping, other}}, ESTALE, "OTHER"},
      {"a new file a link before the swap", remove, {{TSaveStep::Swapping, link}}, ESTALE, "->"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    SetSaveStepHookForTests([&](TSaveStep step) {
      for (const auto& [at, change] : c.steps)
        if (at == step) change();
    });
    {
      TReplacingFile file;
      ASSERT_EQ(file.Open(P("x")), 0);
      ASSERT_EQ(file.Write("NEW"), 0);
      EXPECT_EQ(file.Commit(), c.commit);
    }
    SetSaveStepHookForTests(nullptr);
    EXPECT_EQ(ReadBytes(P("elsewhere/secret.txt")), "SECRET");
    EXPECT_EQ(Inode(secret), secretInode);
    EXPECT_EQ(Entries(P("elsewhere")), QStringList{QStringLiteral("secret.txt")});
    EXPECT_EQ(Entries(Dir.path()), (QStringList{QStringLiteral("elsewhere"), QStringLiteral("x")}));
    EXPECT_EQ(QFileInfo(P("x")).isSymLink(), c.after == "->");
    if (c.after != "->") {
      EXPECT_EQ(ReadBytes(P("x")), c.after);
    }
    if (c.after == "OTHER") {
      EXPECT_EQ(Inode(x), otherInode);
    }
  }
}

// A file the save makes is there, empty, from the open on, and goes again
// when the save is dropped.
TEST_F(Save, ANewFileShowsEmptyUntilItIsCommitted) {
  TReplacingFile file;
  ASSERT_EQ(file.Open(P("new.txt")), 0);
  ASSERT_EQ(file.Write("NEW"), 0);
  EXPECT_EQ(ReadBytes(P("new.txt")), "");
  file.Cancel();
  EXPECT_TRUE(Entries(Dir.path()).isEmpty());
  ASSERT_EQ(file.OpenNew(P("new.txt")), 0);
  EXPECT_EQ(TReplacingFile().OpenNew(P("new.txt")), EEXIST);
  ASSERT_EQ(file.Write("NEW"), 0);
  EXPECT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadBytes(P("new.txt")), "NEW");
  EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("new.txt")});
}

// A commit in place that fails (a full disk; here a file size limit) and
// is tried again writes from the file's start each time: the file is cut
// short, never its bytes after a hole of zeros.
TEST_F(Save, ACommitInPlaceTriedAgainStartsAtTheStart) {
  WriteBytes(P("t.zip"), "OLD");
  ASSERT_EQ(::link(B("t.zip").constData(), B("h2.zip").constData()), 0);  // two names: in place
  const QByteArray bytes = Pattern(3 << 20);
  TReplacingFile file;
  ASSERT_EQ(file.Open(P("t.zip")), 0);
  ASSERT_EQ(file.Write(bytes), 0);
  {
    TFileSizeLimit limit(2 << 20);
    EXPECT_EQ(file.Commit(), EFBIG);
    EXPECT_EQ(file.Commit(), EFBIG);
  }
  EXPECT_EQ(ReadBytes(P("h2.zip")), bytes.left(2 << 20));
  EXPECT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadBytes(P("h2.zip")), bytes);
}

// A POSIX ACL as the system stores it: (tag, permissions, id) entries.
QByteArray Acl(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries) {
  QByteArray acl;
  const auto put = [&](auto v) { acl.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(std::uint32_t(2));
  for (const auto& [tag, perm, id] : entries) {
    put(tag);
    put(perm);
    put(id);
  }
  return acl;
}

QByteArray Attribute(const QByteArray& path, const char* name) {
  QByteArray value(4096, Qt::Uninitialized);
  const ssize_t n = ::getxattr(path.constData(), name, value.data(), std::size_t(value.size()));
  return n < 0 ? QByteArray("<none>") : value.left(n);
}

// A file replaced through a temporary one keeps its extended attributes
// and its ACL, and takes none of its own from the folder's default ACL.
TEST_F(Save, AReplacedFileKeepsItsAttributesAndACL) {
  constexpr std::uint32_t kNone = ~0u;
  const QByteArray acl = Acl({{0x01, 6, kNone}, {0x02, 6, 65534}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}});
  const QByteArray inherited =
      Acl({{0x01, 7, kNone}, {0x02, 7, 65534}, {0x04, 5, kNone}, {0x10, 7, kNone}, {0x20, 5, kNone}});
  WriteBytes(P("t.txt"), "OLD");
  WriteBytes(P("sub/plain.txt"), "OLD");
  const QByteArray t = B("t.txt"), plain = B("sub/plain.txt");
  if (::setxattr(t.constData(), "user.k", "kept", 4, 0) != 0 ||
      ::setxattr(t.constData(), "system.posix_acl_access", acl.constData(), std::size_t(acl.size()), 0) != 0 ||
      ::setxattr(B("sub").constData(), "system.posix_acl_default", inherited.constData(),
                 std::size_t(inherited.size()), 0) != 0)
    GTEST_SKIP() << "this file system keeps no user attributes or ACLs";
  const ino_t before = Inode(t);
  EXPECT_EQ(SaveWholeFile(P("t.txt"), "NEW"), 0);
  EXPECT_EQ(SaveWholeFile(P("sub/plain.txt"), "NEW"), 0);
  EXPECT_NE(Inode(t), before);  // replaced, not written in place
  EXPECT_EQ(ReadBytes(P("t.txt")), "NEW");
  EXPECT_EQ(Attribute(t, "user.k"), "kept");
  EXPECT_EQ(Attribute(t, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "<none>");
  EXPECT_EQ(Entries(P("sub")), QStringList{QStringLiteral("plain.txt")});
}

}  // namespace
