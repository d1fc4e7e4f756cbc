/*
 * Drives the menu attribute dialog and its text editor through modal hooks, so DoModal returns
 * without a user. Run opens the dialog over a menu, lets a test's steps act on it, copies the list
 * box and button states into the fixture and then presses OK. Pressing Add opens the editor as a
 * second modal dialog, which TypeIntoEditor answers from a hook that the steps hold. The last test
 * opens the editor by itself to check the refusal of a comma.
 */
#include <gtest/gtest.h>

#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/form_ids.h"
#include "app/map/menu_attribute_dlg.h"
#include "app/map/tests/map_fixture.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

class MenuAttributeDlgTest : public MapFolderTest {
protected:
    void SetUp() override {
        MapFolderTest::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    }
    // Runs the dialog with `steps` acting on it; returns what the list box showed at the end.
    std::vector<std::wstring> Run(FileMenuAttribute& menu, const std::function<void(CMenuAttributeDlg&)>& steps) {
        // Filled from inside DoModal by the hook below, which holds it by reference.
        std::vector<std::wstring> rows;
        CMenuAttributeDlg dialog(menu);
        dialog.fieldName = L"Species";
        dialog.maxItemLength = 10;
        // The hook may be handed the editor as well as the menu dialog, so the cast decides which
        // one the steps get.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            auto* menuDialog = dynamic_cast<CMenuAttributeDlg*>(&shown);
            if (menuDialog == nullptr)
                return; // the text editor: answered by the steps' own hooks
            steps(*menuDialog);
            // Read before OK is pressed, while the dialog and its controls are still open.
            auto* list = menuDialog->ItemAs<ui::ListBox>(CMenuAttributeDlg::kListId);
            for (int i = 0; i < list->GetCount(); ++i)
                rows.push_back(list->GetText(i));
            selected_ = list->GetCurSel();
            addEnabled_ = menuDialog->Item(CMenuAttributeDlg::kAddId)->IsEnabled();
            removeEnabled_ = menuDialog->Item(CMenuAttributeDlg::kRemoveId)->IsEnabled();
            shown.PressButton(ui::IdOk);
        });
        // A failed ASSERT in the steps leaves just the steps' lambda; the hook still presses OK,
        // so DoModal does not hang on it.
        EXPECT_EQ(dialog.DoModal(), ui::IdOk);
        return rows;
    }
    // Starts at -2, which is neither a row nor the -1 of no selection, so a run that never read
    // the list cannot pass for either.
    int selected_ = -2;
    bool addEnabled_ = false;
    bool removeEnabled_ = false;
};

// Answers the text editor with `text` and OK.
ui::ScopedModalHook TypeIntoEditor(const std::wstring& text) {
    // The text is captured by value because the returned hook outlives the argument, often a
    // temporary.
    return ui::ScopedModalHook([text](ui::Dialog& shown) {
        auto* editor = dynamic_cast<CEditTextAttributeDlg*>(&shown);
        ASSERT_NE(editor, nullptr);
        // Label and length limit are the fieldName and maxItemLength that Run gave the menu
        // dialog, so this checks that they are passed on.
        EXPECT_EQ(editor->label, L"Species");
        EXPECT_EQ(editor->maxLength, 10);
        shown.Item(IDC_ATTRIBUTE_EDIT)->SetText(text);
        shown.PressButton(ui::IdOk);
    });
}

TEST_F(MenuAttributeDlgTest, shows_the_list_and_its_caption) {
    FileMenuAttribute menu(L"\\My Documents\\trees.csv", L"Species");
    menu.AddItem(L"Oak");
    menu.AddItem(L"Birch");
    const auto rows = Run(menu, [&](CMenuAttributeDlg& dialog) {
        EXPECT_EQ(dialog.Caption(), L"Menu Attribute");
        EXPECT_EQ(dialog.Item(CMenuAttributeDlg::kNameId)->GetText(), L"Species");
        ASSERT_TRUE(dialog.GrabToPng(Host("menu_attribute_dlg.png")));
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            dialog.GrabToPng(std::string(keep) + "/menu_attribute_dlg.png");
    });
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"Oak", L"Birch"}));
    // A list with items opens with its first row selected.
    EXPECT_EQ(selected_, 0);
    EXPECT_TRUE(addEnabled_);
    EXPECT_TRUE(removeEnabled_);
}

TEST_F(MenuAttributeDlgTest, add_trims_and_selects_the_new_last_row) {
    FileMenuAttribute menu(L"\\My Documents\\trees.csv", L"Species");
    menu.AddItem(L"Oak");
    const auto rows = Run(menu, [&](CMenuAttributeDlg& dialog) {
        // The editor's hook must be in place before Add is pressed and live until the press
        // returns, since the editor runs inside it.
        auto editor = TypeIntoEditor(L"  Larch \t");
        dialog.PressButton(CMenuAttributeDlg::kAddId);
    });
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"Oak", L"Larch"}));
    EXPECT_EQ(selected_, 1);
    EXPECT_EQ(menu.GetCount(), 2);
}

TEST_F(MenuAttributeDlgTest, remove_keeps_the_place_or_takes_the_new_last) {
    struct Case {
        const char* label;
        int items, select;
        std::vector<std::wstring> rows;
        int selected;
        bool removeEnabled;
    };
    // Items are named by their first index, so the rows left show which one went. Removing row 1
    // of three leaves 0 and 2 with row 1 still selected, now on 2; removing row 2 falls back to
    // row 1. Without a selection nothing is removed and Remove stays enabled.
    const Case cases[] = {
        {"middle", 3, 1, {L"0", L"2"}, 1, true},
        {"last of several", 3, 2, {L"0", L"1"}, 1, true},
        {"only item", 1, 0, {}, -1, false},
        {"no selection", 2, -1, {L"0", L"1"}, -1, true},
    };
    for (const Case& c : cases) {
        FileMenuAttribute menu(L"\\My Documents\\trees.csv", L"Species");
        for (int i = 0; i < c.items; ++i)
            menu.AddItem(std::to_wstring(i));
        const auto rows = Run(menu, [&](CMenuAttributeDlg& dialog) {
            dialog.ItemAs<ui::ListBox>(CMenuAttributeDlg::kListId)->SetCurSel(c.select);
            dialog.PressButton(CMenuAttributeDlg::kRemoveId);
        });
        EXPECT_EQ(rows, c.rows) << c.label;
        EXPECT_EQ(selected_, c.selected) << c.label;
        EXPECT_EQ(removeEnabled_, c.removeEnabled) << c.label;
    }
}

TEST_F(MenuAttributeDlgTest, add_is_disabled_at_fifty_items) {
    FileMenuAttribute menu(L"\\My Documents\\trees.csv", L"Species");
    for (int i = 0; i < 50; ++i)
        menu.AddItem(std::to_wstring(i));
    // No steps are needed: the button state is read as the dialog opened on a full menu.
    Run(menu, [](CMenuAttributeDlg&) {});
    EXPECT_FALSE(addEnabled_);
}

TEST_F(MenuAttributeDlgTest, editor_refuses_a_comma) {
    ui::MessageBoxRecorder boxes;
    CEditTextAttributeDlg editor;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        shown.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"a,b");
        shown.PressButton(ui::IdOk);
        // The first OK is refused and leaves the editor open; the second, without the comma, ends
        // it with IdOk.
        EXPECT_FALSE(shown.IsEnded());
        shown.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"ab");
        shown.PressButton(ui::IdOk);
    });
    EXPECT_EQ(editor.DoModal(), ui::IdOk);
    EXPECT_EQ(boxes.LastText(), L"An attribute value cannot contain comma.");
}

} // namespace
