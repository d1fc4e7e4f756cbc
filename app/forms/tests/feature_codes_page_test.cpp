/*
 * Runs the feature code page inside a modal property sheet and compares the list on screen with
 * the menu file on disk after changes. The fixture writes a file of two codes under a temporary
 * root, loads it into an attribute object and hands the page a pointer to that object. The tests
 * act from a modal hook, which runs while the sheet is showing, because DoModal returns only once
 * the hook has closed the sheet. Adding a code opens a second dialog, which a nested hook answers.
 */
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/feature_codes_page.h"
#include "app/forms/form_ids.h"
#include "app/forms/attribute_form_ids.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

namespace {

class FeatureCodesPageTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\FeatureCodes.mnu", L"Tree\nPole\n"));
        // The file must exist before it is loaded, and the page needs the pointer before a sheet
        // shows it.
        codes_.Load();
        page_.codes = &codes_;
    }
    std::vector<std::wstring> Shown() {
        std::vector<std::wstring> rows;
        auto* list = page_.ItemAs<ui::ListBox>(IDC_FEATURE_CODES);
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetText(i));
        return rows;
    }
    // Types `text` into the editor that "Add..." opens.
    void Add(const std::wstring& text, std::vector<std::wstring>* messages = nullptr) {
        ui::MessageBoxRecorder boxes;
        // The hook has to be in place before the button is pressed, since the editor runs and
        // closes within that press.
        ui::ScopedModalHook type([&](ui::Dialog& d) {
            auto& editor = dynamic_cast<CEditTextAttributeDlg&>(d);
            EXPECT_EQ(editor.label, L"Feature code:");
            EXPECT_EQ(editor.maxLength, 50);
            d.Item(IDC_ATTRIBUTE_EDIT)->SetText(text);
            d.PressButton(ui::IdOk);
            // A refused text leaves the editor open after OK; without the Cancel its modal loop
            // would not end.
            if (!d.IsEnded())
                d.PressButton(ui::IdCancel);
        });
        page_.PressButton(IDC_ADD_FEATURE_CODE);
        if (messages != nullptr)
            for (const ui::MessageBoxCall& call : boxes.Calls())
                messages->push_back(call.text);
    }
    // The saved list as text (line ends read as LF).
    std::string Saved() {
        std::string text;
        files::ReadAnsiTextFile(L"\\My Documents\\FeatureCodes.mnu", text);
        return text;
    }

    // The path lacks the .mnu extension that the file on disk has. Declared before page_, the
    // codes are destroyed after the page that points to them.
    FileMenuAttribute codes_{L"\\My Documents\\FeatureCodes", L""};
    CFeatureCodesPage page_;
};

TEST_F(FeatureCodesPageTest, add_and_remove_save_the_list_each_time) {
    ui::PropertySheet sheet(L"Options");
    sheet.AddPage(page_);
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        EXPECT_EQ(page_.Caption(), L"Feature Codes");
        EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"Tree", L"Pole"}));
        Add(L"Fence");
        EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"Tree", L"Pole", L"Fence"}));
        EXPECT_EQ(Saved(), "Tree\nPole\nFence\n");
        std::vector<std::wstring> messages;
        // The comma is refused with a message, and the list keeps its three codes.
        Add(L"Gate, old", &messages);
        EXPECT_EQ(messages, (std::vector<std::wstring>{L"An attribute value cannot contain comma."}));
        EXPECT_EQ(Shown().size(), 3u);
        page_.ItemAs<ui::ListBox>(IDC_FEATURE_CODES)->SetCurSel(0);
        page_.PressButton(IDC_REMOVE_FEATURE_CODE);
        EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"Pole", L"Fence"}));
        EXPECT_EQ(Saved(), "Pole\nFence\n");
        // Nothing selected: nothing goes.
        page_.ItemAs<ui::ListBox>(IDC_FEATURE_CODES)->SetCurSel(-1);
        page_.PressButton(IDC_REMOVE_FEATURE_CODE);
        EXPECT_EQ(Shown().size(), 2u);
        shown.PressButton(ui::IdCancel);
    });
    sheet.DoModal();
    // Cancelling the sheet takes nothing back, because the add and the remove had already written
    // the file.
    EXPECT_EQ(Saved(), "Pole\nFence\n");
}

TEST_F(FeatureCodesPageTest, a_fifty_first_code_is_not_added) {
    // The file supplies two codes, so counting from 3 to 50 adds 48 more and fills the list to 50,
    // with C50 last.
    for (int i = 3; i <= 50; ++i)
        codes_.AddItem(L"C" + std::to_wstring(i));
    ui::PropertySheet sheet(L"Options");
    sheet.AddPage(page_);
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        Add(L"One too many");
        EXPECT_EQ(Shown().size(), 50u);
        EXPECT_EQ(Shown().back(), L"C50");
        shown.PressButton(ui::IdCancel);
    });
    sheet.DoModal();
}

} // namespace
