// The installation tools as programs and as the setup hook, on a fresh device root. Broadcasts are
// checked with a Python listener of a few lines (listen.py), a peer that shares no code with ours.
#include "platform/files/tests/temp_root.h"
#include "platform/shell/setup_hook.h"
#include "platform/shell/setup_hook_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Frame times from the listener are compared with this value, so both sides must use the monotonic
// clock, which all processes of the machine share. A change of the wall clock does not disturb it.
double Monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// One output line of the listener, its four numbers in this order.
struct Frame {
    double at;
    long message, wParam, lParam;
};

// listen.py running until it got `frames` frames or `seconds` passed.
class Listener {
public:
    // Blocks until the listener prints its first line. A test must see Ready() before it causes a
    // broadcast, since one sent earlier could be missed.
    Listener(const std::string& root, int frames, double seconds) {
        const std::string command = std::string("/usr/bin/python3 '") + VELTRA_SOURCE_ROOT +
                                    "/install/tests/listen.py' '" + root + "' " + std::to_string(frames) + " " +
                                    std::to_string(seconds);
        pipe_ = popen(command.c_str(), "r");
        char line[128];
        ready_ = pipe_ && fgets(line, sizeof line, pipe_) && std::string(line) == "ready\n";
    }
    bool Ready() const { return ready_; }
    // Reads to the end of the output, so it returns once the listener has ended by its frame count
    // or its time limit. Lines that do not hold four numbers are dropped. A second call finds no
    // pipe and gives an empty list.
    std::vector<Frame> Frames() {
        std::vector<Frame> frames;
        char line[128];
        while (pipe_ && fgets(line, sizeof line, pipe_)) {
            Frame f{};
            std::istringstream in(line);
            if (in >> f.at >> f.message >> f.wParam >> f.lParam)
                frames.push_back(f);
        }
        if (pipe_)
            pclose(pipe_);
        // Cleared so that the destructor does not close the same pipe again.
        pipe_ = nullptr;
        return frames;
    }
    ~Listener() {
        if (pipe_)
            pclose(pipe_);
    }

private:
    FILE* pipe_ = nullptr;
    bool ready_ = false;
};

// Runs a program with the device root in its environment; its exit code, or -1.
int RunProgram(const std::string& program, const std::string& root, const std::vector<std::string>& args = {}) {
    // An assignment in front of the command holds for that one program and leaves the test's own
    // environment alone.
    std::string command = "VELTRA_DEVICE_ROOT='" + root + "' '" + program + "'";
    for (const auto& a : args)
        command += " '" + a + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstallTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        // The hook runs inside the test process and takes its device root from the environment, so
        // the variable must be set here too, before an entry point is called.
        setenv("VELTRA_DEVICE_ROOT", Root().c_str(), 1);
    }
    void PutRefresher(const std::string& content) {
        fs::create_directories(Host("BrenlowToday"));
        WriteHost("BrenlowToday/panelkick.exe", content);
        // The execute bit is part of the test: the copy in the Startup folder must still have it.
        fs::permissions(Host("BrenlowToday/panelkick.exe"), fs::perms::owner_all);
    }
    static void* Hook() {
        // Loaded at the first call and never closed, so that function pointers from Entry stay
        // valid across the tests of this process.
        static void* hook = dlopen(VELTRA_CABHOOK, RTLD_NOW | RTLD_LOCAL);
        return hook;
    }
    template <class F> static F Entry(const char* name) { return reinterpret_cast<F>(dlsym(Hook(), name)); }
};

// Each broadcast follows a 2-s sleep, so the frames are due no earlier than 2 s and 4 s after
// start, less 0.01 s of slack. Callers must take start before they run the program or hook. A
// failed ASSERT_EQ leaves this function but not the calling test.
void ExpectTwoReloads(const std::vector<Frame>& frames, double start) {
    ASSERT_EQ(frames.size(), 2u);
    for (const Frame& f : frames) {
        EXPECT_EQ(f.message, 0x1A);
        EXPECT_EQ(f.wParam, 0xF2);
        EXPECT_EQ(f.lParam, 0);
    }
    // Lower bounds only: a loaded machine may be late, never early.
    EXPECT_GE(frames[0].at, start + 2.0 - 0.01);
    EXPECT_GE(frames[1].at, start + 4.0 - 0.01);
}

TEST_F(InstallTest, panelkick_broadcasts_twice_two_seconds_apart) {
    Listener listener(Root(), 2, 60);
    ASSERT_TRUE(listener.Ready());
    const double start = Monotonic();
    EXPECT_EQ(RunProgram(VELTRA_PANELKICK, Root()), 0);
    ExpectTwoReloads(listener.Frames(), start);
}

TEST_F(InstallTest, install_exit_moves_the_refresher_into_startup_replacing_an_old_one) {
    PutRefresher("#!/bin/sh\necho new\n");
    fs::create_directories(Host("Windows/StartUp"));
    WriteHost("Windows/StartUp/panelkick.exe", "old");
    auto installExit = Entry<InstallExitFunction>("Install_Exit");
    ASSERT_NE(installExit, nullptr);
    Listener listener(Root(), 2, 60);
    ASSERT_TRUE(listener.Ready());
    const double start = Monotonic();
    // Runs in this process and takes at least 4 s because of its two sleeps. The listener's output
    // waits in the pipe meanwhile and is read further down.
    EXPECT_EQ(installExit(nullptr, L"\\", 0, 0, 0, 0, 0), shell::kInstallExitDone);
    EXPECT_EQ(ReadHost("Windows/StartUp/panelkick.exe"), "#!/bin/sh\necho new\n");
    EXPECT_TRUE((fs::status(Host("Windows/StartUp/panelkick.exe")).permissions() & fs::perms::owner_exec) !=
                fs::perms::none);
    EXPECT_FALSE(fs::exists(Host("BrenlowToday/panelkick.exe")));
    ExpectTwoReloads(listener.Frames(), start);
}

TEST_F(InstallTest, where_no_startup_folder_can_be_made_the_refresher_stays_and_both_broadcasts_go) {
    fs::remove_all(Host("Windows/StartUp"));
    // A plain file under the folder's name blocks the move. Install_Exit deletes the refresher
    // after a successful copy and not otherwise, so it must still be in its old place.
    WriteHost("Windows/StartUp", "a file in the folder's place");
    PutRefresher("kick");
    Listener listener(Root(), 2, 60);
    ASSERT_TRUE(listener.Ready());
    const double start = Monotonic();
    EXPECT_EQ(Entry<InstallExitFunction>("Install_Exit")(nullptr, L"\\", 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(ReadHost("BrenlowToday/panelkick.exe"), "kick");
    EXPECT_TRUE(fs::is_regular_file(Host("Windows/StartUp")));
    ExpectTwoReloads(listener.Frames(), start);
}

TEST_F(InstallTest, init_answers_go_on_and_uninstall_exit_broadcasts_once) {
    EXPECT_EQ(Entry<InstallInitFunction>("Install_Init")(nullptr, L"\\"), 0);
    EXPECT_EQ(Entry<UninstallInitFunction>("Uninstall_Init")(nullptr, L"\\"), 0);
    fs::create_directories(Host("Windows/StartUp"));
    WriteHost("Windows/StartUp/panelkick.exe", "stays");
    // Asks for two frames although one is expected: a surplus broadcast would show up, and with
    // one the listener runs until its 3 s are over.
    Listener listener(Root(), 2, 3);
    ASSERT_TRUE(listener.Ready());
    EXPECT_EQ(Entry<UninstallExitFunction>("Uninstall_Exit")(nullptr), 0);
    const auto frames = listener.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].wParam, 0xF2);
    EXPECT_EQ(ReadHost("Windows/StartUp/panelkick.exe"), "stays");
}

TEST_F(InstallTest, desksetup_without_an_installer_ends_at_once) {
    const std::string folder = Host("medium");
    fs::create_directories(folder);
    // Has to be a real copy: desksetup looks for Components beside the path in /proc/self/exe, and
    // a symbolic link would lead back to the build folder.
    fs::copy_file(VELTRA_DESKSETUP, folder + "/desksetup");
    // It returns (no wall-clock bound: a loaded machine may be slow; a wait would hang the test).
    EXPECT_EQ(RunProgram(folder + "/desksetup", Root()), 0);
}

TEST_F(InstallTest, desksetup_waits_for_its_installer) {
    const std::string folder = Host("medium");
    fs::create_directories(folder + "/Components");
    fs::copy_file(VELTRA_DESKSETUP, folder + "/desksetup");
    const std::string release = Host("release");
    WriteHost("medium/Components/setup.exe",
              "#!/bin/sh\nwhile [ ! -e '" + release + "' ]; do sleep 0.05; done\nexit 3\n");
    fs::permissions(folder + "/Components/setup.exe", fs::perms::owner_all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl((folder + "/desksetup").c_str(), "desksetup", nullptr);
        // Reached when execl fails. _exit keeps the forked copy from running the rest of the test
        // program, and 127 fails the checks below.
        _exit(127);
    }
    // Leaves time for a desksetup that does not wait to end; WNOHANG then answers 0 just for a
    // child that is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0); // still waiting
    WriteHost("release", "");
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0); // whatever the installer answered
}

TEST_F(InstallTest, a_refusing_install_init_leaves_the_device_root_untouched) {
    // Lies beside the device root, so it appears in neither listing, and the test removes it
    // itself at the end.
    const std::string package = Host("../" + fs::path(Root()).filename().string() + "-package");
    fs::create_directories(package + "/BrenlowToday");
    std::ofstream(package + "/BrenlowToday/panelkick.exe") << "x";
    fs::create_directories(Host("Program Files/Veltra Field"));
    // Load gets no folder below, so the hook is placed in the program folder, under the library
    // form of the name refusinghook.dll.
    fs::create_symlink(VELTRA_REFUSING_HOOK, Host("Program Files/Veltra Field/librefusinghook.so"));
    // Called on the spot, after the link is made and before the runner is used, so the list holds
    // the test's own preparations.
    const auto before = [&] {
        std::vector<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(Root()))
            names.push_back(e.path().string());
        return names;
    }();
    shell::SetupHookRunner runner;
    ASSERT_TRUE(runner.Load(L"refusinghook.dll"));
    EXPECT_FALSE(runner.Install(package));
    // The 1 is what the refusing hook returns from Install_Init, which shows that the installation
    // stopped there and not for some other reason.
    EXPECT_EQ(runner.LastInitAnswer(), 1);
    std::vector<std::string> after;
    for (auto& e : fs::recursive_directory_iterator(Root()))
        after.push_back(e.path().string());
    EXPECT_EQ(after, before);
    fs::remove_all(package);
}

// The home-screen host as a process on `root`, its reports ("homescreen: started", "homescreen:
// reloads N") in a file. A safety end after `seconds`; the other options follow.
class HostProcess {
public:
    HostProcess(const std::string& root, const std::string& log, int seconds, std::vector<std::string> options = {})
        : log_(log) {
        options.insert(options.begin(), {"--device-root=" + root, "--quit-after=" + std::to_string(seconds)});
        pid_ = fork();
        if (pid_ == 0) {
            // The log takes the child's standard output from here on, and execv keeps it that way;
            // WaitReport reads the same file.
            FILE* out = freopen(log.c_str(), "w", stdout);
            (void)out;
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // These pointers lead into the strings of options, which must stay unchanged until
            // execv has taken them.
            std::vector<char*> argv = {const_cast<char*>("homescreen")};
            for (std::string& o : options)
                argv.push_back(o.data());
            argv.push_back(nullptr);
            execv(VELTRA_HOMESCREEN, argv.data());
            _exit(127);
        }
    }
    ~HostProcess() { Stop(); }
    // Waits until the host's start is complete: listening, its panel loaded and the programs of the
    // Startup folder run. Only then may the folder change without the host running what comes in.
    bool WaitStarted(double seconds) const { return WaitReport("homescreen: started\n", seconds); }
    // Waits until the host reported `count` reloads.
    bool WaitReloads(int count, double seconds) const {
        return WaitReport("homescreen: reloads " + std::to_string(count) + "\n", seconds);
    }
    // Has no time limit of its own and relies on the host's --quit-after. Answers -1 when there is
    // no child left or it did not exit normally.
    int Wait() {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
            // The child is reaped, so Stop must no longer signal this number, which the system may
            // give to another process.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    // Reads the whole log again at each look because the host is still writing to it; a log not
    // there yet counts as no report. The line break in the text searched for keeps "reloads 1"
    // from matching "reloads 12".
    bool WaitReport(const std::string& line, double seconds) const {
        return WaitFor(
            [&] {
                std::ifstream in(log_);
                std::string all((std::istreambuf_iterator<char>(in)), {});
                return all.find(line) != std::string::npos;
            },
            seconds);
    }
    template <class F> static bool WaitFor(F done, double seconds) {
        const double end = Monotonic() + seconds;
        while (Monotonic() < end) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // One last look after the time is up. It catches a report written during the final sleep
        // and makes a limit of 0 s a single check.
        return done();
    }
    std::string log_;
    pid_t pid_ = -1;
};

TEST_F(InstallTest, the_assembled_folder_installs_and_the_running_host_reloads_its_panel) {
    // A fresh device root (its Startup folder is there from the start) with the panel in the program folder.
    fs::create_directories(Host("Program Files/Veltra Field"));
    fs::create_symlink(VELTRA_LAUNCHER_PLUGIN, Host("Program Files/Veltra Field/libhomelauncher.so"));
    {
        // The block ends this host before the second one starts on the same device root.
        HostProcess host(Root(), Host("host1.log"), 120);
        ASSERT_TRUE(host.WaitStarted(60)) << ReadHost("host1.log");
        // desksetup starts Components/setup.exe and waits for it; setup runs the hook, whose
        // Install_Exit sends the two broadcasts expected next.
        EXPECT_EQ(RunProgram(std::string(VELTRA_INSTALLATION_FOLDER) + "/desksetup", Root()), 0);
        EXPECT_TRUE(host.WaitReloads(2, 60)) << ReadHost("host1.log");
        // A third reload within a second would mean extra broadcasts, for instance from the
        // refresher started as soon as it reached the Startup folder.
        EXPECT_FALSE(host.WaitReloads(3, 1)) << ReadHost("host1.log");
    }
    EXPECT_TRUE(fs::is_regular_file(Host("Windows/StartUp/panelkick.exe")));
    EXPECT_TRUE((fs::status(Host("Windows/StartUp/panelkick.exe")).permissions() & fs::perms::owner_exec) !=
                fs::perms::none);
    EXPECT_FALSE(fs::exists(Host("BrenlowToday/panelkick.exe")));
    EXPECT_TRUE(fs::is_regular_file(Host("Program Files/Veltra Field/libhomelauncher.so")));

    // A new start of the host runs the refresher from Startup: two more reloads.
    const std::string shot = std::string(VELTRA_BINARY_ROOT) + "/homescreen_after_install.png";
    // The picture lies in the build tree, outside the device root, so one from an earlier run
    // could satisfy the last check.
    fs::remove(shot);
    HostProcess again(Root(), Host("host2.log"), 120, {"--quit-after-reloads=2", "--screenshot=" + shot});
    EXPECT_EQ(again.Wait(), 0);
    // The host has ended and its log is complete, so no waiting time is needed.
    EXPECT_TRUE(again.WaitReloads(2, 0)) << ReadHost("host2.log");
    EXPECT_TRUE(fs::exists(shot));
}

} // namespace
