// System information: the platform name override, the device id kept across runs, and
// the desktop's absent or no-op phone facilities.
#include "engine/system_info.hpp"

#include "test_servers.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>

namespace {

using engine::Folder;
using engine::SystemInfo;

// The length has to be checked too: an empty string holds no wrong character and would pass the
// second test alone.
bool isLowerHex32(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Each new SystemInfo over the same folder plays a later run of the program, so an id that
// survives from one object to the next can only have come from the file.
TEST(SystemInfo, DeviceIdIsMadeOnceAndKeptPrivately) {
    plktest::TempDir dir;
    const Folder docs(dir.path(), true);
    std::string first;
    {
        SystemInfo info(docs, "1.4.2", 142);
        first = info.deviceId();
        EXPECT_TRUE(isLowerHex32(first)) << first;
        // The second call on the same object must repeat the id, not make another.
        EXPECT_EQ(info.deviceId(), first);
    }
    struct stat st {};
    ASSERT_EQ(::stat(docs.pathOf(SystemInfo::kDeviceIdFile).c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SystemInfo nextRun(docs, "1.4.2", 142);
    EXPECT_EQ(nextRun.deviceId(), first);

    // Another device (another documents folder) gets another id.
    plktest::TempDir other;
    SystemInfo elsewhere(Folder(other.path(), true), "1.4.2", 142);
    EXPECT_NE(elsewhere.deviceId(), first);

    // A damaged id file is replaced, and the replacement is kept.
    ASSERT_TRUE(docs.write(SystemInfo::kDeviceIdFile, "garbage"));
    SystemInfo repaired(docs, "1.4.2", 142);
    // The id has to be asked for before the file is read back, so that the replacement has been
    // made by then.
    const std::string fresh = repaired.deviceId();
    EXPECT_TRUE(isLowerHex32(fresh));
    EXPECT_EQ(docs.read(SystemInfo::kDeviceIdFile), fresh);

    // Without a writable folder the id still holds for the run.
    SystemInfo noDisk(Folder(dir.path() / "missing", false), "1.4.2", 142);
    const std::string once = noDisk.deviceId();
    EXPECT_TRUE(isLowerHex32(once));
    // Nothing could be stored, so the object itself has to remember the id between calls.
    EXPECT_EQ(noDisk.deviceId(), once);
}

TEST(SystemInfo, PlatformNameAndDesktopFacts) {
    plktest::TempDir dir;
    SystemInfo info(Folder(dir.path(), true), "2.0.1", 201);
    EXPECT_EQ(info.platformName(), SDL_GetPlatform());
    const std::vector<std::string> overrides = {"Android", "iOS", "iPhone OS", "Mac OS X", "Windows"};
    for (const auto& name : overrides) {
        info.setPlatformName(name);
        EXPECT_EQ(info.platformName(), name);
        EXPECT_EQ(info.environment(), "simulator"); // still a desktop underneath
    }
    // An empty name removes the override instead of becoming the name.
    info.setPlatformName("");
    EXPECT_EQ(info.platformName(), info.nativePlatformName());

    EXPECT_EQ(info.appVersion(), "2.0.1");
    EXPECT_EQ(info.androidVersionCode(), 201);
    struct utsname u {};
    // The expected architecture and release come from the running system, so the test holds on
    // different machines.
    ASSERT_EQ(::uname(&u), 0);
    EXPECT_EQ(info.architecture(), u.machine);
    EXPECT_EQ(info.platformVersion(), u.release);
    EXPECT_TRUE(info.advertisingId().empty());
    EXPECT_FALSE(info.reportsReachability());

    // The density is unknown until setScreen supplies one, and that is reported as absence, not as
    // zero.
    EXPECT_EQ(info.screenDpi(), std::nullopt);
    info.setScreen(640, 1136, 326.0);
    EXPECT_EQ(info.screenPixelWidth(), 640);
    EXPECT_EQ(info.screenPixelHeight(), 1136);
    EXPECT_EQ(info.screenDpi(), 326.0);

    const double before = info.processorClock();
    // Being volatile, sink forces the compiler to keep every read and write of the loop, so the
    // work really uses processor time and the clock has to advance.
    volatile double sink = 0;
    for (int i = 0; i < 20000000; ++i)
        sink = sink + i * 0.5;
    EXPECT_GT(info.processorClock(), before);
}

} // namespace
