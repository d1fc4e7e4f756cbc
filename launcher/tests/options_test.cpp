/*
 * Drives the options dialog, the item editor, the group settings sheet and the folder import as a
 * user would, and checks the rows, files and model they leave behind. DoModal blocks, so each
 * modal test installs a hook first and does its pressing and typing inside it. The fixture writes
 * a small model to the settings file beforehand, because the options dialog starts from that file.
 * Message boxes are answered by a recorder that must be alive before the box comes up. The last
 * test runs the modeless dialog against a real panel and pumps the events itself.
 */
#include "launcher/item_dialogs.h"
#include "launcher/item_icons.h"
#include "launcher/options_dialog.h"
#include "launcher/panel_window.h"
#include "launcher/settings_sheets.h"

#include "platform/registry/tests/registry_fixture.h"
#include "platform/shell/home_screen.h"
#include "platform/shell/input_panel.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_target.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace launcher;

namespace {

// Reduces rows to their names, so a failed comparison shows the order at a glance.
std::vector<std::wstring> Names(const std::vector<LauncherItem>& items) {
    std::vector<std::wstring> names;
    for (const LauncherItem& i : items)
        names.push_back(i.name);
    return names;
}

// Item(L"A") gives name A and file \A.exe. Index is 0 for every item, so the order in the tests
// comes from the position in the vector alone.
LauncherItem Item(const wchar_t* name) {
    return {name, std::wstring(L"\\") + name + L".exe", L"", L"", 0, 0};
}

// Starts each test with A, B, C in group 0 and X in group 1. `model_` is handed to the dialogs by
// reference, so a test can look at it after they close.
class OptionsTest : public registry::testing::FreshRegistry {
protected:
    void SetUp() override {
        FreshRegistry::SetUp();
        model_.groups[0].items = {Item(L"A"), Item(L"B"), Item(L"C")};
        model_.groups[1].items = {Item(L"X")};
        ASSERT_TRUE(WriteSettingsFile(model_)); // the dialog loads the settings when it opens
    }
    // Runs the options dialog modally with `body` acting in it; its result.
    int Run(const std::function<void(OptionsDialog&)>& body) {
        OptionsDialog dialog(model_, nullptr);
        // The hook is called for other modal dialogs too, such as a sheet opened from this one.
        // Comparing addresses keeps `body` from running a second time inside them.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (&d == &dialog)
                body(dialog);
        });
        return dialog.DoModal();
    }
    LauncherModel model_;
};

TEST_F(OptionsTest, cut_and_paste_move_rows_between_groups_only) {
    Run([](OptionsDialog& d) {
        // Rows 0 and 2 are A and C, a selection with a gap, so the paste must also keep their
        // order.
        d.SelectRows({0, 2});
        d.Cut();
        d.Paste(); // into its own group: nothing
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
        d.ShowGroup(1);
        d.Paste();
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"X", L"A", L"C"}));
        // A cut can be pasted once: the paste that moved A and C empties the clipboard. Until then
        // the rows stayed in group 0, which is why the first paste left A, B, C unchanged.
        EXPECT_TRUE(d.ClipboardEmpty());
        d.ShowGroup(0);
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"B"}));
        // A copy pasted into its own group appends duplicates.
        d.SelectRows({0});
        d.Copy();
        d.Paste();
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"B", L"B"}));
        d.PressButton(ui::IdOk);
    });
    // Reads into a fresh model, which shows that OK reached the file and not just the rows on
    // screen. Both rows named B survive, so names need not be unique there.
    LauncherModel saved;
    ASSERT_EQ(ReadSettingsFile(saved), FileRead::Accepted);
    EXPECT_EQ(Names(saved.groups[0].items), (std::vector<std::wstring>{L"B", L"B"}));
    EXPECT_EQ(Names(saved.groups[1].items), (std::vector<std::wstring>{L"X", L"A", L"C"}));
}

TEST_F(OptionsTest, a_cut_holds_at_most_100_rows) {
    model_.groups[0].items.clear();
    for (int i = 0; i < 150; ++i)
        model_.groups[0].items.push_back(Item(std::to_wstring(i).c_str()));
    // The dialog loads from the file, so the new list must replace the one SetUp wrote; changing
    // `model_` alone would still show A, B, C.
    ASSERT_TRUE(WriteSettingsFile(model_));
    Run([](OptionsDialog& d) {
        d.SelectAll();
        d.Cut();
        d.ShowGroup(1);
        d.Paste();
        // All 150 rows are selected but only the first 100, named 0 to 99, are taken. Group 1 then
        // has X plus 100, and group 0 keeps 50 rows beginning with 100.
        EXPECT_EQ(d.Rows().size(), 1u + 100u);
        d.ShowGroup(0);
        EXPECT_EQ(d.Rows().size(), 50u);
        EXPECT_EQ(d.Rows().front().name, L"100");
    });
}

TEST_F(OptionsTest, up_and_down_stop_at_the_ends_and_delete_asks_first) {
    // Answers every box with No and keeps a record of it. It is created before the dialog runs, so
    // the delete question can't wait for a user.
    ui::MessageBoxRecorder boxes(ui::IdNo);
    Run([&](OptionsDialog& d) {
        d.SelectRows({0});
        d.MoveUp();
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
        d.MoveDown();
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"B", L"A", L"C"}));
        // The selection follows the moved row: A went from 0 to 1 and is still the selected one,
        // so pressing down again would move the same item.
        EXPECT_EQ(d.SelectedRows(), std::vector<int>{1});
        d.SelectRows({2});
        d.MoveDown();
        EXPECT_EQ(Names(d.Rows()), (std::vector<std::wstring>{L"B", L"A", L"C"}));
        d.DeleteItems(); // answered No
        EXPECT_EQ(d.Rows().size(), 3u);
        // Exactly one box in the whole run also shows that the moves stopped at either end raised
        // none.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, L"Delete selected item(s)?");
        EXPECT_EQ(boxes.Calls()[0].caption, L"Delete");
        EXPECT_EQ(boxes.Calls()[0].flags, ui::MbYesNo | ui::MbIconQuestion);
    });
}

TEST_F(OptionsTest, select_multiple_adds_each_tapped_row) {
    Run([](OptionsDialog& d) {
        auto* list = d.ItemAs<ui::ListView>(IdcItemList);
        ASSERT_NE(list, nullptr);
        // Takes the tap point from the list's own item rectangle, so the test does not depend on
        // row height or on where the list begins.
        auto centre = [list](int row) {
            const ui::Rect r = list->GetItemRect(row);
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        ui::SimulateTap(*list, centre(0));
        ui::SimulateTap(*list, centre(2));
        EXPECT_EQ(d.SelectedRows(), std::vector<int>{2});
        // Switching the mode on keeps the present selection: row 2 is still selected, and the tap
        // on row 0 adds to it.
        d.SetSelectMultiple(true);
        ui::SimulateTap(*list, centre(0));
        EXPECT_EQ(d.SelectedRows(), (std::vector<int>{0, 2}));
        ui::SimulateTap(*list, centre(2)); // a second tap takes it out
        EXPECT_EQ(d.SelectedRows(), std::vector<int>{0});
    });
}

TEST_F(OptionsTest, the_item_editor_needs_a_name_and_a_path) {
    ItemEditor editor(LauncherItem{});
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        // Its text fields bring the input panel up while they have the focus.
        shell::InputPanel::Show(false);
        // Starts with the input panel hidden, so seeing it later can only come from the focus
        // reaching a text field. Pending events are run after each focus change and before each
        // check.
        d.SetForeground();
        d.GotoControl(IdcItemPath);
        ui::ProcessEvents();
        EXPECT_TRUE(shell::InputPanel::IsVisible());
        d.GotoControl(IdcItemChangeIcon);
        ui::ProcessEvents();
        EXPECT_FALSE(shell::InputPanel::IsVisible());
        d.Item(IdcItemPath)->SetText(L"\\My Documents\\");
        // The path is filled but the name is still empty, so OK must leave the dialog open. The
        // second OK, with both filled, ends it.
        d.PressButton(ui::IdOk);
        EXPECT_FALSE(d.IsEnded());
        d.Item(IdcItemName)->SetText(L"Docs");
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(editor.DoModal(), ui::IdOk);
    EXPECT_EQ(editor.Item().name, L"Docs");
    EXPECT_EQ(editor.Item().fileName, L"\\My Documents"); // one trailing backslash goes

    // A path that is just the root keeps its backslash; removing the trailing one, as above, would
    // leave it empty.
    ItemEditor root(LauncherItem{L"Root", L"\\", L"", L"", 0, 0});
    ui::ScopedModalHook okHook([](ui::Dialog& d) { d.PressButton(ui::IdOk); });
    EXPECT_EQ(root.DoModal(), ui::IdOk);
    EXPECT_EQ(root.Item().fileName, L"\\");
}

TEST_F(OptionsTest, importing_450_files_asks_before_the_200th_and_the_400th) {
    for (int i = 0; i < 450; ++i) {
        // Files 0 to 299 go into the folder itself and 300 to 449 into its subfolder, so a count
        // of 450 shows that the import descends.
        const std::string folder = i < 300 ? "Windows/Start Menu" : "Windows/Start Menu/Programs";
        std::filesystem::create_directories(Host(folder));
        WriteHost(folder + "/prog" + std::to_string(i) + ".lnk", "x");
    }
    // This file must not be imported: it would make the count below 451.
    WriteHost("Windows/Start Menu/.hidden", "x");
    {
        // Two questions for 450 files, as the next would be due at 600. The inner scope ends this
        // recorder before the one answering No takes over.
        ui::MessageBoxRecorder yes(ui::IdYes);
        std::vector<LauncherItem> rows;
        EXPECT_TRUE(ImportFolder(L"\\Windows\\Start Menu", rows));
        EXPECT_EQ(rows.size(), 450u);
        EXPECT_EQ(yes.Calls().size(), 2u);
        EXPECT_EQ(yes.LastText(), L"Added files reach more than 200, Do you want to continue?");
        EXPECT_EQ(yes.Calls()[0].caption, L"Too many files imported");
        // Number 301 lies in the subfolder. Its row name loses the .lnk ending, while the file
        // name keeps it and holds the full device path.
        const auto it =
            std::find_if(rows.begin(), rows.end(), [](const LauncherItem& r) { return r.name == L"prog301"; });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->fileName, L"\\Windows\\Start Menu\\Programs\\prog301.lnk");
    }
    ui::MessageBoxRecorder no(ui::IdNo);
    std::vector<LauncherItem> rows;
    EXPECT_FALSE(ImportFolder(L"\\Windows\\Start Menu", rows));
    // The question comes while 199 rows are held, before the 200th is added. No makes the import
    // return false, but the rows gathered so far stay in the vector.
    EXPECT_EQ(rows.size(), 199u);
    EXPECT_EQ(no.Calls().size(), 1u);
}

TEST_F(OptionsTest, icon_size_is_held_in_its_range_when_the_page_is_left) {
    // The last two pairs are values that must pass unchanged; 8 is the lowest size still accepted
    // as typed.
    const std::pair<const wchar_t*, int> cases[] = {{L"100", 72}, {L"5", 16}, {L"40", 40}, {L"8", 8}};
    for (auto [typed, stored] : cases) {
        SCOPED_TRACE(stored);
        GroupSettingsSheet sheet(model_, 0);
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (&d != &sheet)
                return;
            // A page's controls exist once it has been shown, so it is made active before its size
            // field is filled.
            sheet.SetActivePage(0);
            sheet.Page(0).Item(1508)->SetText(typed);
            sheet.PressButton(ui::IdCancel); // every way out applies the pages
        });
        sheet.DoModal();
        EXPECT_EQ(model_.groups[0].iconSize, stored);
    }
}

TEST_F(OptionsTest, the_item_editor_shows_the_icon_over_its_own_background) {
    // A 32 x 32 icon picture: a black square in the middle of its transparent magenta.
    gdi::Bitmap icon(32, 32, kMagenta);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            icon.SetPixel(x, y, gdi::Rgb(0, 0, 0));
    ASSERT_TRUE(icon.SavePng(Host("My Documents/icon.png")));
    ItemEditor editor(LauncherItem{L"Icon", L"\\My Documents", L"", L"\\My Documents\\icon.png", 0, 0});
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        d.SetForeground();
        ui::ProcessEvents();
        const gdi::Bitmap shown = d.Grab();
        const auto r = d.Item(IdcItemIcon)->GetWindowRect();
        // Makes sure the control is wide enough for the 32-pixel picture before its pixels are
        // judged.
        ASSERT_GE(r.right - r.left, 32);
        // The picture's pixels where the icon is transparent are those beside the picture.
        const gdi::ColorRef background = shown.GetPixel(r.left - 1, r.top);
        // Magenta must appear nowhere. Both flags are needed as well: a control left blank has no
        // magenta either, and one filled with black would hide the background.
        bool black = false, clear = false;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const gdi::ColorRef c = shown.GetPixel(x, y);
                ASSERT_NE(c, kMagenta) << x << "," << y;
                black = black || c == gdi::Rgb(0, 0, 0);
                clear = clear || c == background;
            }
        EXPECT_TRUE(black) << "the icon itself is drawn";
        EXPECT_TRUE(clear);
        d.PressButton(ui::IdCancel);
    });
    editor.DoModal();
}

// Saves a picture of the dialog and of every page for viewing. What it checks itself is that each
// page can be activated and that the first picture was written.
TEST_F(OptionsTest, the_dialogs_and_each_page_look_as_they_should) {
    const std::string out = std::string(VELTRA_BINARY_ROOT) + "/launcher_";
    Run([&](OptionsDialog& d) {
        d.SelectRows({1});
        d.GrabToPng(out + "options.png");
        ui::ScopedModalHook sheets([&](ui::Dialog& s) {
            // The cast picks out the two settings sheets and lets other dialogs pass. The hook
            // lives through both calls below, so it serves the Options sheet and then the Settings
            // sheet.
            auto* sheet = dynamic_cast<SettingsSheet*>(&s);
            if (!sheet)
                return;
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                ASSERT_TRUE(sheet->SetActivePage(i));
                const std::wstring tab = sheet->GetPage(i)->TabText();
                // Page numbers start at 0 in both sheets, so the tab text is what keeps their
                // pictures from overwriting each other.
                sheet->GrabToPng(out + std::to_string(i) + "_" + std::string(tab.begin(), tab.end()) + ".png");
            }
            sheet->PressButton(ui::IdOk);
        });
        d.OpenOptions();
        d.OpenSettings();
        d.GrabToPng(out + "options_after.png");
    });
    EXPECT_TRUE(std::filesystem::exists(out + "options.png"));
}

TEST_F(OptionsTest, the_modeless_dialog_closes_into_a_panel_refresh) {
    // Declared before the panel so that it is destroyed after it; the panel is created inside this
    // host.
    shell::HomeScreen host;
    host.CreateHost();
    LibraryModel() = model_;
    PanelWindow panel(LibraryModel(), nullptr);
    ASSERT_TRUE(panel.CreatePanel(&host));
    HomeScreenItem record{};
    // Answering the query clears the pending flag. Without this step the flag could already be
    // set, and the check after closing would prove nothing.
    ui::SendUserMessage(&panel, shell::kItemQueryRefresh, 0, reinterpret_cast<std::intptr_t>(&record));
    EXPECT_FALSE(panel.Panel().refreshPending);
    OpenModelessOptions(&panel);
    OptionsDialog* dialog = ModelessOptions();
    ASSERT_NE(dialog, nullptr);
    dialog->ShowGroup(1);
    dialog->PressButton(ui::IdCancel);
    // Cancel asks for a refresh too. The panel is on group 0, although the dialog was showing
    // group 1 when it closed.
    EXPECT_TRUE(panel.Panel().refreshPending);
    EXPECT_EQ(panel.Panel().Current(), 0);
    // The dialog is gone once the pending events have run, so `dialog` must not be used after
    // this.
    ui::ProcessEvents();
    EXPECT_EQ(ModelessOptions(), nullptr);
}

} // namespace
