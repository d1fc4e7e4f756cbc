/*
 * Drives a settings form through its data exchange as a user would: text goes into the controls, a
 * button or key is pressed, and then the message boxes, the focus, the result and the form's
 * members are compared. DoModal runs the form and calls the scripted hook while it is open, so
 * values seen inside the hook are copied to locals and checked after the run. A recorder collects
 * the message boxes. The form's starting values pass its own checks, so a test that changes one
 * field knows which check answers.
 */
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// A form on template 300 with the exchanges the logging pages use.
class SettingsDialog : public ui::Dialog {
public:
    SettingsDialog() : Dialog(300) {}
    std::wstring siteId = L"P1";
    int timeOnPoint = 5;
    double bearing = 0;
    int storeFixed = 0;
    int mode = 1;
    int direction = 1;
    std::wstring description;

    // One function serves both directions: it fills the controls when the form opens and reads
    // them back on OK. A length or range check directly follows the exchange of its own field,
    // because a failed check has to put the focus on that field and end the pass there. A new
    // field needs its check in the same place.
    void DoDataExchange(ui::DataExchange& dx) override {
        ui::DdxText(dx, 1000, siteId);
        ui::DdvMaxChars(dx, siteId, 255);
        ui::DdxText(dx, 1001, timeOnPoint);
        ui::DdvMinMax(dx, timeOnPoint, 1, 3600);
        ui::DdxText(dx, 1002, bearing);
        ui::DdvMinMax(dx, bearing, 0.0, 360.0);
        ui::DdxCheck(dx, 1003, storeFixed);
        // The value is the position in the radio group that starts at 1004: 0 stands for button
        // 1004 and 1 for button 1005.
        ui::DdxRadio(dx, 1004, mode);
        ui::DdxComboIndex(dx, 1006, direction);
        ui::DdxComboString(dx, 1007, description);
        ui::DdvMaxChars(dx, description, 255);
    }
};

TEST(DataExchange, refuses_bad_values_with_the_framework_messages_and_keeps_the_dialog_open) {
    ui_test::UseSampleResources();
    // The rows separate text that is not a number from a number out of range. 99999999999 does not
    // fit an int, so it gets the "enter an integer" message and not the range one; 1e400 overflows
    // a double in the same way. Blanks and tabs around a number are accepted, and so are the
    // limits 3600 and 360 themselves.
    struct Row {
        int field;
        std::wstring text;
        std::wstring message; // empty: accepted
    } rows[] = {
        {1001, L"0", L"Please enter an integer between 1 and 3600."},
        {1001, L"3601", L"Please enter an integer between 1 and 3600."},
        {1001, L"", L"Please enter an integer."},
        {1001, L"12a", L"Please enter an integer."},
        {1001, L"99999999999", L"Please enter an integer."},
        {1001, L" 3600 ", L""},
        {1002, L"360.5", L"Please enter a number between 0 and 360."},
        {1002, L"abc", L"Please enter a number."},
        {1002, L"0x10", L"Please enter a number."},
        {1002, L"1e400", L"Please enter a number."},
        {1002, L"360", L""},
        {1002, L" 12.5\t", L""},
        {1000, std::wstring(256, L'x'), L"Please enter no more than 255 characters."},
        {1000, std::wstring(255, L'x'), L""},
        {1007, std::wstring(256, L'd'), L"Please enter no more than 255 characters."},
    };
    for (const Row& r : rows) {
        // A new form and recorder for each row keep a refused value or an earlier message from
        // reaching the next row.
        SettingsDialog dlg;
        ui::MessageBoxRecorder boxes;
        bool endedByOk = false;
        bool focusOnField = false;
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            d.Item(r.field)->SetText(r.text);
            d.PressButton(ui::IdOk);
            // Both states are read right after OK, while the form is still up; once DoModal
            // returns, a refused form is closed as well.
            endedByOk = d.IsEnded();
            focusOnField = d.Item(r.field)->HasFocus();
        });
        int result = dlg.DoModal();
        if (r.message.empty()) {
            EXPECT_TRUE(boxes.Calls().empty()) << r.field;
            EXPECT_EQ(result, ui::IdOk);
        } else {
            // Stops the test here if there is no box, since Calls()[0] is read below.
            ASSERT_EQ(boxes.Calls().size(), 1u) << r.field;
            EXPECT_EQ(boxes.LastText(), r.message);
            EXPECT_EQ(boxes.Calls()[0].flags & ui::MbIconMask, ui::MbIconWarning);
            EXPECT_FALSE(endedByOk);
            EXPECT_TRUE(focusOnField) << r.field;
            EXPECT_EQ(result, ui::IdCancel); // the hook left it open
        }
    }
}

TEST(DataExchange, a_failure_stops_the_pass_before_the_later_fields) {
    ui_test::UseSampleResources();
    SettingsDialog dlg;
    ui::MessageBoxRecorder boxes;
    ui::ScopedModalHook hook([](ui::Dialog& d) {
        d.Item(1000)->SetText(L"B7");
        d.Item(1001)->SetText(L"0");
        d.Item(1002)->SetText(L"45");
        // The first OK fails on 1001, so the 45 already typed in 1002 is not asked about again; it
        // is taken by the second pass.
        d.PressButton(ui::IdOk);
        // The user corrects the field and presses OK again.
        d.Item(1001)->SetText(L"30");
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IdOk);
    // One box for two presses of OK: the first pass was refused and the second, with 30, went
    // through.
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(dlg.siteId, L"B7");
    EXPECT_EQ(dlg.timeOnPoint, 30);
    EXPECT_EQ(dlg.bearing, 45.0);
}

TEST(DataExchange, loads_values_and_takes_them_back_from_checks_radios_and_lists) {
    ui_test::UseSampleResources();
    SettingsDialog dlg;
    // Gives 32.80839895013123, one digit more than the form shows: the edit holds 15 significant
    // digits, 32.8083989501312.
    dlg.bearing = 10 * 3.280839895013123;
    dlg.direction = 1;
    dlg.mode = 1;
    std::wstring shownBearing;
    int limit = 0;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        shownBearing = d.Item(1002)->GetText();
        // The limit is already set on opening, because the length check also runs in the loading
        // pass and gives the edit its 255.
        limit = d.ItemAs<ui::Edit>(1000)->GetLimitText();
        EXPECT_EQ(d.ItemAs<ui::RadioButton>(1005)->GetCheck(), 1);
        EXPECT_EQ(d.ItemAs<ui::ComboBox>(1006)->GetLBText(d.ItemAs<ui::ComboBox>(1006)->GetCurSel()), L"Right");
        d.ItemAs<ui::RadioButton>(1004)->Click();
        d.ItemAs<ui::CheckBox>(1003)->Click();
        d.ItemAs<ui::ComboBox>(1006)->PickByUser(0);
        // More than the 255 allowed, but the next line replaces it before the form reads the
        // list's text, so no length message comes up.
        d.ItemAs<ui::ComboBox>(1007)->TypeByUser(std::wstring(300, L'z'));
        d.ItemAs<ui::ComboBox>(1007)->TypeByUser(L"Fence post");
        d.PressEnter();
    });
    EXPECT_EQ(dlg.DoModal(), ui::IdOk);
    EXPECT_EQ(shownBearing, L"32.8083989501312");
    EXPECT_EQ(limit, 255);
    EXPECT_EQ(dlg.mode, 0);
    EXPECT_EQ(dlg.storeFixed, 1);
    EXPECT_EQ(dlg.direction, 0);
    EXPECT_EQ(dlg.description, L"Fence post");
}

TEST(Dialog, cancel_and_escape_end_without_taking_values) {
    ui_test::UseSampleResources();
    // Way 0 presses Cancel and way 1 presses Escape; both must drop the 77 and leave the member at
    // 5.
    for (int way = 0; way < 2; ++way) {
        SettingsDialog dlg;
        ui::ScopedModalHook hook([way](ui::Dialog& d) {
            d.Item(1001)->SetText(L"77");
            if (way == 0)
                d.PressButton(ui::IdCancel);
            else
                d.PressEscape();
            EXPECT_TRUE(d.IsEnded());
        });
        EXPECT_EQ(dlg.DoModal(), ui::IdCancel);
        EXPECT_EQ(dlg.timeOnPoint, 5);
        EXPECT_FALSE(dlg.IsCreated());
    }
}

TEST(Dialog, missing_template_fails_the_run) {
    ui_test::UseSampleResources();
    ui::Dialog dlg(4711);
    // With no template 4711 there is no form to run, and -1 differs from both IdOk and IdCancel.
    EXPECT_EQ(dlg.DoModal(), -1);
}

} // namespace
