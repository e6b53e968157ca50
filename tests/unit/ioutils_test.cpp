// Files, folders and paths: results, error codes and the safety rules of
// writes, moves and recursive folder work.
#include "builtin_call.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/fileio.h"
#include "core/interrupt.h"
#include "lib/runtime/ioutilslib.h"

namespace {

// Runs the file, folder and path built-ins against real files in a temporary folder that each test
// gets anew. The constructor registers the library in the table, and the tests then call its
// entries by key: the result type stands before the @ and the argument types after it, with $ for
// text, n for a number and # for a handle. A failing call returns a neutral value such as 0 or an
// empty text, and Code then fetches the reason, so it has to be asked before the next file call
// replaces it. Many tests also read the disk directly, to prove that a failed call changed
// nothing.
class IOUtilsTest : public TBuiltinTest {
protected:
  IOUtilsTest() : Root(Tmp.path()) { RegisterIOUtilsLib(Table); }
  int Code() { return int(Num("ioerror@")); }
  // Makes an absolute path, so the tests do not depend on the current folder.
  QString P(const char* rel) const { return Root + u'/' + QString::fromUtf8(rel); }

  // Must stay declared before Root: members are built in declaration order, and Root is filled
  // from this one's path.
  QTemporaryDir Tmp;
  QString Root;
};

TEST_F(IOUtilsTest, ErrorCodesAndTexts) {
  EXPECT_EQ(Str("file_readalltext$@$", {S(P("missing.txt"))}), "");
  EXPECT_EQ(Code(), 1);
  EXPECT_EQ(Str("iostrerror$@"), "File not found");
  EXPECT_EQ(Code(), 1);  // the error built-ins change nothing
  // A missing parent folder gives 2, not the 1 of a missing file, because the file itself was
  // about to be created.
  EXPECT_EQ(Num("file_writealltext@$$", {S(P("nodir/x.txt")), S("x")}), 0);
  EXPECT_EQ(Code(), 2);
  // Deleting a missing file reports the general I/O error 6, unlike reading one, which reports 1.
  EXPECT_EQ(Num("file_delete@$", {S(P("missing.txt"))}), 0);
  EXPECT_EQ(Code(), 6);
  // The size query signals a missing file by -1 alone and leaves the code at 0, so callers must
  // test the result.
  EXPECT_EQ(Num("file_getsize@$", {S(P("missing.txt"))}), -1);
  EXPECT_EQ(Code(), 0);
  EXPECT_EQ(Num("file_exists@$", {S("")}), 0);
  // A path of blanks counts as an invalid argument, while file_exists above simply answers 0 for
  // an empty one.
  EXPECT_EQ(Num("file_writealltext@$$", {S("  "), S("x")}), 0);
  EXPECT_EQ(Code(), 9);
  // 5000 characters is past the 4096 bytes Linux allows for a path.
  const QString tooLong = Root + u'/' + QString(5000, u'a');
  for (const char* key : {"file_readalltext$@$", "dir_getfiles$@$", "path_getfullpath$@$"}) {
    Call(key, {S(tooLong)});
    EXPECT_EQ(Code(), 4) << key;
  }
  EXPECT_EQ(Num("dir_delete@$", {S(P("missing"))}), 0);
  EXPECT_EQ(Code(), 2);
  const char* const texts[] = {"No error", "File not found", "Directory not found", "Access denied",
                               "Path too long", "Invalid path", "I/O error", "File already exists",
                               "Directory not empty", "Invalid argument", "Unknown error"};
  // The position in the list is the code, so the order of the texts is part of what scripts rely
  // on.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(IOErrorText(i), texts[i]);
}

TEST_F(IOUtilsTest, FailedAppendLeavesTheFileAsItWas) {
  const QString path = P("log.txt");
  WriteBytes(path, "old");
  {
    // The file would need 3 + 10000 bytes, so the write fails partway, and the part already added
    // has to be taken off again.
    TFileSizeLimit limit(4096);  // part of the text fits, then the disk is full
    EXPECT_EQ(Num("file_appendalltext@$$", {S(path), S(QString(10000, u'a'))}), 0);
    EXPECT_EQ(Code(), 10);
    EXPECT_EQ(ReadBytes(path), "old");
    // The limit is still in force, but 3 + 3 bytes fit, which shows that the failed call did not
    // spoil the file for later appends.
    EXPECT_EQ(Num("file_appendalltext@$$$", {S(path), S("new"), S("ascii")}), 1);
  }
  EXPECT_EQ(ReadBytes(path), "oldnew");
}

TEST_F(IOUtilsTest, TextFilesAndEncodings) {
  struct Case { const char* encoding; QByteArray bytes; };
  // No encoding means UTF-8 with a byte order mark, and so does "latin1", which is not among the
  // known names. The UTF-16 rows give their length, 2 for the mark plus 4 * 2, because a zero byte
  // would end a plain literal. "\xBF" and "caf" are separate literals since a hex escape would
  // swallow the letters c, a and f.
  const Case cases[] = {
      {nullptr, QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9")},
      {"ansi", QByteArray("caf\xE9")},
      {"utf-16", QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0", 10)},
      {"big endian unicode", QByteArray("\xFE\xFF\0c\0a\0f\0\xE9", 10)},
      {"latin1", QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9")},
      {"ascii", QByteArray("caf?")},
  };
  const QString path = P("t.txt");
  for (const Case& c : cases) {
    if (c.encoding) EXPECT_EQ(Num("file_writealltext@$$$", {S(path), S("café"), S(c.encoding)}), 1);
    else EXPECT_EQ(Num("file_writealltext@$$", {S(path), S("café")}), 1);
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.encoding;
    const QString back = c.encoding ? Str("file_readalltext$@$$", {S(path), S(c.encoding)})
                                    : Str("file_readalltext$@$", {S(path)});
    // Reading drops the byte order mark, so the text comes back as written. ASCII is the
    // exception: é was already stored as a question mark.
    EXPECT_EQ(back, QString::fromUtf8(c.encoding && !strcmp(c.encoding, "ascii") ? "caf?" : "café"));
  }
  WriteBytes(P("bad.txt"), "a\xFF" "b");  // invalid UTF-8 reads, it does not fail
  EXPECT_EQ(Str("file_readalltext$@$", {S(P("bad.txt"))}), QString::fromUtf16(u"a\uFFFDb"));
  EXPECT_EQ(Code(), 0);
  const QString added = P("added.txt");
  // Appending creates a missing file and adds no byte order mark. Each call encodes only its own
  // text, so one file can end up with mixed encodings.
  EXPECT_EQ(Num("file_appendalltext@$$", {S(added), S("a")}), 1);
  EXPECT_EQ(Num("file_appendalltext@$$$", {S(added), S("é"), S("ansi")}), 1);
  EXPECT_EQ(ReadBytes(added), QByteArray("a\xE9"));
}

// A FIFO, a pipe or a device is read as a stream, as the other whole-file
// readers read it; one that does not end stops at the text cap, failing as
// a file over the cap fails.
TEST_F(IOUtilsTest, StreamsAreReadToTheirEnd) {
  const QByteArray fifo = QFile::encodeName(P("in.fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // The writer comes once the reader waits, and gives up if none ever does.
  std::thread writer([&] {
    for (int i = 0; i < 500; ++i) {
      // Opening a FIFO for writing without blocking fails until somebody has it open for reading,
      // hence the retries: 500 times 10 ms, about 5 seconds.
      const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        // Blocking mode is restored just before this, so the write waits for the reader instead of
        // failing when the FIFO is full. The close that follows is what ends the stream for the
        // reader.
        EXPECT_EQ(WriteAllFd(fd, "\xEF\xBB\xBF" "caf\xC3\xA9"), 0);
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  // Blocks until the writer thread has written and closed; the byte order mark is dropped here as
  // it is for a regular file.
  EXPECT_EQ(Str("file_readalltext$@$", {S(P("in.fifo"))}), QStringLiteral("café"));
  writer.join();
  EXPECT_EQ(Code(), 0);

  // A pipe, named as /dev/stdin names the one a shell feeds.
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  // Seven bytes fit in the pipe's buffer, so this write returns although nobody reads yet. The
  // write end must be closed before the read below, or the reader would wait for more.
  ASSERT_EQ(WriteAllFd(pipeFds[1], "piped \xE9"), 0);
  ::close(pipeFds[1]);
  const QString pipePath = QStringLiteral("/dev/fd/%1").arg(pipeFds[0]);
  EXPECT_EQ(Str("file_readalltext$@$$", {S(pipePath), S("ansi")}), QStringLiteral("piped é"));
  EXPECT_EQ(Code(), 0);
  ::close(pipeFds[0]);

  // An empty stream is a success: the handle is valid and its data has no bytes, unlike the 0
  // returned on failure.
  const THandle bytes = Hnd("file_readallbytes#@$", {S("/dev/null")});
  ASSERT_NE(bytes, 0u);
  EXPECT_EQ(ResolveMemoryStream(bytes)->Data, QByteArray());

  // An endless device ends at the cap, failing as a regular file over the
  // cap fails (reading 2^28 bytes takes seconds under the sanitizers: one
  // of the two is read here).
  if (::access("/dev/zero", R_OK) == 0) {
    EXPECT_EQ(Str("file_readalltext$@$", {S("/dev/zero")}), QString());
    EXPECT_EQ(Code(), 10);
  }
  // A folder is no file.
  EXPECT_EQ(Str("file_readalltext$@$", {S(Root)}), QString());
  EXPECT_EQ(Code(), 1);
}

TEST_F(IOUtilsTest, ByteStreams) {
  // An empty file must also give a usable stream, and writing that stream must produce an empty
  // file.
  WriteBytes(P("empty.bin"), QByteArray());
  const THandle s = Hnd("file_readallbytes#@$", {S(P("empty.bin"))});
  ASSERT_NE(s, 0u);
  EXPECT_EQ(Code(), 0);
  // The new stream is registered with the collector under the default tag.
  EXPECT_EQ(Gc.GetTag(ResolveMemoryStream(s)), "DEFAULT_GC_TAG");
  EXPECT_EQ(Num("file_writeallbytes@$#", {S(P("copy.bin")), H(s)}), 1);
  EXPECT_EQ(ReadBytes(P("copy.bin")), QByteArray());

  WriteBytes(P("data.bin"), QByteArray("\0\1\2", 3));
  const THandle d = Hnd("file_readallbytes#@$", {S(P("data.bin"))});
  // The position does not limit the write: all 3 bytes go out even from position 2, and the
  // position ends at 3.
  ResolveMemoryStream(d)->Position = 2;
  EXPECT_EQ(Num("file_writeallbytes@$#", {S(P("copy.bin")), H(d)}), 1);
  EXPECT_EQ(ReadBytes(P("copy.bin")), QByteArray("\0\1\2", 3));
  EXPECT_EQ(ResolveMemoryStream(d)->Position, 3);

  // Handle 0 and a number that was not handed out are both refused with 9, before the target is
  // touched: copy.bin still holds its 3 bytes afterwards.
  for (THandle bad : {THandle(0), d + 1000}) {
    EXPECT_EQ(Num("file_writeallbytes@$#", {S(P("copy.bin")), H(bad)}), 0);
    EXPECT_EQ(Code(), 9);
  }
  EXPECT_EQ(ReadBytes(P("copy.bin")), QByteArray("\0\1\2", 3));
  EXPECT_EQ(Hnd("file_readallbytes#@$", {S(P("none.bin"))}), 0u);
  EXPECT_EQ(Code(), 1);
}

TEST_F(IOUtilsTest, CopyMoveNeverReplaceSilently) {
  WriteBytes(P("a.txt"), "A");
  WriteBytes(P("b.txt"), "B");
  // A move has no overwrite option here and refuses an existing target, leaving both files as they
  // were.
  EXPECT_EQ(Num("file_move@$$", {S(P("a.txt")), S(P("b.txt"))}), 0);
  EXPECT_EQ(Code(), 6);
  EXPECT_EQ(ReadBytes(P("a.txt")), "A");
  EXPECT_EQ(ReadBytes(P("b.txt")), "B");
  EXPECT_EQ(Num("file_copy@$$", {S(P("a.txt")), S(P("b.txt"))}), 0);
  EXPECT_EQ(Code(), 6);
  // The extra 1 allows the copy to replace the target; without it the same call just failed with
  // 6.
  EXPECT_EQ(Num("file_copy@$$n", {S(P("a.txt")), S(P("b.txt")), N(1)}), 1);
  EXPECT_EQ(ReadBytes(P("b.txt")), "A");
  EXPECT_EQ(Num("file_move@$$", {S(P("a.txt")), S(P("c.txt"))}), 1);
  EXPECT_FALSE(QFile::exists(P("a.txt")));
  // The source went with the move above, so this is a missing file, code 1. The next call has its
  // source but no target folder, code 2.
  EXPECT_EQ(Num("file_move@$$", {S(P("a.txt")), S(P("d.txt"))}), 0);
  EXPECT_EQ(Code(), 1);
  EXPECT_EQ(Num("file_copy@$$", {S(P("c.txt")), S(P("no/d.txt"))}), 0);
  EXPECT_EQ(Code(), 2);
  // Hidden files are listed too, so a temporary file left over from any of these calls would show.
  EXPECT_EQ(QDir(Root).entryList(QDir::Files | QDir::Hidden), QStringList({"b.txt", "c.txt"}));

  // A write through a symbolic link replaces the target and keeps the link.
  ASSERT_EQ(::symlink(P("c.txt").toUtf8().constData(), P("link.txt").toUtf8().constData()), 0);
  // Writing a new file over the link's own name would turn the link into a regular file and leave
  // c.txt with its old content.
  EXPECT_EQ(Num("file_writealltext@$$$", {S(P("link.txt")), S("new"), S("ascii")}), 1);
  EXPECT_EQ(ReadBytes(P("c.txt")), "new");
  EXPECT_TRUE(QFileInfo(P("link.txt")).isSymLink());
}

TEST_F(IOUtilsTest, FoldersAndListings) {
  // Backslashes work as separators and missing parents are made. Creating a folder that exists, as
  // the next call does, is a success.
  EXPECT_EQ(Num("dir_create@$", {S(P("top\\sub\\deep"))}), 1);
  EXPECT_EQ(Num("dir_create@$", {S(P("top"))}), 1);
  WriteBytes(P("top/b.txt"), "b");
  WriteBytes(P("top/A.TXT"), "a");
  WriteBytes(P("top/c.log"), "c");
  WriteBytes(P("top/sub/d.txt"), "d");
  WriteBytes(P("top/sub/deep/e.txt"), "e");
  const QString top = P("top");
  // Masks ignore case, so A.TXT matches *.txt. The lines are full paths, sorted and joined by CR
  // LF with none at the end.
  EXPECT_EQ(Str("dir_getfiles$@$$n", {S(top), S("*.txt"), N(0)}), top + "/A.TXT\r\n" + top + "/b.txt");
  // The slash at the end of the folder must not be doubled in the results, and a folder's own
  // files come before those of its subfolders.
  EXPECT_EQ(Str("dir_getfiles$@$$n", {S(top + "/"), S("*.txt"), N(1)}),
            top + "/A.TXT\r\n" + top + "/b.txt\r\n" + top + "/sub/d.txt\r\n" + top + "/sub/deep/e.txt");
  EXPECT_EQ(Str("dir_getdirectories$@$$n", {S(top), S("*"), N(1)}), top + "/sub\r\n" + top + "/sub/deep");
  // Entries mix files and folders: the set picks b.txt and sub, and leaves out A.TXT and c.log.
  EXPECT_EQ(Str("dir_getentries$@$$", {S(top), S("[bs]*")}), top + "/b.txt\r\n" + top + "/sub");
  EXPECT_EQ(Str("dir_getfiles$@$", {S(P("top/sub/deep"))}), P("top/sub/deep/e.txt"));
  // An empty mask is an invalid argument, 9, while a set that is not closed, as in the next call,
  // reports 10.
  EXPECT_EQ(Str("dir_getfiles$@$$", {S(top), S("")}), "");
  EXPECT_EQ(Code(), 9);
  EXPECT_EQ(Str("dir_getfiles$@$$", {S(top), S("[ab")}), "");
  EXPECT_EQ(Code(), 10);
  EXPECT_EQ(Str("dir_getentries$@$", {S(P("nothere"))}), "");
  EXPECT_EQ(Code(), 2);

  EXPECT_EQ(Num("dir_isempty@$", {S(P("top/sub/deep"))}), 0);
  // Without the extra 1 a folder that has content is not deleted.
  EXPECT_EQ(Num("dir_delete@$", {S(P("top/sub"))}), 0);
  EXPECT_EQ(Code(), 6);
  // Copying a folder into its own subtree would keep finding the files it has just made.
  EXPECT_EQ(Num("dir_copy@$$", {S(top), S(P("top/sub/inner"))}), 0);  // never into itself
  EXPECT_EQ(Code(), 6);
  EXPECT_EQ(Num("dir_copy@$$", {S(top), S(P("copy"))}), 1);
  EXPECT_EQ(ReadBytes(P("copy/sub/deep/e.txt")), "e");
  // The target exists, so the move is refused; it neither merges the two folders nor replaces one.
  EXPECT_EQ(Num("dir_move@$$", {S(P("copy")), S(top)}), 0);
  EXPECT_EQ(Code(), 6);
  EXPECT_EQ(Num("dir_move@$$", {S(P("copy")), S(P("moved"))}), 1);
  EXPECT_EQ(Num("dir_exists@$", {S(P("moved/sub"))}), 1);
  EXPECT_EQ(Num("dir_delete@$n", {S(P("moved")), N(1)}), 1);
  EXPECT_EQ(Num("dir_exists@$", {S(P("moved"))}), 0);
}

TEST_F(IOUtilsTest, RecursiveWorkDoesNotFollowLinks) {
  QDir().mkpath(P("outside"));
  WriteBytes(P("outside/keep.txt"), "keep");
  QDir().mkpath(P("tree/inner"));
  // The link points out of the tree. If a walk followed it, the listing would show keep.txt and
  // the delete would destroy it.
  ASSERT_EQ(::symlink(P("outside").toUtf8().constData(), P("tree/inner/link").toUtf8().constData()), 0);

  EXPECT_EQ(Str("dir_getfiles$@$$n", {S(P("tree")), S("*"), N(1)}), "");
  // The link is listed as a folder because it leads to one, but nothing beneath it is.
  EXPECT_EQ(Str("dir_getdirectories$@$$n", {S(P("tree")), S("*"), N(1)}),
            P("tree/inner") + "\r\n" + P("tree/inner/link"));
  EXPECT_EQ(Num("dir_copy@$$", {S(P("tree")), S(P("tree2"))}), 1);
  EXPECT_TRUE(QFileInfo(P("tree2/inner/link")).isSymLink());
  // Deleting the tree removes the link itself; what it points to must survive, as must the target
  // of the copied link.
  EXPECT_EQ(Num("dir_delete@$n", {S(P("tree")), N(1)}), 1);
  EXPECT_EQ(Num("dir_delete@$n", {S(P("tree2")), N(1)}), 1);
  EXPECT_EQ(ReadBytes(P("outside/keep.txt")), "keep");
}

TEST_F(IOUtilsTest, TreeWalksEndAtAStopRequest) {
  // A walk may be as large as the file system: the stop key ends it.
  QDir().mkpath(P("tree/inner"));
  WriteBytes(P("tree/inner/f.txt"), "f");
  // No run is active, so the request stays pending and stops each of the three calls that follow.
  RequestStop();
  EXPECT_EQ(Str("dir_getfiles$@$$n", {S(P("tree")), S("*"), N(1)}), "");
  EXPECT_EQ(Code(), 6);
  EXPECT_EQ(Num("dir_copy@$$", {S(P("tree")), S(P("copy"))}), 0);
  // The stop comes before anything is removed, so the file is still there to be read.
  EXPECT_EQ(Num("dir_delete@$n", {S(P("tree")), N(1)}), 0);
  EXPECT_EQ(ReadBytes(P("tree/inner/f.txt")), "f");
  {
    std::atomic<std::uint8_t> halt{0};
    TMachineRun run(halt, 0);  // the request ends with the run it stopped
  }
  // The same call now succeeds, which shows that its empty answer came from the stop and not from
  // the mask.
  EXPECT_EQ(Str("dir_getfiles$@$$n", {S(P("tree")), S("*"), N(1)}), P("tree/inner/f.txt"));
}

TEST_F(IOUtilsTest, LongCallsEndAtAStopRequestLeavingNoPartOfACopy) {
  // 4 MiB, filled with a repeating alphabet so that a missing or misplaced part would show when
  // the copy is compared.
  QByteArray big(4 << 20, Qt::Uninitialized);
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  WriteBytes(P("big.txt"), big);
  WriteBytes(P("old.txt"), "old");
  // Each retry after "*" compares 2000 characters: a stop is asked for
  // after a few hundred retries.
  const QString name = QString(4000, u'a') + u'b';
  // The star has to take 2000 letters before the rest fits. Each shorter try runs through 2000
  // equal letters and fails at the b, about 4 million comparisons in all.
  const QString mask = u'*' + QString(2000, u'a') + u'b';
  std::atomic<std::uint8_t> halt{0};
  {
    TMachineRun run(halt, 0);
    RequestStop();
    EXPECT_EQ(Num("file_copy@$$", {S(P("big.txt")), S(P("copy.txt"))}), 0);
    EXPECT_EQ(Code(), 6);
    // Replacement is allowed here, so old.txt is at risk: it may only change once the whole copy
    // is ready.
    EXPECT_EQ(Num("file_copy@$$n", {S(P("big.txt")), S(P("old.txt")), N(1)}), 0);
    EXPECT_EQ(Code(), 6);
    EXPECT_EQ(Str("file_readalltext$@$", {S(P("big.txt"))}), "");
    EXPECT_EQ(Code(), 6);
    EXPECT_EQ(Hnd("file_readallbytes#@$", {S(P("big.txt"))}), 0u);
    EXPECT_EQ(Code(), 6);
    // A stopped match answers 0 just like a name that does not fit; only the code 6 tells them
    // apart.
    EXPECT_EQ(Num("path_matchespattern@$$", {S(name), S(mask)}), 0);
    EXPECT_EQ(Code(), 6);
    // A long text is encoded in slices: the stop ends the write, and the
    // append, with the old file whole.
    const QString text = QString::fromLatin1(big);
    EXPECT_EQ(Num("file_writealltext@$$", {S(P("old.txt")), S(text)}), 0);
    EXPECT_EQ(Code(), 6);
    EXPECT_EQ(Num("file_appendalltext@$$$", {S(P("old.txt")), S(text), S("unicode")}), 0);
    EXPECT_EQ(Code(), 6);
  }
  // An exact list: neither copy.txt nor a temporary file may be left by the stopped calls.
  EXPECT_EQ(QDir(Root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"big.txt", "old.txt"}));
  EXPECT_EQ(ReadBytes(P("old.txt")), "old");
  // The run has ended and taken the stop request with it, so the calls that were stopped now
  // finish, including the slow match.
  EXPECT_EQ(Num("file_copy@$$", {S(P("big.txt")), S(P("copy.txt"))}), 1);
  EXPECT_EQ(ReadBytes(P("copy.txt")), big);
  EXPECT_EQ(Num("path_matchespattern@$$", {S(name), S(mask)}), 1);
}

TEST_F(IOUtilsTest, NoPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  // The file is written before the folder becomes read-only, and the mode is set back at the end
  // so that the temporary folder can be emptied. The checks in between use EXPECT, which lets the
  // test reach that last step.
  QDir().mkpath(P("locked"));
  WriteBytes(P("locked/f.txt"), "f");
  ::chmod(P("locked").toUtf8().constData(), 0500);
  EXPECT_EQ(Num("file_writealltext@$$", {S(P("locked/new.txt")), S("x")}), 0);
  EXPECT_EQ(Code(), 10);
  // Deleting a file changes its folder, so the folder's mode decides and the file's own mode does
  // not help.
  EXPECT_EQ(Num("file_delete@$", {S(P("locked/f.txt"))}), 0);
  EXPECT_EQ(Code(), 6);
  ::chmod(P("locked").toUtf8().constData(), 0700);
}

TEST_F(IOUtilsTest, TimeStamps) {
  WriteBytes(P("t.txt"), "t");
  // Times are day numbers whose fraction is the part of the day: .5 is noon and .25 is six in the
  // morning. Both are exact in binary, so the values can be compared for equality after the round
  // trip.
  const double when = 45000.5;  // 2023-03-15 12:00 local time
  EXPECT_EQ(Num("file_setlastwritetime@$n", {S(P("t.txt")), N(when)}), 1);
  EXPECT_EQ(Num("file_getlastwritetime@$", {S(P("t.txt"))}), when);
  EXPECT_EQ(Num("dir_setlastaccesstime@$n", {S(Root), N(40000.25)}), 1);
  EXPECT_EQ(Num("dir_getlastaccesstime@$", {S(Root)}), 40000.25);
  // Setting the creation time is reported as a failure, not silently ignored.
  EXPECT_EQ(Num("file_setcreationtime@$n", {S(P("t.txt")), N(when)}), 0);
  EXPECT_EQ(Code(), 10);
  EXPECT_EQ(Num("file_getlastaccesstime@$", {S(P("none.txt"))}), 0);
  EXPECT_EQ(Code(), 1);
  // On an existing file this only renews the write time; the content stays, as the read below
  // shows.
  EXPECT_EQ(Num("file_createempty@$", {S(P("t.txt"))}), 1);
  EXPECT_NE(Num("file_getlastwritetime@$", {S(P("t.txt"))}), when);
  EXPECT_EQ(ReadBytes(P("t.txt")), "t");
  EXPECT_EQ(Num("file_createempty@$", {S(P("e.txt"))}), 1);
  EXPECT_EQ(Num("file_getsize@$", {S(P("e.txt"))}), 0);
}

TEST_F(IOUtilsTest, CurrentFolder) {
  // The current folder belongs to the whole process, so it is saved here and put back at the end
  // for the tests that follow.
  const QString before = QDir::currentPath();
  EXPECT_EQ(Num("dir_setcurrent@$", {S(Root)}), 1);
  // Compared in canonical form because the system reports the real folder, even if the temporary
  // path leads through a link.
  EXPECT_EQ(Str("dir_getcurrent$@"), QDir(Root).canonicalPath());
  // Neither a nor b.txt exists: the two dots are resolved in the text alone.
  EXPECT_EQ(Str("path_getfullpath$@$", {S("a/../b.txt")}), QDir(Root).canonicalPath() + "/b.txt");
  // The slash at the end does not count as a level, so the parent of x/y/ is x, made absolute from
  // the current folder.
  EXPECT_EQ(Str("dir_getparent$@$", {S("x/y/")}), QDir(Root).canonicalPath() + "/x");
  EXPECT_EQ(Num("dir_setcurrent@$", {S(P("missing"))}), 0);
  EXPECT_EQ(Code(), 2);
  QDir::setCurrent(before);
}

TEST_F(IOUtilsTest, PathText) {
  struct Case { const char* key; std::initializer_list<TAsmData> args; const char* want; };
  // An absolute second part replaces the first, and an empty first part adds no slash. The
  // extension starts at the last dot of the file name only, so /x.d/name has none, while .bashrc
  // is all extension. A new extension gets its dot if it lacks one.
  const Case texts[] = {
      {"path_combine$@$$", {S("a\\b"), S("c.txt")}, "a/b/c.txt"},
      {"path_combine$@$$", {S("a/"), S("/abs")}, "/abs"},
      {"path_combine$@$$", {S(""), S("c")}, "c"},
      {"path_combine$@$$$", {S("a"), S("b"), S("c")}, "a/b/c"},
      {"path_getdirectoryname$@$", {S("/x/y/z.txt")}, "/x/y"},
      {"path_getdirectoryname$@$", {S("z.txt")}, ""},
      {"path_getfilename$@$", {S("x\\y.tar.gz")}, "y.tar.gz"},
      {"path_getfilenamenoext$@$", {S("/x/y.tar.gz")}, "y.tar"},
      {"path_getextension$@$", {S("/x/y.tar.gz")}, ".gz"},
      {"path_getextension$@$", {S("/x.d/name")}, ""},
      {"path_getextension$@$", {S(".bashrc")}, ".bashrc"},
      {"path_changeextension$@$$", {S("/d/f.txt"), S(".bak")}, "/d/f.bak"},
      {"path_changeextension$@$$", {S("/d.x/f"), S("bak")}, "/d.x/f.bak"},
      {"path_getpathroot$@$", {S("/usr/bin")}, "/"},
      {"path_getpathroot$@$", {S("rel/x")}, ""},
  };
  for (const Case& c : texts) EXPECT_EQ(Str(c.key, c.args), c.want) << c.key;
  // Results are compared as text so that the same Case type serves. A third argument of 1 makes
  // matching respect case, *.* also accepts a name without a dot, and a leading backslash counts
  // as a root.
  const Case numbers[] = {
      {"path_hasextension@$", {S("a.txt")}, "1"},
      {"path_hasextension@$", {S("")}, "0"},
      {"path_ispathrooted@$", {S("\\share")}, "1"},
      {"path_isrelativepath@$", {S("a/b")}, "1"},
      {"dir_isrelativepath@$", {S("/a")}, "0"},
      {"path_matchespattern@$$", {S("A.TXT"), S("*.txt")}, "1"},
      {"path_matchespattern@$$n", {S("A.TXT"), S("*.txt"), N(1)}, "0"},
      {"path_matchespattern@$$", {S("noext"), S("*.*")}, "1"},
      {"path_matchespattern@$$", {S("report7.doc"), S("rep*[0-9].?oc")}, "1"},
      {"path_matchespattern@$$", {S("b"), S("[!a-c]")}, "0"},
      {"path_hasvalidpathchars@$", {S("/a/b c")}, "1"},
      {"path_hasvalidpathchars@$", {S("/a/*")}, "0"},
      {"path_hasvalidfilenamechars@$", {S("a/b")}, "0"},
  };
  for (const Case& c : numbers) EXPECT_EQ(QString::number(Num(c.key, c.args)), c.want) << c.key;
  // The view is given its length, 3, so the zero character stays inside the path; such a path is
  // refused with 9 instead of being cut at the zero.
  EXPECT_EQ(Str("path_getfilename$@$", {S(QStringView(u"a\0b", 3).toString())}), "");
  EXPECT_EQ(Code(), 9);
}

}  // namespace
