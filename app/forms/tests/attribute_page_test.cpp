/*
 * Drives the attribute page as a user would: the page runs modally in a property sheet over a
 * layer with many kinds of field, while the tests tap rows, answer what opens and read back the
 * cells and the value slots. Show() runs the sheet, Tap() nests a hook for the editor a row opens,
 * and Pick() answers popup menus. The layer's files lie in a temporary folder that serves as the
 * device root. The last test runs the text editor without the page, with the large keyboard
 * switched on.
 */
#include "app/forms/attribute_page.h"
#include "app/forms/calendar_dlg.h"
#include "app/forms/edit_numeric_attribute_dlg.h"
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/edit_time_attribute_dlg.h"
#include "app/forms/edit_yes_no_attribute_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/ole_date.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/device_root.h"
#include "platform/shell/voice_recorder_form.h"
#include "platform/sound/capture_source.h"
#include "platform/ui/buttons.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A storage whose numeric fields have a range.
class RangedStorage : public FakeStorage {
public:
    using FakeStorage::FakeStorage;
    // The same range for every field; the numeric editor quotes both ends when it refuses a
    // number.
    void GetFieldRange(int, double& minimum, double& maximum) override { minimum = -10, maximum = 99.99; }
};

class RangedLayer : public FakeLayer {
public:
    RangedLayer() : FakeLayer(L"\\My Documents\\job\\trees.shp"), ranged(L"\\My Documents\\job\\trees.shp") {}
    // Hands the page the ranged storage, so both the field definitions and the ranges come from
    // `ranged`. Fields must be added there to be seen.
    VectorStorage* GetStorage() override { return &ranged; }
    RangedStorage ranged;
};

// Row, field and value slot share one number, and these names stand for it. The order must match
// the field table in SetUp, and kCount must stay last because it is used as the number of rows.
enum Field {
    kName,
    kHeight,
    kHealthy,
    kPlanted,
    kUnset,
    kInspected,
    kDuration,
    kPicture,
    kSound,
    kTime,
    kSpecies,
    kColour,
    kCount
};

// Sets up a layer with twelve fields, a filled value slot for most of them and a device folder on
// disk. The page and the layer are members, so the slots can still be read after the sheet has
// closed.
class AttributePageTest : public testing::Test {
protected:
    void SetUp() override {
        ui::ResourceModule* m = ui::ResourceModule::Embedded("rudizodiv");
        ASSERT_NE(m, nullptr);
        ui::SetProgramResources(m);
        // The process id keeps runs that go on at the same time out of each other's folder.
        root_ = testing::TempDir() + "/attribute_page_" + std::to_string(getpid());
        ASSERT_EQ(std::system(("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "/My Documents/job'").c_str()), 0);
        // From here on a device path such as "\My Documents\job" leads into the temporary folder.
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        auto& f = layer_.ranged.fields;
        f = {{L"Name", 0, 20, 0},   {L"Height", 1, 10, 2},   {L"Healthy", 2, 1, 0},  {L"Planted", 3, 8, 0},
             {L"Felled", 3, 8, 0},  {L"Inspected", 4, 8, 0}, {L"Duration", 5, 8, 0}, {L"Picture 2", 0, 250, 0},
             {L"Sound", 0, 250, 0}, {L"Time", 0, 8, 0},      {L"Species", 0, 30, 0}, {L"Colour", 0, 30, 0}};
        // A pick list lies beside the layer and is named after the layer and the field: trees.shp
        // and Species give treesSpecies.mnu.
        std::ofstream(root_ + "/My Documents/job/treesSpecies.mnu") << "Oak\r\nBirch\r\nAsh\r\n";
        std::ofstream(root_ + "/My Documents/job/treesColour.mnu"); // a list without items
        page_.layer = &layer_;
        AttributeValue* v = page_.values;
        SetAttributeText(v[kName], L"Oak 12");
        v[kHeight].number = 12.34567;
        v[kHealthy].logical = 1;
        // Dates are held as day, month, year. The cell shows the month first and two digits of the
        // year: 31, 12, 2024 reads "12/31/24".
        v[kPlanted].date[0] = 31, v[kPlanted].date[1] = 12, v[kPlanted].date[2] = 2024;
        // Day, month, year, then hours, minutes, seconds: shown as "03/02/25 14:05:09".
        const int inspected[6] = {2, 3, 2025, 14, 5, 9};
        std::copy(std::begin(inspected), std::end(inspected), v[kInspected].dateTime);
        // A time slot runs the other way, seconds first: 9, 5, 1 is 01:05:09.
        v[kDuration].time[0] = 9, v[kDuration].time[1] = 5, v[kDuration].time[2] = 1;
        SetAttributeText(v[kPicture], L"\\My Documents\\job\\IMG_0001.jpg");
        SetAttributeText(v[kTime], L"08:15:30");
        SetAttributeText(v[kSpecies], L"Birch");
        SetLargeKeyboardSetting(nullptr, nullptr);
        // With the large keyboard on, a text editor opens it at once, and it would come up over
        // the editors the tests want to answer.
        StoreLargeKeyboard(false);
    }
    void TearDown() override {
        StoreLargeKeyboard(true);
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    // Runs the page in a sheet; `body` acts while it is shown.
    void Show(const std::function<void()>& body) {
        ui::PropertySheet sheet(L"Log");
        sheet.AddPage(page_);
        // DoModal returns only after the sheet has ended, so OK is pressed as soon as the body is
        // done. Code that needs the list on screen belongs in the body; the slots may be checked
        // later.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            body();
            shown.PressButton(ui::IdOk);
        });
        sheet.DoModal();
    }
    std::wstring Cell(int row) { return page_.List().GetItemText(row, 1); }
    // Taps a row and answers the form that opens with `answer`.
    void Tap(int row, const std::function<void(ui::Dialog&)>& answer) {
        // This hook lasts as long as the tap and answers each form the row opens in turn. When the
        // row opens none, `answer` is not called, which the tests use to prove that nothing
        // opened.
        ui::ScopedModalHook hook([&](ui::Dialog& d) { answer(d); });
        page_.List().ClickRowByUser(row);
    }
    std::wstring Text(int field) const { return page_.values[field].text; }
    bool Exists(const std::string& device) const {
        struct stat st {};
        return ::stat((root_ + device).c_str(), &st) == 0;
    }

    RangedLayer layer_;
    CAttributePage page_;
    std::string root_;
};

// Picks the popup item of `text`; records the items shown.
ui::ScopedMenuHook Pick(const std::wstring& text, std::vector<std::wstring>* shown = nullptr) {
    // The lambda outlives this call, so it takes its own copy of `text`. `shown` is copied as a
    // pointer only, and the vector behind it must live as long as the hook.
    return ui::ScopedMenuHook([=](const ui::MenuItem& popup) {
        // An id of 0 dismisses the menu, so a text that no item has, such as an empty one, stands
        // for tapping beside it.
        int id = 0;
        for (const ui::MenuItem& item : popup.items) {
            if (shown)
                shown->push_back(item.text);
            if (item.text == text)
                id = item.id;
        }
        return id;
    });
}

TEST_F(AttributePageTest, shows_every_kind_of_value) {
    // Filled while the sheet is up and compared after it has closed.
    std::vector<std::wstring> names, cells;
    Show([&] {
        ui::ListView& list = page_.List();
        EXPECT_EQ(page_.Caption(), L"Attributes");
        EXPECT_EQ(list.GetColumnText(0), L"Attribute");
        EXPECT_EQ(list.GetColumnWidth(0), 64);
        EXPECT_EQ(list.GetColumnText(1), L"Value");
        EXPECT_EQ(list.GetColumnWidth(1), 174);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            names.push_back(list.GetItemText(row, 0));
            cells.push_back(Cell(row));
        }
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            page_.GetSheet()->GrabToPng(std::string(keep) + "/attribute_page.png");
    });
    EXPECT_EQ(names.size(), size_t(kCount));
    EXPECT_EQ(names[kPicture], L"Picture 2");
    // 12.34567 is rounded to the field's two decimals. The cells for Felled, Sound and Colour are
    // empty because SetUp gives them no value.
    EXPECT_EQ(cells, (std::vector<std::wstring>{L"Oak 12", L"12.35", L"Yes", L"12/31/24", L"", L"03/02/25 14:05:09",
                                                L"01:05:09", L"\\My Documents\\job\\IMG_0001.jpg", L"", L"08:15:30",
                                                L"Birch", L""}));
}

TEST_F(AttributePageTest, editors_by_type_store_on_ok_and_refuse_what_their_checks_refuse) {
    Show([&] {
        // Records the refusals of all editors below, so LastText() must be read before another box
        // can appear.
        ui::MessageBoxRecorder boxes;
        // Text: the label, the width as limit; a comma is refused and the editor stays open.
        Tap(kName, [&](ui::Dialog& d) {
            auto& editor = dynamic_cast<CEditTextAttributeDlg&>(d);
            EXPECT_EQ(d.Item(IDC_ATTRIBUTE_LABEL)->GetText(), L"Name");
            EXPECT_EQ(d.Item(IDC_ATTRIBUTE_EDIT)->GetText(), L"Oak 12");
            EXPECT_EQ(editor.maxLength, 20);
            d.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"Oak, old");
            d.PressButton(ui::IdOk);
            // A refusal keeps the editor open with its controls alive, so the same form can be
            // given a second value.
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(boxes.LastText(), L"An attribute value cannot contain comma.");
            d.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"Oak 13");
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(Text(kName), L"Oak 13");
        // Numeric: the field's range from the storage.
        Tap(kHeight, [&](ui::Dialog& d) {
            EXPECT_NE(dynamic_cast<CEditNumericAttributeDlg*>(&d), nullptr);
            // The editor starts from the stored number, not from the rounded "12.35" of the cell,
            // so opening it loses no digits.
            EXPECT_EQ(d.Item(IDC_ATTRIBUTE_EDIT)->GetText(), L"12.34567");
            d.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"100");
            d.PressButton(ui::IdOk);
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(boxes.LastText(), L"Please enter a number between -10 and 99.99.");
            d.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"7.5");
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(page_.values[kHeight].number, 7.5);
        // Two decimals are the most that are shown; no zero is added to make "7.50".
        EXPECT_EQ(Cell(kHeight), L"7.5");
        // Yes/no: "Yes" selected for a stored yes; "No" stores 0.
        Tap(kHealthy, [&](ui::Dialog& d) {
            EXPECT_EQ(dynamic_cast<CEditYesNoAttributeDlg&>(d).label, L"Healthy");
            EXPECT_EQ(d.ItemAs<ui::RadioButton>(IDC_ATTRIBUTE_YES)->GetCheck(), 1);
            // Both buttons are set, so that exactly one is checked when OK reads them.
            d.ItemAs<ui::RadioButton>(IDC_ATTRIBUTE_YES)->SetCheck(0);
            d.ItemAs<ui::RadioButton>(IDC_ATTRIBUTE_NO)->SetCheck(1);
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(page_.values[kHealthy].logical, 0);
        EXPECT_EQ(Cell(kHealthy), L"No");
        // Time: the time ranges.
        Tap(kDuration, [&](ui::Dialog& d) {
            EXPECT_EQ(d.Item(IDC_TIME_HOURS)->GetText(), L"1");
            // One past the highest minute. The hours are checked by their own range, and 23 passes
            // below.
            d.Item(IDC_TIME_MINUTES)->SetText(L"60");
            d.PressButton(ui::IdOk);
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(boxes.LastText(), L"Please enter an integer between 0 and 59.");
            d.Item(IDC_TIME_MINUTES)->SetText(L"59");
            d.Item(IDC_TIME_HOURS)->SetText(L"23");
            d.PressButton(ui::IdOk);
        });
        // The seconds were not touched and keep their 9 from SetUp.
        EXPECT_EQ(Cell(kDuration), L"23:59:09");
        // A text field named "Time": the stored text read, the edited one written zero-padded.
        Tap(kTime, [&](ui::Dialog& d) {
            // The name makes this text field a time: "08:15:30" is split into three boxes, and
            // only the hour is changed. The 7 comes back as "07" in the stored text.
            EXPECT_EQ(d.Item(IDC_TIME_MINUTES)->GetText(), L"15");
            d.Item(IDC_TIME_HOURS)->SetText(L"7");
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(Text(kTime), L"07:15:30");
        // Cancel changes nothing.
        Tap(kName, [&](ui::Dialog& d) {
            d.Item(IDC_ATTRIBUTE_EDIT)->SetText(L"Elm");
            d.PressButton(ui::IdCancel);
        });
        EXPECT_EQ(Text(kName), L"Oak 13");
    });
}

TEST_F(AttributePageTest, an_unreadable_time_text_opens_at_midnight) {
    // A text that is no time must still open the editor, with 0 in all three boxes, and a cancel
    // must leave the old text as it was.
    SetAttributeText(page_.values[kTime], L"soon");
    Show([&] {
        std::vector<std::wstring> shown;
        Tap(kTime, [&](ui::Dialog& d) {
            for (int id : {IDC_TIME_HOURS, IDC_TIME_MINUTES, IDC_TIME_SECONDS})
                shown.push_back(d.Item(id)->GetText());
            d.PressButton(ui::IdCancel);
        });
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"0", L"0", L"0"}));
        EXPECT_EQ(Text(kTime), L"soon");
    });
}

TEST_F(AttributePageTest, dates_in_two_steps_where_a_cancel_in_either_keeps_the_slot) {
    Show([&] {
        int opened = 0;
        // A date slot that is not valid opens nothing.
        Tap(kUnset, [&](ui::Dialog&) { ++opened; });
        EXPECT_EQ(opened, 0);
        // Date: the picker with the field's name and day.
        Tap(kPlanted, [&](ui::Dialog& d) {
            auto* calendar = d.ItemAs<ui::MonthCalendar>(IDC_CALENDAR_MONTH);
            // The picker takes year, month, day, the slot holds day, month, year; the page turns
            // one into the other on the way in and out.
            EXPECT_EQ(calendar->GetCurSel(), (ui::Date{2024, 12, 31}));
            EXPECT_EQ(d.Item(IDC_CALENDAR_CAPTION)->GetText(), L"Planted");
            calendar->PickByUser(ui::Date{2025, 1, 2});
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(std::vector(page_.values[kPlanted].date, page_.values[kPlanted].date + 3), std::vector({2, 1, 2025}));
        // Date and time: the picker, then the time editor; a cancel in either keeps the old date too.
        const std::vector<int> before(page_.values[kInspected].dateTime, page_.values[kInspected].dateTime + 6);
        // Runs both forms from a single tap and returns which of them came up. The cast tells the
        // picker from the time editor, as the same lambda answers both.
        auto twoSteps = [&](bool okPicker, bool okTime) {
            std::vector<std::string> steps;
            Tap(kInspected, [&](ui::Dialog& d) {
                if (dynamic_cast<CCalendarDlg*>(&d)) {
                    steps.push_back("date");
                    d.ItemAs<ui::MonthCalendar>(IDC_CALENDAR_MONTH)->PickByUser(ui::Date{2026, 6, 1});
                    return d.PressButton(okPicker ? ui::IdOk : ui::IdCancel);
                }
                steps.push_back("time");
                EXPECT_EQ(d.Item(IDC_TIME_HOURS)->GetText(), L"14");
                d.Item(IDC_TIME_SECONDS)->SetText(L"30");
                d.PressButton(okTime ? ui::IdOk : ui::IdCancel);
            });
            return steps;
        };
        // A cancelled picker ends the matter, so the time editor does not come up and only "date"
        // is listed.
        EXPECT_EQ(twoSteps(false, true), std::vector<std::string>{"date"});
        EXPECT_EQ(std::vector(page_.values[kInspected].dateTime, page_.values[kInspected].dateTime + 6), before);
        EXPECT_EQ(twoSteps(true, false), (std::vector<std::string>{"date", "time"}));
        // The picker was accepted with 1 June 2026, yet the slot still holds 2 March 2025: the new
        // date is written only after the second form is accepted too.
        EXPECT_EQ(std::vector(page_.values[kInspected].dateTime, page_.values[kInspected].dateTime + 6), before);
        twoSteps(true, true);
        // Date from the picker, hours and minutes as they were, seconds from the editor.
        EXPECT_EQ(std::vector(page_.values[kInspected].dateTime, page_.values[kInspected].dateTime + 6),
                  std::vector({1, 6, 2026, 14, 5, 30}));
    });
}

TEST_F(AttributePageTest, pictures_pick_lists_and_their_menus) {
    Show([&] {
        std::vector<std::wstring> items;
        {
            // The braces end the menu hook before the next one is set.
            auto hook = Pick(L"Remove", &items);
            page_.List().ClickRowByUser(kPicture);
        }
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Camera", L"View", L"Select", L"Remove"}));
        EXPECT_EQ(Text(kPicture), L"");
        {
            // The chooser's pick becomes the value; a cancelled one leaves it.
            std::ofstream(root_ + "/My Documents/job/oak.jpg") << "JPEG";
            auto hook = Pick(L"Select");
            // Stands in for the file chooser: it fills in the path, and its result tells whether
            // the user chose or cancelled.
            ui::ScopedFileDialogHook choose([&](const ui::FileDialogCall&, std::wstring& p) {
                p = L"\\My Documents\\job\\oak.jpg";
                return true;
            });
            page_.List().ClickRowByUser(kPicture);
            EXPECT_EQ(Text(kPicture), L"\\My Documents\\job\\oak.jpg");
            // Set later, this hook answers the second tap, while the menu hook above still picks
            // "Select".
            ui::ScopedFileDialogHook cancel([](const ui::FileDialogCall&, std::wstring&) { return false; });
            page_.List().ClickRowByUser(kPicture);
            EXPECT_EQ(Text(kPicture), L"\\My Documents\\job\\oak.jpg");
        }
        {
            // The camera starts in the layer's folder.
            std::wstring initial;
            auto hook = Pick(L"Camera");
            ui::ScopedFileDialogHook take([&](const ui::FileDialogCall& call, std::wstring& p) {
                initial = call.initialPath;
                // The camera hands back a host path, unlike the chooser above. The field must not
                // take it as it stands: it receives a device path in the layer's folder under the
                // name IMG_0001.jpg.
                const std::string host = root_ + "/My Documents/job/oak.jpg";
                p.assign(host.begin(), host.end());
                return true;
            });
            page_.List().ClickRowByUser(kPicture);
            EXPECT_EQ(initial, L"\\My Documents\\job");
            EXPECT_EQ(Text(kPicture), L"\\My Documents\\job\\IMG_0001.jpg");
        }
        // The pick list's items in order; the chosen one is stored.
        items.clear();
        {
            auto hook = Pick(L"Ash", &items);
            page_.List().ClickRowByUser(kSpecies);
        }
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Oak", L"Birch", L"Ash"}));
        EXPECT_EQ(Text(kSpecies), L"Ash");
        // A list without items shows nothing and opens no editor either.
        items.clear();
        int opened = 0;
        {
            // The file for Colour is empty, so no item is offered. The counter shows that the page
            // does not fall back to the text editor either.
            auto hook = Pick(L"", &items);
            Tap(kColour, [&](ui::Dialog&) { ++opened; });
        }
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(opened, 0);
        // Dismissing a menu changes nothing.
        {
            auto hook = Pick(L"");
            page_.List().ClickRowByUser(kSpecies);
        }
        EXPECT_EQ(Text(kSpecies), L"Ash");
    });
}

TEST_F(AttributePageTest, a_voice_memo_takes_the_first_free_number_and_nothing_recorded_changes_nothing) {
    // The recorder's input: python's wave module writes a second of samples.
    const std::string input = root_ + "/input.wav";
    // 256 times 125 bytes are 32000, or 16000 samples of two bytes on one channel, which at 16000
    // a second last the one second that the recorder shows later.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import wave\nw=wave.open('" + input +
                           "','wb')\nw.setnchannels(1)\nw.setsampwidth(2)\nw.setframerate(16000)\n"
                           "w.writeframes(bytes(range(256))*125)\nw.close()\"")
                              .c_str()),
              0);
    // The recorder takes its sound from this file, so the length it reports is known beforehand.
    sound::SelectCaptureBackend("file:" + input);
    // With 1 and 3 taken the next memo must be Sound2: the gap is filled, and the count does not
    // go on from the highest number.
    std::ofstream(root_ + "/My Documents/job/Sound1.wav") << "x";
    std::ofstream(root_ + "/My Documents/job/Sound3.wav") << "x";
    Show([&] {
        std::vector<std::wstring> items;
        {
            auto hook = Pick(L"Record", &items);
            // Closing the recorder without recording.
            Tap(kSound, [&](ui::Dialog& d) { d.PressCloseBox(); });
        }
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Record", L"Play", L"Remove"}));
        EXPECT_EQ(Text(kSound), L"");
        EXPECT_FALSE(Exists("/My Documents/job/Sound2.wav"));
        {
            auto hook = Pick(L"Record");
            Tap(kSound, [&](ui::Dialog& d) {
                d.PressButton(shell::VoiceRecorderForm::kRecordId);
                d.PressButton(shell::VoiceRecorderForm::kStopId);
                EXPECT_EQ(d.Item(shell::VoiceRecorderForm::kElapsedId)->GetText(), L"1 s");
                // The close box is enough to keep a finished recording; no OK is pressed, and the
                // path still reaches the slot.
                d.PressCloseBox();
            });
        }
        EXPECT_EQ(Text(kSound), L"\\My Documents\\job\\Sound2.wav");
        EXPECT_TRUE(Exists("/My Documents/job/Sound2.wav"));
        {
            auto hook = Pick(L"Remove");
            page_.List().ClickRowByUser(kSound);
        }
        EXPECT_EQ(Text(kSound), L"");
    });
}

TEST_F(AttributePageTest, the_large_keyboard_opens_at_once_and_its_result_ends_the_editor) {
    // Turns on what SetUp turned off; the editor then opens the keyboard by itself.
    StoreLargeKeyboard(true);
    CEditTextAttributeDlg editor;
    editor.label = L"Name";
    editor.value = L"Oak";
    std::vector<std::wstring> keyboardTexts;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        // Has to be in place before any events run, because the keyboard opens from a posted
        // message inside the loop below. It answers the keyboard, while the outer hook answers the
        // editor.
        ui::ScopedModalHook keyboard([&](ui::Dialog& k) {
            ASSERT_NE(dynamic_cast<CKeyboardDlg*>(&k), nullptr);
            keyboardTexts.push_back(k.Item(IDC_KEYBOARD_EDIT)->GetText());
            k.Item(IDC_KEYBOARD_EDIT)->SetText(L"Elm");
            k.PressButton(ui::IdOk);
        });
        // The rounds are limited, so the loop ends even when the editor stays open.
        for (int i = 0; i < 5 && !d.IsEnded(); ++i)
            ui::ProcessEvents(10); // the posted tap, then the posted result
    });
    // Nobody presses OK in the editor: accepting "Elm" in the keyboard ends it with IdOk and
    // stores the text.
    EXPECT_EQ(editor.DoModal(), ui::IdOk);
    EXPECT_EQ(keyboardTexts, std::vector<std::wstring>{L"Oak"});
    EXPECT_EQ(editor.value, L"Elm");
}

} // namespace
