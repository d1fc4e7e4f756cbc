// The new-file and create-folder dialogs offscreen: what they open with, the path Save hands back,
// the name check and the replace and folder questions.
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/save_dialog.h"
#include "app/forms/save_dialog_resources.h"
#include "app/forms/save_job_dialog.h"
#include "app/forms/tests/page_picture.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Three of the four types share ".shp", so the extension alone does not tell which one was chosen;
// that is what GetTypeIndex is for.
const std::wstring kJobTypes = L"Survey File (*.csv)|*.csv|3D Point Shape File (*.shp)|*.shp|3D Line Shape File "
                               L"(*.shp)|*.shp|3D Polygon Shape File (*.shp)|*.shp||";

// Gives each test an empty device with main memory and no card, and the helpers to drive a modal
// dialog from a script. A test that needs a card creates its folder before it runs the dialog.
class SaveDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = testing::TempDir() + "/save_dialog_" + std::to_string(getpid());
        // Tests in one process share this path, so it is wiped first: a card left from an earlier
        // test would change the location the dialog opens on.
        ASSERT_EQ(std::system(("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "/My Documents'").c_str()), 0);
        ASSERT_TRUE(files::SetDeviceRoot(root_));
    }
    // The id has to be that of a combo box in d, since the pointer is dereferenced at once.
    static ui::ComboBox& Box(ui::Dialog& d, int id) { return *d.ItemAs<ui::ComboBox>(id); }
    // Picks the entry as a user would, so that the dialog reacts to the change; the job dialog's
    // folder button depends on that.
    static void Pick(ui::Dialog& d, int id, const std::wstring& text) {
        Box(d, id).PickByUser(Box(d, id).FindStringExact(-1, text));
    }
    // Runs the dialog with `script`; its result.
    static int Run(ui::Dialog& dialog, const std::function<void(ui::Dialog&)>& script) {
        ui::ScopedModalHook hook([&](ui::Dialog& form) { script(form); });
        return dialog.DoModal();
    }
    std::string root_;
};

TEST_F(SaveDialogTest, save_gives_the_path_of_location_folder_name_and_type) {
    const struct {
        bool card;
        std::wstring location, folder, name, type, path;
        int typeIndex;
    } cases[] = {
        {false, L"Main memory", L"None", L"job1", L"Survey File (*.csv)", L"\\My Documents\\job1.csv", 0},
        {true, L"Storage Card", L"Jobs", L"job1", L"Survey File (*.csv)", L"\\Storage Card\\Jobs\\job1.csv", 0},
        {true, L"Storage Card", L"None", L"lines", L"3D Line Shape File (*.shp)", L"\\Storage Card\\lines.shp", 2},
        {true, L"Main memory", L"None", L"area", L"3D Polygon Shape File (*.shp)", L"\\My Documents\\area.shp", 3},
    };
    for (const auto& c : cases) {
        // The card stays for the cases that follow, so the one without a card has to come first.
        if (c.card) {
            ASSERT_TRUE(files::CreateFolders(L"\\Storage Card\\Jobs"));
        }
        CSaveDialog dialog(L"New", kJobTypes);
        const int result = Run(dialog, [&](ui::Dialog& d) {
            // With a card the dialog opens on it.
            EXPECT_EQ(Box(d, IDC_SAVE_LOCATION).GetLBText(Box(d, IDC_SAVE_LOCATION).GetCurSel()),
                      c.card ? L"Storage Card" : L"Main memory");
            EXPECT_EQ(Box(d, IDC_SAVE_FOLDER).GetCurSel(), 0);
            // The location goes before the folder, because the folders on offer belong to it:
            // "Jobs" exists only on the card.
            Pick(d, IDC_SAVE_LOCATION, c.location);
            Pick(d, IDC_SAVE_FOLDER, c.folder);
            Pick(d, IDC_SAVE_TYPE, c.type);
            d.Item(IDC_SAVE_NAME)->SetText(c.name);
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(result, ui::IdOk);
        EXPECT_EQ(dialog.GetPathName(), c.path);
        // The third and fourth types both end in ".shp" and differ only here, as 2 and 3.
        EXPECT_EQ(dialog.GetTypeIndex(), c.typeIndex);
    }
}

TEST_F(SaveDialogTest, refuses_bad_names_and_asks_before_replacing) {
    ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\old.csv", "x"));
    const std::wstring disallowed = L"The file name cannot be used. It contains one or more of the following "
                                    L"disallowed characters: \\/:*?\"<>|";
    for (const wchar_t* bad : {L"", L"a/b", L"why?", L".", L".."}) {
        // The recorder has to exist before the dialog runs: it answers the message boxes and keeps
        // their texts.
        ui::MessageBoxRecorder boxes;
        CSaveDialog dialog(L"", kJobTypes);
        Run(dialog, [&](ui::Dialog& d) {
            d.Item(IDC_SAVE_NAME)->SetText(bad);
            d.PressButton(ui::IdOk);
            // A refused name leaves the dialog open, so the user can correct it.
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(boxes.LastText(), disallowed);
        });
    }
    // The recorder gives this answer to the question about replacing the file.
    for (const int answer : {ui::IdNo, ui::IdYes}) {
        ui::MessageBoxRecorder boxes(answer);
        CSaveDialog dialog(L"Export", L"Survey File (*.csv)|*.csv||");
        const int result = Run(dialog, [&](ui::Dialog& d) {
            EXPECT_EQ(d.GetText(), L"Export");
            // The type adds its extension, so "old" meets the existing old.csv.
            d.Item(IDC_SAVE_NAME)->SetText(L"old");
            d.PressButton(ui::IdOk);
            EXPECT_EQ(boxes.LastText(), L"The file already exists. Do you want to replace it?");
            EXPECT_EQ(d.IsEnded(), answer == ui::IdYes);
        });
        // No returns to the open dialog. The script then leaves it without pressing anything else,
        // and the run comes back as IdCancel.
        EXPECT_EQ(result, answer == ui::IdYes ? ui::IdOk : ui::IdCancel);
    }
}

// There is a card here, which would be the default location, so finding main memory selected shows
// that the initial folder goes first.
TEST_F(SaveDialogTest, an_initial_folder_selects_its_location_and_folder) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\Jobs"));
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card\\Work"));
    CSaveDialog dialog(L"", kJobTypes, L"\\My Documents\\Jobs");
    Run(dialog, [&](ui::Dialog& d) {
        EXPECT_EQ(Box(d, IDC_SAVE_LOCATION).GetLBText(Box(d, IDC_SAVE_LOCATION).GetCurSel()), L"Main memory");
        EXPECT_EQ(Box(d, IDC_SAVE_FOLDER).GetLBText(Box(d, IDC_SAVE_FOLDER).GetCurSel()), L"Jobs");
        // The plain dialog hides this button; the job dialog shows it.
        EXPECT_FALSE(d.Item(IDC_SAVE_CREATE_FOLDER)->IsVisible());
        d.Item(IDC_SAVE_NAME)->SetText(L"job1");
        EXPECT_TRUE(TakePicture(d, "save_dialog.png"));
    });
}

// "Jobs" exists before the first case and "Site" does not, so only the "Jobs" cases raise the
// question. It is answered with IdOk or IdCancel, not with yes or no as for a file.
TEST_F(SaveDialogTest, create_folder_makes_the_folder_or_asks_to_use_an_existing_one) {
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card\\Jobs"));
    const struct {
        const char* label;
        std::wstring name;
        int answer;
        bool ended;
        std::wstring message;
    } cases[] = {
        {"new", L"Site", ui::IdOk, true, L""},
        {"exists, use it", L"Jobs", ui::IdOk, true, L"The folder already exists. Do you want to use it?"},
        {"exists, not used", L"Jobs", ui::IdCancel, false, L"The folder already exists. Do you want to use it?"},
        {"parent", L"..", ui::IdOk, false,
         L"The file name cannot be used. It contains one or more of the following "
         L"disallowed characters: \\/:*?\"<>|"},
    };
    for (const auto& c : cases) {
        ui::MessageBoxRecorder boxes(c.answer);
        // The first argument is the suggested name, the second the parent folder with its closing
        // backslash.
        CCreateFolderDlg dialog(L"job1", L"\\Storage Card\\");
        Run(dialog, [&](ui::Dialog& d) {
            EXPECT_EQ(d.Item(IDC_CREATE_FOLDER_NAME)->GetText(), L"job1") << c.label;
            d.Item(IDC_CREATE_FOLDER_NAME)->SetText(c.name);
            d.PressButton(ui::IdOk);
            EXPECT_EQ(d.IsEnded(), c.ended) << c.label;
            // An empty last text means that no box came up, as for the new folder.
            EXPECT_EQ(boxes.LastText(), c.message) << c.label;
        });
    }
    EXPECT_TRUE(files::FolderExists(L"\\Storage Card\\Site"));
}

TEST_F(SaveDialogTest, the_job_dialog_makes_one_folder_level_and_selects_it) {
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card\\Jobs"));
    ui::MessageBoxRecorder boxes;
    // Filled while the inner dialog is open and checked after the outer one has ended.
    std::wstring folderDefault, folderParent;
    CSaveJobDialog dialog(L"New", kJobTypes);
    const int result = Run(dialog, [&](ui::Dialog& d) {
        // The button press further down opens the create-folder dialog, which calls this same
        // script again, so that case is handled first and returns.
        if (dynamic_cast<CCreateFolderDlg*>(&d) != nullptr) {
            folderDefault = d.Item(IDC_CREATE_FOLDER_NAME)->GetText();
            d.Item(IDC_CREATE_FOLDER_NAME)->SetText(L"Site");
            d.PressButton(ui::IdOk);
            return;
        }
        ui::Control& button = *d.Item(IDC_SAVE_CREATE_FOLDER);
        EXPECT_TRUE(button.IsVisible());
        EXPECT_TRUE(button.IsEnabled());
        // A chosen folder disables the button; "None" and a new location enable it again.
        const struct {
            int box;
            std::wstring pick;
            bool enabled;
        } steps[] = {
            {IDC_SAVE_FOLDER, L"Jobs", false},          {IDC_SAVE_FOLDER, L"None", true},
            {IDC_SAVE_FOLDER, L"Jobs", false},          {IDC_SAVE_LOCATION, L"Main memory", true},
            {IDC_SAVE_LOCATION, L"Storage Card", true},
        };
        // Each step starts from the state the last one left. "Jobs" is chosen again before the
        // change to main memory, so the button comes back on only because a new location clears
        // the folder.
        for (const auto& step : steps) {
            Pick(d, step.box, step.pick);
            EXPECT_EQ(button.IsEnabled(), step.enabled) << std::string(step.pick.begin(), step.pick.end());
        }
        // The name has to be typed before the button is pressed, as the create-folder dialog
        // suggests it for the folder.
        d.Item(IDC_SAVE_NAME)->SetText(L"job1");
        // Returns once the inner dialog has ended, so the new folder can be checked in the box on
        // the next line.
        d.PressButton(IDC_SAVE_CREATE_FOLDER);
        EXPECT_EQ(Box(d, IDC_SAVE_FOLDER).GetLBText(Box(d, IDC_SAVE_FOLDER).GetCurSel()), L"Site");
        // The new folder now counts as a chosen one, which disables the button: a second level
        // cannot be made below it.
        EXPECT_FALSE(button.IsEnabled());
        EXPECT_TRUE(TakePicture(d, "save_job_dialog.png"));
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(folderDefault, L"job1");
    // A new folder and a new file raise no question.
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(files::FolderExists(L"\\Storage Card\\Site"));
    EXPECT_EQ(result, ui::IdOk);
    EXPECT_EQ(dialog.GetPathName(), L"\\Storage Card\\Site\\job1.csv");
}

TEST_F(SaveDialogTest, a_tap_on_the_name_opens_the_keyboard_only_when_it_is_on) {
    for (const bool large : {true, false}) {
        // The setting is stored outside the dialog, so it is written before the tap that depends
        // on it.
        StoreLargeKeyboard(large);
        int keyboards = 0;
        CSaveDialog dialog(L"New", kJobTypes);
        Run(dialog, [&](ui::Dialog& d) {
            if (auto* keyboard = dynamic_cast<CKeyboardDlg*>(&d)) {
                ++keyboards;
                // The keyboard opens with what the field holds, and its OK puts the new text back
                // there.
                EXPECT_EQ(keyboard->GetText(), L"jo");
                d.Item(IDC_KEYBOARD_EDIT)->SetText(L"job7");
                d.PressButton(ui::IdOk);
                return;
            }
            d.Item(IDC_SAVE_NAME)->SetText(L"jo");
            // The keyboard opens and closes within the tap, so the field can be checked right
            // after it.
            ui::SimulateTap(*d.Item(IDC_SAVE_NAME), {4, 4});
            EXPECT_EQ(d.Item(IDC_SAVE_NAME)->GetText(), large ? L"job7" : L"jo");
        });
        EXPECT_EQ(keyboards, large ? 1 : 0);
    }
    // The stored setting outlives this test, so it is left switched on for those that follow.
    StoreLargeKeyboard(true);
}

TEST_F(SaveDialogTest, the_create_folder_keyboard_opens_at_once_and_its_answer_is_the_dialogs) {
    // The keyboard's OK makes the folder of the typed name; its Cancel ends the dialog.
    for (const int answer : {ui::IdOk, ui::IdCancel}) {
        std::vector<std::wstring> keyboards;
        // A name is typed in both runs. "Dropped" must leave no folder behind, since that run ends
        // with Cancel.
        const std::wstring name = answer == ui::IdOk ? L"Typed" : L"Dropped";
        CCreateFolderDlg dialog(L"job1", L"\\My Documents\\");
        const int result = Run(dialog, [&](ui::Dialog& d) {
            if (dynamic_cast<CKeyboardDlg*>(&d) != nullptr) {
                keyboards.push_back(d.Item(IDC_KEYBOARD_EDIT)->GetText());
                d.Item(IDC_KEYBOARD_EDIT)->SetText(name);
                d.PressButton(answer);
                return;
            }
            // Nothing is pressed in the create-folder dialog itself. It only lets waiting events
            // run, during which the keyboard opens and calls this script again.
            ui::ProcessEvents();
            ui::ProcessEvents();
        });
        // One entry shows that the keyboard opened once, holding the suggested name.
        EXPECT_EQ(keyboards, std::vector<std::wstring>{L"job1"});
        // The keyboard's answer ends the create-folder dialog too, with the same result.
        EXPECT_EQ(result, answer);
        EXPECT_EQ(files::FolderExists(L"\\My Documents\\" + name), answer == ui::IdOk);
    }
}

} // namespace
