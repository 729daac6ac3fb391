// The name check, folder containment, whole-file reads and writes, and atomic writes
// that survive a crash between write and rename.
#include "engine/files.hpp"

#include "test_servers.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::Folder;

// A name is one path component: not empty, not "." or "..", and without a slash, backslash or zero
// byte. Dots elsewhere, spaces and letters beyond ASCII are fine, so the check is on whole names
// and not on finding ".." somewhere inside.
TEST(Files, NameCheck) {
    // The entry with a zero byte is built with its length, 3, because a plain literal would stop
    // at "a" and pass.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"userdata", true},
        {"token.txt", true},
        {"fondo_k_123", true},
        {"a..b", true},
        {"...", true},
        {".hidden", true},
        {"Ana Lopez12.png", true},
        {"ñandú", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {"trail/", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(engine::isSafeName(name), ok) << name;
}

TEST(Files, FolderNeverLeavesItsRoot) {
    plktest::TempDir dir;
    const Folder res(dir.path() / "res", false);
    // Here slashes may join components, but each component has to be a good name. That refuses
    // "images//x" and "./x" too, though neither would leave the folder.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"images/munchora/objects/1.png", true},
        {"script/config/worldCities.json", true},
        {"a..b/c", true},
        {"../x", false},
        {"images/../../x", false},
        {"/etc/passwd", false},
        {"images//x", false},
        {"./x", false},
        {"images/", false},
        {"a\\..\\b", false},
        {"", false},
        {std::string("x\0y", 3), false},
    };
    for (const auto& [name, ok] : cases) {
        // An empty path is how pathOf refuses, so a caller has to test for it before opening
        // anything. The files need not exist: none are created here.
        EXPECT_EQ(!res.pathOf(name).empty(), ok) << name;
        if (ok) {
            EXPECT_EQ(res.pathOf(name), dir.path() / "res" / name);
        }
    }
    // A document written outside through a bad name must not appear anywhere.
    const Folder docs(dir.path() / "docs", true);
    EXPECT_FALSE(docs.write("../outside", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside"));
    // Would reach the folder itself by way of its parent.
    EXPECT_FALSE(docs.remove("../docs"));
    EXPECT_FALSE(Folder().write("x", "y")); // no root, no writes into the working folder
}

TEST(Files, ReadWriteRemoveExists) {
    plktest::TempDir dir;
    const Folder docs(dir.path() / "docs", true); // created by the first write
    EXPECT_FALSE(docs.exists("userdata"));
    EXPECT_EQ(docs.read("userdata"), std::nullopt);
    EXPECT_FALSE(docs.remove("userdata")); // was not there

    // Ten bytes with CR LF, a zero byte and 0xff, so text-mode translation or a read that stops at
    // zero would show.
    const std::string binary("\x89PNG\r\n\x1a\n\0\xff", 10);
    ASSERT_TRUE(docs.write("userdata", "{\"email\":\"a@b.c\"}"));
    // The write makes the missing subfolder itself.
    ASSERT_TRUE(docs.write("sub/pic", binary));
    EXPECT_TRUE(docs.exists("userdata"));
    EXPECT_EQ(docs.read("sub/pic"), binary);
    ASSERT_TRUE(docs.write("userdata", "")); // replaced whole, empty is a document too
    // An empty string means an empty document; an absent one reads as nullopt. Callers must keep
    // the two apart.
    EXPECT_EQ(docs.read("userdata"), "");

    EXPECT_FALSE(docs.exists("sub")); // a folder is not a document
    EXPECT_EQ(docs.read("sub"), std::nullopt);

    EXPECT_TRUE(docs.remove("userdata"));
    EXPECT_FALSE(docs.exists("userdata"));
    EXPECT_FALSE(docs.remove("userdata"));

    // The right to write belongs to the Folder object and not to the directory: docs can still
    // write to the same place.
    const Folder readOnly(dir.path() / "docs", false);
    EXPECT_EQ(readOnly.read("sub/pic"), binary);
    EXPECT_FALSE(readOnly.write("sub/pic", "x"));
    EXPECT_FALSE(readOnly.remove("sub/pic"));
    EXPECT_EQ(docs.read("sub/pic"), binary);
}

TEST(Files, WhatIsNotAReadableDocumentReadsAsAbsent) {
    plktest::TempDir dir;
    const Folder docs(dir.path(), true);
    std::filesystem::create_directory(dir.path() / "a_folder");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    // Opening a pipe for reading normally waits for a writer, and there is none, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0); // must not block the reader
    for (const char* name : {"missing", "a_folder", "dangling", "fifo"}) {
        // exists and read must agree, or a caller that asks first would then find nothing to read.
        EXPECT_FALSE(docs.exists(name)) << name;
        EXPECT_EQ(docs.read(name), std::nullopt) << name;
    }
}

TEST(Files, OwnerOnlyWritesAreMode0600) {
    plktest::TempDir dir;
    const Folder docs(dir.path(), true);
    // With no mask the mode asked for is the mode seen: 0666 stays 0666, where a mask of 022 would
    // make it 0644. The mask belongs to the whole process, so it is put back below.
    const mode_t old = ::umask(0);
    // The first flag asks for owner-only. The mode comes out as 0600 whichever value the second
    // has, as the rewrite further down shows.
    ASSERT_TRUE(docs.write("sessionToken", "tok", {true, true}));
    ASSERT_TRUE(docs.write("userdata", "{}"));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(docs.pathOf("sessionToken").c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(docs.pathOf("userdata").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    // Rewriting a shared document owner-only tightens it.
    ASSERT_TRUE(docs.write("userdata", "{}", {true, false}));
    // The mode follows the latest write and is not carried over from the 0666 file it replaces.
    ASSERT_EQ(::stat(docs.pathOf("userdata").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Files, AtomicWriteSurvivesACrashBeforeTheRename) {
    plktest::TempDir dir;
    const Folder docs(dir.path(), true);
    ASSERT_TRUE(docs.write("userdata", "old whole document"));
    // Differs from the old document in both length and content, so a mix of the two could not pass
    // for either.
    const std::string fresh(100000, 'n');

    // The crash is played out in a child process. The hook set there does not reach the parent,
    // which goes on to write normally, and _exit ends the child without running the test program's
    // own clean-up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies with the new bytes on disk but not yet renamed.
        engine::setAtomicWriteBeforeRenameHook([] { ::_exit(42); });
        // Should the hook not be called, the child goes on to exit with 0, which the parent tells
        // apart from 42.
        docs.write("userdata", fresh);
        ::_exit(0);
    }
    int status = 0;
    // The folder is not looked at until the child has ended.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42); // it did die at the crash point

    EXPECT_EQ(docs.read("userdata"), "old whole document");
    // The new content was complete beside it: only the rename was missing.
    std::vector<std::filesystem::path> temps;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        if (e.path().filename() != "userdata") temps.push_back(e.path());
    }
    // The temporary file lies in the same folder as its document. A rename is atomic only within
    // one file system, so it must not be moved to a general temporary folder.
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(engine::readFile(temps[0]), fresh);
    EXPECT_NE(temps[0].filename().string().find("userdata"), std::string::npos);

    // The next run writes over it normally, and its start-up sweep takes the orphan away.
    ASSERT_TRUE(docs.write("userdata", "after restart"));
    EXPECT_EQ(docs.read("userdata"), "after restart");
    EXPECT_TRUE(engine::isTempFileName(temps[0].filename().string()));
    // One and no more: the orphan is found, and the write after the restart left nothing of its
    // own behind.
    EXPECT_EQ(engine::removeStrayTempFiles(docs), 1u);
    EXPECT_FALSE(std::filesystem::exists(temps[0]));
}

TEST(Files, LinksInAWritableFolderReadAsMissing) {
    plktest::TempDir dir;
    const Folder docs(dir.path() / "docs", true);
    ASSERT_TRUE(docs.write("kept", "ours"));
    const auto outside = dir.path() / "outside";
    ASSERT_TRUE(engine::writeFileAtomic(outside, "not ours"));
    std::filesystem::create_symlink(outside, docs.pathOf("linked"));
    // Points inside the folder, and is refused all the same: the rule is about being a link, not
    // about where it leads.
    std::filesystem::create_symlink(docs.pathOf("kept"), docs.pathOf("inner")); // even to a document
    for (const char* name : {"linked", "inner"}) {
        EXPECT_FALSE(docs.exists(name)) << name;
        EXPECT_EQ(docs.read(name), std::nullopt) << name;
    }
    // The resource folder is the build's own: links there are followed.
    const Folder resources(dir.path() / "docs", false);
    // The same directory, opened without the right to write, follows both links. That flag alone
    // makes the difference.
    EXPECT_EQ(resources.read("linked"), "not ours");
    EXPECT_TRUE(resources.exists("inner"));

    // The write replaces the link itself and does not go through it, so the name becomes an
    // ordinary file and the file outside keeps its text.
    ASSERT_TRUE(docs.write("linked", "ours now"));
    EXPECT_FALSE(std::filesystem::is_symlink(docs.pathOf("linked")));
    EXPECT_EQ(docs.read("linked"), "ours now");
    EXPECT_EQ(engine::readFile(outside), "not ours");
}

TEST(Files, ReadsHoldToTheirCap) {
    plktest::TempDir dir;
    const Folder docs(dir.path(), true);
    ASSERT_TRUE(docs.write("doc", std::string(1000, 'x')));
    // The cap is inclusive: 1000 bytes pass at 1000. At 999 the read gives nothing, not the first
    // 999 bytes.
    EXPECT_EQ(docs.read("doc", 1000).value_or("").size(), 1000u);
    EXPECT_EQ(docs.read("doc", 999), std::nullopt);
    // exists takes the same cap, so that it does not promise a document that read would refuse.
    EXPECT_TRUE(docs.exists("doc", 1000));
    EXPECT_FALSE(docs.exists("doc", 999));
    EXPECT_EQ(engine::readFile(docs.pathOf("doc"), {10, false}), std::nullopt);
}

TEST(Files, StartUpSweepRemovesOnlyOurTemporaryFiles) {
    plktest::TempDir dir;
    const Folder docs(dir.path(), true);
    // A temporary name is a dot, a name of at least one character, ".tmp-" and exactly twelve
    // lower-case hex digits. The second entry begins with two dots because the document's own
    // name, ".device_id", begins with one.
    const std::vector<std::pair<std::string, bool>> names = {
        {".userdata.txt.tmp-0123456789ab", true},
        {"..device_id.tmp-a1b2c3d4e5f6", true},
        {".Prize1_8.tmp-ffffffffffff", true},
        {".x.tmp-0123456789ab", true},
        {"userdata.txt", false},
        {".device_id", false},
        {".tmp-0123456789ab", false},               // no name before the mark
        {".userdata.txt.tmp-0123456789a", false},   // eleven digits
        {".userdata.txt.tmp-0123456789AB", false},  // not the digits we write
        {".userdata.txt.tmp-0123456789abc", false}, // thirteen
        {"userdata.txt.tmp-0123456789ab", false},   // not hidden
        {".userdata.txt.tmp-0123456789zz", false},
    };
    for (const auto& [name, ours] : names) {
        EXPECT_EQ(engine::isTempFileName(name), ours) << name;
        // Each name is created as a real file, ours or not, so the sweep has something to spare as
        // well as to remove.
        ASSERT_TRUE(engine::writeFileAtomic(dir.path() / name, "x")) << name;
    }
    std::filesystem::create_directory(dir.path() / ".pics.tmp-0123456789ab"); // a folder is not ours
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / ".link.tmp-0123456789ab");
    // Four of the listed names are ours, and the dangling link makes five. The link is judged by
    // itself and not by its missing target, while the folder is left alone.
    EXPECT_EQ(engine::removeStrayTempFiles(docs), 5u);
    for (const auto& [name, ours] : names)
        EXPECT_EQ(std::filesystem::exists(dir.path() / name), !ours) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / ".pics.tmp-0123456789ab"));
    EXPECT_EQ(engine::removeStrayTempFiles(Folder(dir.path(), false)), 0u); // never in a read-only folder
}

} // namespace
