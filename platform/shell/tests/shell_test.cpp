/*
 * These tests drive the input panel, notification icon, process launcher and camera capture
 * through their public calls and observe the effects from outside: recorded callbacks, exit codes
 * and files on disk. The launcher and camera tests each work in a fresh folder. The camera test
 * makes that folder the device root and answers the file dialog through a hook, so no user is
 * needed. Panel visibility is shared through static calls, so its test sets a known state first
 * and hides the panel again at the end.
 */
#include "platform/files/device_root.h"
#include "platform/shell/camera.h"
#include "platform/shell/input_panel.h"
#include "platform/shell/notification_icon.h"
#include "platform/shell/process.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/window.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id keeps test processes running side by side apart, and removing the folder first
// gives an empty start even if an earlier run left files. The path goes through a shell in single
// quotes, so name must not contain one.
std::string TempFolder(const char* name) {
    std::string dir = ::testing::TempDir() + "/shell_" + name + "_" + std::to_string(getpid());
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    return dir;
}

TEST(InputPanel, showing_and_hiding_broadcasts_the_change_to_every_window) {
    struct Page : ui::Window {
        std::vector<std::pair<int, bool>> changes;
        // Visibility is read inside the callback, which proves the panel's state has already
        // changed when windows are told.
        void OnSettingChange(int flag, const std::wstring&) override {
            changes.push_back({flag, shell::InputPanel::IsVisible()});
        }
    } page;
    page.Create(nullptr, ui::Rect{0, 0, 100, 100});
    // Hides the panel whatever state it was in, then discards any change this reported, so the
    // list below starts from hidden.
    shell::InputPanel::Show(false);
    page.changes.clear();
    // Show returns the visibility before the call: false the first time, true the second.
    EXPECT_FALSE(shell::InputPanel::Show(true));
    EXPECT_TRUE(shell::InputPanel::Show(true)); // no change, no broadcast
    shell::InputPanel::ForceDown();
    // The test runs no event loop before this check, so both changes must have been delivered
    // during the calls themselves.
    EXPECT_EQ(page.changes,
              (std::vector<std::pair<int, bool>>{{shell::kSipInfoChanged, true}, {shell::kSipInfoChanged, false}}));
    shell::InputPanel::Show(true);
    shell::InputPanelInfo info = shell::InputPanel::Info();
    EXPECT_EQ(info.panel.Height(), 160);
    EXPECT_EQ(info.visibleDesk.bottom, info.panel.top);
    shell::InputPanel::Show(false);
}

TEST(NotificationIcon, a_tap_reaches_the_callback_with_the_icon_id_until_deleted) {
    shell::NotificationIcon icon;
    std::vector<std::pair<int, int>> taps;
    icon.Add(32800, gdi::Bitmap(16, 16), L"", [&](int id, int message) { taps.push_back({id, message}); });
    EXPECT_TRUE(icon.IsAdded());
    icon.Tap();
    EXPECT_TRUE(icon.Delete());
    EXPECT_FALSE(icon.Delete());
    // A tap after Delete must be dropped, which is why the list below holds one entry and not two.
    icon.Tap();
    EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{32800, shell::kMouseDown}}));
}

TEST(LaunchProcess, passes_arguments_as_they_are_without_a_shell) {
    std::string dir = TempFolder("launch");
    // If a shell saw this name, the blanks, semicolon, substitutions and redirection would split
    // it or create other files. Passed directly, it is one odd file name.
    std::string odd = dir + "/a b; touch injected $(id) `id` > x";
    int pid = 0, code = -1;
    ASSERT_TRUE(shell::LaunchProcess("/usr/bin/touch", {odd}, &pid));
    ASSERT_TRUE(shell::WaitProcess(pid, &code));
    EXPECT_EQ(code, 0);
    struct stat st {};
    EXPECT_EQ(stat(odd.c_str(), &st), 0);
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0); // nothing else made

    ASSERT_TRUE(shell::LaunchProcess("/bin/false", {}, &pid));
    ASSERT_TRUE(shell::WaitProcess(pid, &code));
    // The value 1 shows that WaitProcess stored this exit code, since code still held 0 from the
    // first program.
    EXPECT_EQ(code, 1);
    // A program that cannot be started is reported by the launch itself, not by a later exit code.
    EXPECT_FALSE(shell::LaunchProcess(dir + "/no-such-program", {}, &pid));
}

TEST(CaptureCamera, copies_the_chosen_picture_to_the_requested_name) {
    std::string root = TempFolder("camera");
    ASSERT_TRUE(files::SetDeviceRoot(root));
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/My Documents/Photos'").c_str()), 0);
    std::string picture = root + "/desk.jpg";
    std::ofstream(picture) << "JPEG bytes";

    std::wstring chosenTitle;
    // The hook stands in for the user: it notes the title, supplies the picture's path and returns
    // true for a choice made. Widening byte by byte suits an ASCII path only.
    ui::ScopedFileDialogHook hook([&](const ui::FileDialogCall& call, std::wstring& path) {
        chosenTitle = call.title;
        path = std::wstring(picture.begin(), picture.end());
        return true;
    });
    std::wstring out;
    shell::CaptureRequest request{L"\\My Documents\\Photos", L"IMG_0001.jpg", L"Camera"};
    EXPECT_EQ(shell::CaptureCamera(request, out), shell::CaptureResult::Ok);
    EXPECT_EQ(out, L"\\My Documents\\Photos\\IMG_0001.jpg");
    std::ifstream copied(root + "/My Documents/Photos/IMG_0001.jpg");
    std::string content;
    std::getline(copied, content);
    EXPECT_EQ(content, "JPEG bytes");
    EXPECT_EQ(chosenTitle, L"Camera");
    // Without a name the photo takes the first free one.
    EXPECT_EQ(shell::CaptureCamera({L"\\My Documents\\Photos", L"", L""}, out), shell::CaptureResult::Ok);
    // IMG_0001.jpg exists from the first capture, so the first free number is 2.
    EXPECT_EQ(out, L"\\My Documents\\Photos\\IMG_0002.jpg");

    // This newer hook answers while the first is still in scope, and returning false makes the
    // capture report Cancelled.
    ui::ScopedFileDialogHook cancel([](const ui::FileDialogCall&, std::wstring&) { return false; });
    EXPECT_EQ(shell::CaptureCamera(request, out), shell::CaptureResult::Cancelled);
}

} // namespace
