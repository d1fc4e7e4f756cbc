// The home-screen host with the built launcher plug-in, as the device's home screen runs it. This
// binary carries the platform (exported) and none of the plug-in's code.
#include "launcher/tests/first_icon_pixels.h"
#include "platform/files/tests/temp_root.h"
#include "platform/registry/registry.h"
#include "platform/shell/home_screen.h"
#include "platform/shell/setting_change.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_target.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class HomeScreenTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        registry::UnloadHives();
    }
    void TearDown() override {
        host_.reset();
        registry::UnloadHives();
        TempRoot::TearDown();
    }
    // The plug-in is installed in the program folder, where the device name "homelauncher.dll" finds it.
    void Install() {
        std::filesystem::create_directories(Host("Program Files/Veltra Field"));
        std::filesystem::create_symlink(VELTRA_LAUNCHER_PLUGIN, Host("Program Files/Veltra Field/libhomelauncher.so"));
    }
    bool Start(bool enabled = true) {
        Install();
        host_ = std::make_unique<shell::HomeScreen>();
        return host_->CreateHost() && host_->LoadItem(L"homelauncher.dll", L"Rudizodiv", enabled);
    }
    std::unique_ptr<shell::HomeScreen> host_;
};

using launcher::testing::FirstIconPixels;

TEST_F(HomeScreenTest, the_host_loads_the_panel_and_queries_it) {
    ASSERT_TRUE(Start());
    ASSERT_NE(host_->ItemWindow(), nullptr);
    EXPECT_EQ(ui::WindowClassName(host_->ItemWindow()), L"vOdizevoruWndClass");
    EXPECT_EQ(host_->ItemWindow()->GetText(), L"Rudizodiv");

    EXPECT_TRUE(host_->QueryRefresh());
    EXPECT_EQ(host_->ItemRecord().height, 100);
    EXPECT_EQ(host_->ItemWindow()->GetWindowRect().Height(), 100);
    EXPECT_FALSE(host_->QueryRefresh());
    ui::ProcessEvents();
    host_->GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/home_screen_empty.png");
}

TEST_F(HomeScreenTest, a_disabled_item_makes_no_window) {
    EXPECT_FALSE(Start(false));
    EXPECT_EQ(host_->ItemWindow(), nullptr);
}

TEST_F(HomeScreenTest, icons_appear_after_the_delay_and_ok_in_the_options_reloads_the_panel) {
    // A settings file with one item whose file is missing: the built-in icon.
    {
        ASSERT_TRUE(Start());
        // Add an item through the options dialog as a user does, and OK it.
        ui::ScopedModalHook hook([](ui::Dialog& d) {
            if (d.GetText() == L"File") { // the item editor
                d.Item(1101)->SetText(L"Missing");
                d.Item(1103)->SetText(L"\\Program Files\\missing.exe");
                d.PressButton(ui::IdOk);
            } else if (d.GetText() == L"Options") {
                d.PressButton(1002); // Add
                d.PressButton(ui::IdOk);
            }
        });
        EXPECT_EQ(host_->RunItemSettings(), ui::IdOk);
        EXPECT_TRUE(std::filesystem::is_regular_file(Host("Windows/Rudizodiv.dat")));
        EXPECT_EQ(host_->ReloadCount(), 0); // the broadcast is posted
        ui::ProcessEvents();
        EXPECT_EQ(host_->ReloadCount(), 1);
        ASSERT_NE(host_->ItemWindow(), nullptr);
    }
    // The reloaded panel was queried from the event loop; its icons follow ShowIconSec later.
    EXPECT_FALSE(host_->QueryRefresh());
    const auto before = FirstIconPixels(host_->Grab());
    // ShowIconSec 2: one second. A loaded machine may fire the timer late, so look for up to 20 s.
    gdi::Bitmap after = host_->Grab();
    for (int waited = 0; waited < 20000 && FirstIconPixels(after) == before; waited += 100) {
        ui::ProcessEvents(100);
        after = host_->Grab();
    }
    EXPECT_NE(FirstIconPixels(after), before);
    after.SavePng(std::string(VELTRA_BINARY_ROOT) + "/home_screen_panel.png");

    // The broadcast from anywhere reloads the panel again, from the event loop.
    shell::BroadcastSettingChange(shell::kHomeScreenReload);
    EXPECT_EQ(host_->ReloadCount(), 1);
    ui::ProcessEvents();
    EXPECT_EQ(host_->ReloadCount(), 2);
    EXPECT_NE(host_->ItemWindow(), nullptr);
}

} // namespace
