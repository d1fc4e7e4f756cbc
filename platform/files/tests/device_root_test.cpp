/*
 * Checks the mapping between device paths and host paths, the choice and preparation of the device
 * root, and whole-file replacement. Most tests run on a temporary root from the fixture, build
 * host entries beneath it and compare what the library returns or leaves on disk. The default-root
 * test works on environment variables instead, and one write test lowers a process-wide limit, so
 * both put the earlier state back before they end.
 */
#include "platform/files/device_root.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DeviceRootTest : public files::testing::TempRoot {};

TEST_F(DeviceRootTest, set_device_root_creates_the_folder_and_refuses_one_it_cannot_make) {
    std::string nested = Host("a/b/c");
    // The trailing slash is dropped from the stored root, so later comparisons and joins see one
    // spelling.
    EXPECT_TRUE(files::SetDeviceRoot(nested + "/"));
    EXPECT_EQ(files::DeviceRoot(), nested);
    EXPECT_TRUE(fs::is_directory(nested));

    // A folder under a plain file cannot exist; root's permission-blindness makes this the honest test.
    WriteHost("plain", "x");
    EXPECT_FALSE(files::SetDeviceRoot(Host("plain/root")));
    EXPECT_FALSE(files::SetDeviceRoot(""));
    EXPECT_EQ(files::DeviceRoot(), nested) << "a refused root must not replace the chosen one";
}

TEST_F(DeviceRootTest, a_new_root_has_the_standard_folders_and_keeps_them_in_the_case_found) {
    const std::string fresh = Host("fresh");
    // The lower-case folders exist before the root is chosen, so preparing the root has to find
    // them ignoring case instead of creating "Windows/Startup" next to them.
    fs::create_directories(fresh + "/windows/startup");
    ASSERT_TRUE(files::SetDeviceRoot(fresh));
    for (const char* folder : {"My Documents", "Program Files", "Temp", "windows/Start Menu", "windows/startup"})
        EXPECT_TRUE(fs::is_directory(fresh + "/" + folder)) << folder;
    EXPECT_FALSE(fs::exists(fresh + "/Windows")) << "a second Windows folder beside the one there";
    // The two entries are the "startup" made above and the "Start Menu" that was added; a second
    // "Startup" would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(fresh + "/windows"), fs::directory_iterator()), 2);
}

TEST(DeviceRootDefault, follows_environment_then_xdg_then_home) {
    struct Case {
        const char* root;
        const char* xdg;
        const char* home;
        // Each row sets the variables that rank below the expected one too, so a wrong order of
        // precedence shows. The first row also has a trailing slash that must go, and a null
        // pointer means the variable is unset.
        const char* expected;
    } cases[] = {
        {"/srv/dev/", "/x", "/h", "/srv/dev"},
        {nullptr, "/x/data", "/h", "/x/data/veltra-field/device"},
        {nullptr, "relative", "/h", "/h/.local/share/veltra-field/device"}, // XDG wants absolute paths
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/veltra-field/device"},
    };
    // Copied into a string because the loop overwrites HOME, after which the pointer getenv
    // returned may no longer hold the old value.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        set("VELTRA_DEVICE_ROOT", c.root);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(files::DefaultDeviceRoot(), c.expected);
    }
    unsetenv("VELTRA_DEVICE_ROOT");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(DeviceRootTest, device_paths_map_into_the_root_resolving_case) {
    fs::create_directories(Host("My Documents/Brenlow"));
    WriteHost("My Documents/Brenlow/GPX.gpx", "");
    fs::create_directories(Host("Devices"));
    struct Case {
        const wchar_t* device;
        const char* host; // relative to the root
    } cases[] = {
        {L"\\My Documents\\Brenlow\\gpx.gpx", "My Documents/Brenlow/GPX.gpx"},
        {L"\\MY DOCUMENTS\\brenlow\\new\\File.txt", "My Documents/Brenlow/new/File.txt"},
        {L"gpx.txt", "gpx.txt"},
        {L"/my documents//./Brenlow/", "My Documents/Brenlow"},
        {L"\\", ""},
        {L"COM2:", "Devices/COM2"},
        {L"nvs0:", "Devices/nvs0"},
    };
    for (const auto& c : cases) {
        std::string host;
        ASSERT_TRUE(files::ToHostPath(c.device, host)) << testing::PrintToString(std::wstring(c.device));
        // The empty string in the table stands for the root itself, which is expected without a
        // trailing slash.
        EXPECT_EQ(host, *c.host ? Host(c.host) : Root());
    }
}

TEST_F(DeviceRootTest, paths_leaving_the_root_or_holding_bad_characters_are_refused) {
    const wchar_t* refused[] = {
        L"..\\x",  L"\\My Documents\\..\\..\\etc\\passwd",
        L"a/../b", L"C:\\Windows",
        L"a:b",    L"*.gpx",
        L"x?y",    L"bad\x01name",
        L"COM:",
    };
    for (const wchar_t* device : refused) {
        // A refused path must leave the output alone, which a prefilled value makes visible.
        std::string host = "untouched";
        EXPECT_FALSE(files::ToHostPath(device, host)) << testing::PrintToString(std::wstring(device));
        EXPECT_EQ(host, "untouched");
    }
}

TEST_F(DeviceRootTest, host_paths_map_back_to_device_paths_and_outside_ones_to_nothing) {
    std::string host;
    ASSERT_TRUE(files::ToHostPath(L"\\Program Files\\Veltra Field\\Lang", host));
    EXPECT_EQ(files::ToDevicePath(host), L"\\Program Files\\Veltra Field\\Lang");
    EXPECT_EQ(files::ToDevicePath(Root()), L"\\");
    // Neither "a" nor "b" exists here, so ".." has to be resolved from the text of the path and
    // not by asking the file system.
    EXPECT_EQ(files::ToDevicePath(Root() + "/a/../b"), L"\\b");
    EXPECT_EQ(files::ToDevicePath(Root() + "/../outside"), L"");
    EXPECT_EQ(files::ToDevicePath(Root() + "x/y"), L"") << "a sibling sharing the prefix is outside";
    EXPECT_EQ(files::ToDevicePath("/etc/passwd"), L"");

    // A root reached through a link still recognises the host's resolved paths.
    fs::create_directories(Host("real"));
    fs::create_directory_symlink(Host("real"), Host("link"));
    // The root is now spelled through the link, while the first path below goes through the target
    // folder; both spellings must give paths relative to the same root.
    ASSERT_TRUE(files::SetDeviceRoot(Host("link")));
    EXPECT_EQ(files::ToDevicePath(Host("real/My Documents/a.csv")), L"\\My Documents\\a.csv");
    EXPECT_EQ(files::ToDevicePath(Host("link/b.csv")), L"\\b.csv");
}

TEST_F(DeviceRootTest, atomic_write_replaces_the_file_and_keeps_its_mode) {
    std::string path = Host("settings.txt");
    WriteHost("settings.txt", "old");
    // mkstemp creates its file with mode 0600, so 0640 can survive the replacement only if the old
    // file's mode is carried over to the new one.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(files::WriteFileAtomically(path, "new contents"));
    EXPECT_EQ(ReadHost("settings.txt"), "new contents");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file may be left";
}

TEST_F(DeviceRootTest, atomic_write_that_fails_leaves_the_old_file_whole) {
    WriteHost("job.csv", "old line\r\n");
    fs::create_directories(Host("folder"));

    // A file-size limit makes write() fail part way, like a full card, and holds for root too.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process; when it is ignored, the write past the limit
    // returns an error that the code under test can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again. With 4 bytes allowed, the 1000-byte write cannot complete.
    small.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = files::WriteFileAtomically(Host("job.csv"), std::string(1000, 'x'));
    // The limit covers the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadHost("job.csv"), "old line\r\n");
    EXPECT_FALSE(files::WriteFileAtomically(Host("folder"), "x")) << "a folder is never replaced";
    EXPECT_FALSE(files::WriteFileAtomically(Host("missing/job.csv"), "x"));
    EXPECT_TRUE(fs::is_directory(Host("folder")));
    // The two entries are "job.csv" and "folder".
    EXPECT_EQ(EntryCount(), 2u) << "no temporary file may be left";
}

} // namespace
