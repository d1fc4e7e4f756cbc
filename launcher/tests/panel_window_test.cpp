/*
 * Tests the launcher's icon lookup, its icon chooser and the real panel window inside a host
 * screen. One fixture lays out a device root whose files carry solid colours, so a single pixel
 * tells which source an icon came from. A second builds on it with a host, a model of four items
 * and a panel created on demand. Input is simulated, while hooks stand in for the user in modal
 * dialogs and for the shell when something is opened. The layout test also saves its pictures to
 * the build folder.
 */
#include "launcher/item_dialogs.h"
#include "launcher/item_icons.h"
#include "launcher/panel_window.h"

#include "platform/files/tests/temp_root.h"
#include "platform/registry/registry.h"
#include "platform/shell/file_icons.h"
#include "platform/shell/home_screen.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_target.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace launcher;

namespace {

// Solid colours keep their exact value at the centre when an icon is scaled, so they can be
// compared for equality.
constexpr gdi::ColorRef kRed = gdi::Rgb(200, 0, 0);
constexpr gdi::ColorRef kBlue = gdi::Rgb(0, 0, 200);
constexpr gdi::ColorRef kGreen = gdi::Rgb(0, 160, 0);

std::string Shot(const std::string& name) {
    return std::string(VELTRA_BINARY_ROOT) + "/" + name + ".png";
}

// A device root with a program whose module has icons 101 (red) and 105 (blue), a green bitmap and
// a folder.
class LauncherIconsTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        // Hives loaded by an earlier test must not carry over to this test's new root.
        registry::UnloadHives();
        std::filesystem::create_directories(Host("Program Files/Tools"));
        std::filesystem::create_directories(Host("My Documents/Jobs"));
        gdi::Bitmap(32, 32, kRed).SavePng(Host("Program Files/Tools/red.png"));
        gdi::Bitmap(32, 32, kBlue).SavePng(Host("Program Files/Tools/blue.png"));
        gdi::Bitmap(20, 20, kGreen).SavePng(Host("My Documents/green.png"));
        WriteHost("Program Files/Tools/tool.exe", "#!/bin/sh\n");
        std::filesystem::permissions(Host("Program Files/Tools/tool.exe"), std::filesystem::perms::owner_all);
        // Icon 105 is listed before 101 on purpose: an item with icon number 0 must get red, the
        // lowest number, and not the first line.
        WriteHost("Program Files/Tools/tool.vrc", "ICON 105 \"blue.png\"\nICON 101 \"red.png\"\n");
    }
    void TearDown() override {
        // Done while the root still exists, since the base class's TearDown comes after it.
        registry::UnloadHives();
        TempRoot::TearDown();
    }
};

// An item's own icon path comes before its file, and a number of 0 takes the first icon. A missing
// file gets the built-in icon and a folder the folder icon.
TEST_F(LauncherIconsTest, find_item_icon_follows_its_chain) {
    const gdi::Bitmap builtIn16 = BuiltInIcon(16);
    struct Case {
        const char* label;
        LauncherItem item;
        gdi::ColorRef centre; // of a 16-pixel icon
    } cases[] = {
        {"own file, first icon", {L"t", L"\\Program Files\\Tools\\tool.exe", L"", L"", 0, 0}, kRed},
        {"own file, icon 105", {L"t", L"\\Program Files\\Tools\\tool.exe", L"", L"", 105, 0}, kBlue},
        {"icon path with a resource", {L"t", L"\\x.txt", L"", L"\\Program Files\\Tools\\tool.exe", 105, 0}, kBlue},
        {"icon path as a bitmap", {L"t", L"\\x.txt", L"", L"\\My Documents\\green.png", 0, 0}, kGreen},
        {"missing file", {L"t", L"\\Program Files\\none.exe", L"", L"", 0, 0}, builtIn16.GetPixel(8, 8)},
        {"folder", {L"t", L"\\My Documents\\Jobs", L"", L"", 0, 0},
         shell::FileKindIcon(shell::FileKind::Folder, 16).GetPixel(8, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The sources are 32 and 20 pixels wide, so 24 matches neither and shows that the result
        // is scaled to the size asked for.
        for (int size : {16, 32, 24}) {
            const gdi::Bitmap icon = FindItemIcon(c.item, size);
            ASSERT_EQ(icon.Width(), size);
            ASSERT_EQ(icon.Height(), size);
        }
        EXPECT_EQ(FindItemIcon(c.item, 16).GetPixel(8, 8), c.centre);
    }
}

TEST_F(LauncherIconsTest, icon_chooser_walks_the_modules_icon_numbers) {
    // Starts at 101, the lower of the module's two icons, so the hook can step both up and down.
    IconChooser chooser(L"\\Program Files\\Tools\\tool.exe", 101, L"");
    ui::MessageBoxRecorder boxes;
    // DoModal does not return until the dialog closes, so the steps run from this hook, which ends
    // with OK. It may be called for other dialogs too, hence the comparison with the chooser.
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        if (&d != &chooser)
            return;
        chooser.Next();
        EXPECT_EQ(chooser.Number(), 105);
        chooser.Next(); // nothing above 105 within 1,000 numbers
        EXPECT_EQ(chooser.Number(), 105);
        chooser.Previous();
        EXPECT_EQ(chooser.Number(), 101);
        // Nothing lies below 101, so the number falls to 0, whereas a search upwards without a
        // result leaves it where it was.
        chooser.Previous();
        EXPECT_EQ(chooser.Number(), 0);
        EXPECT_TRUE(boxes.Calls().empty());
        // Up to here a search without a result was silent. From 65000 the same Next has to show
        // exactly one message.
        d.Item(IdcIconNumber)->SetText(L"65000");
        d.PressButton(IdcIconCheck);
        chooser.Next();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.LastText(), L"No more handle to search!!");
        // Typed but not checked: OK alone must take the number over from the field, as the last
        // expectations show.
        d.Item(IdcIconNumber)->SetText(L"101");
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(chooser.DoModal(), ui::IdOk);
    EXPECT_EQ(chooser.Number(), 101);
    EXPECT_EQ(chooser.IconPath(), L"\\Program Files\\Tools\\tool.exe");
}

class PanelWindowTest : public LauncherIconsTest {
protected:
    void SetUp() override {
        LauncherIconsTest::SetUp();
        host_.CreateHost();
        for (int g = 0; g < kGroupCount; ++g)
            model_.groups[g].groupCheck = g < 4;
        // Item 0 takes its program's first icon, item 1 icon 105, item 2 is a folder and item 3
        // has a bitmap as its icon path.
        LauncherGroup& g = model_.groups[0];
        g.iconSize = 32;
        g.hMargin = 4;
        g.vMargin = 4;
        g.items = {{L"Tool one", L"\\Program Files\\Tools\\tool.exe", L"-a \"b c\"", L"", 0, 0},
                   {L"Blue tool", L"\\Program Files\\Tools\\tool.exe", L"", L"", 105, 1},
                   {L"Jobs", L"\\My Documents\\Jobs", L"", L"", 0, 2},
                   {L"Picture", L"\\x.txt", L"", L"\\My Documents\\green.png", 0, 3}};
    }
    // Creates the panel as the host would: the first refresh query returns 1 and fills record_
    // with the height the panel wants, and only then can the window be given its size. Set up
    // model_ before calling this.
    PanelWindow& Make() {
        panel_ = std::make_unique<PanelWindow>(model_, nullptr);
        EXPECT_TRUE(panel_->CreatePanel(&host_));
        EXPECT_EQ(ui::SendUserMessage(panel_.get(), shell::kItemQueryRefresh, 0, reinterpret_cast<std::intptr_t>(&record_)), 1);
        panel_->Move(ui::Rect{0, 0, 480, record_.height});
        return *panel_;
    }
    // The centre of item i's cell in the first row.
    ui::Point CellCentre(int i) const {
        const auto cells = panel_->Panel().PageCells();
        const auto& r = cells.at(i).rect;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Members are destroyed in reverse order, so the panel goes before the record, the model and
    // the host it was created in.
    shell::HomeScreen host_;
    LauncherModel model_;
    HomeScreenItem record_{};
    std::unique_ptr<PanelWindow> panel_;
};

// The height is raised from 30 to 62, the need of group 0: two 1-pixel margins, the 20-pixel tab
// band, a 32-pixel icon and twice the vMargin of 4.
TEST_F(PanelWindowTest, query_refresh_answers_once_and_the_icons_follow_the_delay) {
    model_.settings.showIconSec = 1;
    model_.settings.systemHeight = 30;
    PanelWindow& panel = Make();
    EXPECT_EQ(record_.height, 1 + 20 + 32 + 8 + 1); // raised to what group 0 needs
    // Nothing has changed since the query in Make, so the second answer is 0.
    EXPECT_EQ(ui::SendUserMessage(&panel, shell::kItemQueryRefresh, 0, reinterpret_cast<std::intptr_t>(&record_)), 0);
    EXPECT_EQ(ui::SendUserMessage(&panel, shell::kItemClearCache), 0);
    EXPECT_FALSE(panel.IconsBuilt());
    // The icons are built from the event loop, so they can only appear once it runs.
    ui::ProcessEvents(700);
    EXPECT_TRUE(panel.IconsBuilt());
    const gdi::Bitmap grab = panel.Grab();
    const ui::Point c0 = CellCentre(0), c1 = CellCentre(1);
    EXPECT_EQ(grab.GetPixel(c0.x, c0.y), kRed);
    EXPECT_EQ(grab.GetPixel(c1.x, c1.y), kBlue);
}

TEST_F(PanelWindowTest, taps_start_items_and_holding_shows_the_name) {
    std::vector<shell::ShellOpen> opened;
    // Returning true reports the opening as done, so no program is really started.
    shell::ScopedShellExecuteHook hook([&](const shell::ShellOpen& o) {
        opened.push_back(o);
        return true;
    });
    PanelWindow& panel = Make();
    ui::SimulateTap(panel, CellCentre(0));
    ui::SimulateTap(panel, CellCentre(2));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].kind, shell::ShellOpen::Kind::Program);
    EXPECT_EQ(opened[0].hostPath, Host("Program Files/Tools/tool.exe"));
    // The quotes in the item's arguments hold "b c" together as one argument and are not passed
    // on.
    EXPECT_EQ(opened[0].arguments, (std::vector<std::string>{"-a", "b c"}));
    EXPECT_EQ(opened[1].kind, shell::ShellOpen::Kind::Folder);
    EXPECT_EQ(opened[1].hostPath, Host("My Documents/Jobs"));

    // The pen stays down while events run, long enough for the name to show. The release then
    // clears it and must not count as a tap.
    ui::SimulateStylusDown(panel, CellCentre(1));
    ui::ProcessEvents(700);
    EXPECT_EQ(panel.TipText(), L"Blue tool");
    ui::SimulateStylusUp(panel, CellCentre(1));
    EXPECT_EQ(panel.TipText(), L"");
    EXPECT_EQ(opened.size(), 2u); // the hold was the gesture: nothing started
}

TEST_F(PanelWindowTest, layouts_look_as_they_should) {
    struct Case {
        const char* shot;
        bool names, below, bottom;
    } cases[] = {
        {"launcher_names_beside", true, false, false},
        {"launcher_names_below", true, true, false},
        {"launcher_tabs_at_bottom", true, true, true},
        {"launcher_icons_only", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // Refers to the group in model_, so these values are in place before Make creates the
        // panel for this case.
        LauncherGroup& g = model_.groups[0];
        g.iconNameEnable = c.names;
        g.iconNameBottom = c.below;
        g.iconNameHeight = 16;
        g.iconNameWidth = 64;
        model_.settings.menuAtBottom = c.bottom;
        model_.settings.menuBarMargin = c.bottom ? 5 : 0;
        model_.settings.systemHeight = 100;
        PanelWindow& panel = Make();
        // Builds the icons directly, so the picture does not depend on the delay.
        panel.BuildIconLists();
        const gdi::Bitmap grab = panel.Grab();
        grab.SavePng(Shot(c.shot));
        // The settings icon sits in the tab band: top band at the top, H - 26 .. H - 6 at the bottom.
        const int bandTop = c.bottom ? record_.height - 26 : 0;
        // Compares a pixel of the settings icon with one at the opposite edge. At a height of 100
        // these are rows 9 and 92 with the band at the top, and rows 83 and 2 with it at the
        // bottom.
        EXPECT_NE(grab.GetPixel(8, bandTop + 9), grab.GetPixel(8, c.bottom ? 2 : record_.height - 8));
        // A name beside the icon leaves ink right of the icon; one below leaves ink under it.
        const auto cell = panel.Panel().PageCells().at(0).rect;
        // Counts pure black pixels in the first cell outside the icon's area: some must be there
        // with names on, and none with names off.
        int ink = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) {
                // With the name below, the area reaches 16 pixels further right, half the
                // difference between the 64-pixel name and the 32-pixel icon, to leave room for a
                // centred icon.
                const bool iconArea = y < cell.top + g.vMargin + g.iconSize &&
                                      x < cell.left + g.hMargin + g.iconSize + (c.below ? 16 : 0);
                if (!iconArea && grab.GetPixel(x, y) == gdi::Rgb(0, 0, 0))
                    ++ink;
            }
        EXPECT_EQ(ink > 0, c.names);
    }
}

// A started kilobyte counts as a whole one, so 1025 bytes give 2 KB, while 0 stays 0.
TEST(SizeText, kilobytes_round_up) {
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {0, L"0 KB"}, {1, L"1 KB"}, {1024, L"1 KB"}, {1025, L"2 KB"}, {5u * 1024 * 1024, L"5120 KB"}};
    for (auto [bytes, text] : cases)
        EXPECT_EQ(SizeText(bytes), text) << bytes;
    // The root already ends in a backslash, so no second one may be added.
    EXPECT_EQ(JoinPath(L"\\", L"a.txt"), L"\\a.txt");
    EXPECT_EQ(JoinPath(L"\\My Documents", L"a.txt"), L"\\My Documents\\a.txt");
}

} // namespace
