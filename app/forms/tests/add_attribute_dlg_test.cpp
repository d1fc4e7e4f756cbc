/*
 * Drives the Add Attribute form through its controls and checks which boxes it shows, which
 * entries it refuses and what it leaves in its public members. Each test builds a form and passes
 * it to Run(), which shows it modally and calls the test's lambda while it is up; the lambda
 * types, picks and presses as a user would. Results that outlive the form, such as name, kind,
 * width and decimals, are read from its members once Run() has returned.
 */
#include "app/forms/add_attribute_dlg.h"
#include "app/forms/attribute_definitions.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/attribute_form_ids.h"
#include "app/map/vector_storage.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Fixes the program resources and the keyboard setting that the form depends on. Both are kept
// outside the fixture, so they are set anew before each test, and TearDown leaves the large
// keyboard on.
class AddAttributeDlgTest : public testing::Test {
protected:
    void SetUp() override {
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        SetLargeKeyboardSetting(nullptr, nullptr);
        StoreLargeKeyboard(false);
    }
    void TearDown() override { StoreLargeKeyboard(true); }

    // Runs `form`; `body` acts while it shows; the form's result.
    static int Run(CAddAttributeDlg& form, const std::function<void(CAddAttributeDlg&)>& body) {
        // DoModal returns only when the form has ended, so a body that just looks at the controls
        // has its form cancelled here. A body that pressed OK with success has already ended it,
        // and IdOk is then what Run returns.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            body(form);
            if (!shown.IsEnded())
                shown.PressButton(ui::IdCancel);
        });
        return form.DoModal();
    }
    static ui::ComboBox& Kinds(CAddAttributeDlg& f) { return *f.ItemAs<ui::ComboBox>(IDC_FIELD_KIND); }
    static ui::ComboBox& Names(CAddAttributeDlg& f) { return *f.ItemAs<ui::ComboBox>(IDC_FIELD_NAME); }
    static bool Shown(CAddAttributeDlg& f, int id) { return f.Item(id)->IsVisible(); }
};

TEST_F(AddAttributeDlgTest, controls_follow_the_kind) {
    struct Row {
        int kind;
        const wchar_t* name; // the name box after choosing the kind from a typed "Depth"
        bool width, decimals, nameEnabled;
        const wchar_t* widthLabel;
    };
    // The typed "Depth" shows whether a kind brings its own name. Image, voice and time replace it
    // with "Picture", "Sound" and "Time", and time also locks the box; the other five kinds leave
    // it alone. Only numeric shows the decimals.
    const Row rows[] = {
        {kKindText, L"Depth", true, false, true, L"Maximum characters:"},
        {kKindMenu, L"Depth", true, false, true, L"Maximum characters:"},
        {kKindImage, L"Picture", false, false, true, nullptr},
        {kKindVoice, L"Sound", false, false, true, nullptr},
        {kKindNumeric, L"Depth", true, true, true, L"Maximum digits:"},
        {kKindDate, L"Depth", false, false, true, nullptr},
        {kKindTime, L"Time", false, false, false, nullptr},
        {kKindYesNo, L"Depth", false, false, true, nullptr},
    };
    static const char* kNames[] = {"text", "menu", "image", "voice", "numeric", "date", "time", "yes_no"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        CAddAttributeDlg form(kGeometryPoint, 0, 0, 0);
        Run(form, [&](CAddAttributeDlg& f) {
            EXPECT_EQ(f.Caption(), L"Add Attribute");
            EXPECT_EQ(Kinds(f).GetCount(), 8);
            EXPECT_EQ(Names(f).GetCount(), 6);
            EXPECT_FALSE(Shown(f, IDC_MANDATORY));
            Names(f).TypeByUser(L"Depth");
            Kinds(f).PickByUser(row.kind);
            EXPECT_EQ(Names(f).GetText(), row.name);
            EXPECT_EQ(Names(f).IsEnabled(), row.nameEnabled);
            EXPECT_EQ(Shown(f, IDC_WIDTH), row.width);
            EXPECT_EQ(Shown(f, IDC_WIDTH_LABEL), row.width);
            EXPECT_EQ(Shown(f, IDC_DECIMALS), row.decimals);
            EXPECT_EQ(Shown(f, IDC_DECIMALS_LABEL), row.decimals);
            // Rows whose width label is hidden give no text to compare.
            if (row.widthLabel != nullptr) {
                EXPECT_EQ(f.Item(IDC_WIDTH_LABEL)->GetText(), row.widthLabel);
            }
            if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
                f.GrabToPng(std::string(keep) + "/add_attribute_" + kNames[row.kind] + ".png");
        });
    }
}

TEST_F(AddAttributeDlgTest, ok_stores_the_width_a_field_takes) {
    struct Row {
        const char* label;
        int restricted, integerWidth;
        int kind;
        const wchar_t *width, *decimals;
        int storedWidth, storedDecimals;
    };
    // The entered width counts digits, the stored one characters. Six digits become 7 with the
    // sign, and 8 with sign and point once there are decimals; the decimals lie within the six. An
    // integer in a MIF layer has no sign place and stays at 10. Text is stored as entered.
    const Row rows[] = {
        {"shp numeric", 0, 0, kKindNumeric, L"6", L"0", 7, 0},
        {"shp numeric with decimals", 0, 0, kKindNumeric, L"6", L"2", 8, 2},
        {"mif integer", 0, 1, kKindNumeric, nullptr, L"0", 10, 0},
        {"mif decimal", 0, 1, kKindNumeric, L"8", L"2", 10, 2},
        {"text", 0, 0, kKindText, L"40", nullptr, 40, 0},
        {"csv text keeps the default", 1, 0, kKindText, nullptr, nullptr, 15, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CAddAttributeDlg form(kGeometryPoint, 0, row.restricted, row.integerWidth);
        // A refused OK would leave the form open, Run would then cancel it, and the result would
        // be IdCancel instead of IdOk.
        EXPECT_EQ(Run(form, [&](CAddAttributeDlg& f) {
                      Names(f).TypeByUser(L"Depth");
                      // A null entry leaves the box to the form, which is how the last row gets
                      // its default of 15.
                      if (row.decimals != nullptr)
                          f.Item(IDC_DECIMALS)->SetText(row.decimals);
                      Kinds(f).PickByUser(row.kind);
                      if (row.width != nullptr)
                          f.Item(IDC_WIDTH)->SetText(row.width);
                      f.PressButton(ui::IdOk);
                  }),
                  ui::IdOk);
        EXPECT_EQ(form.name, L"Depth");
        EXPECT_EQ(form.kind, row.kind);
        EXPECT_EQ(form.width, row.storedWidth);
        EXPECT_EQ(form.decimals, row.storedDecimals);
    }
}

TEST_F(AddAttributeDlgTest, the_form_refuses_what_its_rules_refuse) {
    struct Row {
        const char* label;
        int integerWidth, kind;
        const wchar_t *name, *width, *decimals;
        const wchar_t* message;
    };
    // Most values lie one step past their limit: 11 characters in the name, 251 for text, 31 for a
    // menu, 16 digits. A MIF integer allows the single width 10, so 9 is refused. The decimals
    // must stay below the digits: with 4 digits the highest is 3.
    const Row rows[] = {
        {"no name", 0, kKindText, L"", L"10", L"0", L"Please enter attribute name."},
        {"long name", 0, kKindText, L"Elevenchars", L"10", L"0", L"Please enter no more than 10 characters."},
        {"wide text", 0, kKindText, L"Note", L"251", L"0", L"Please enter an integer between 1 and 250."},
        {"wide menu", 0, kKindMenu, L"Kind", L"31", L"0", L"Please enter an integer between 1 and 30."},
        {"long number", 0, kKindNumeric, L"Depth", L"16", L"0", L"Please enter an integer between 1 and 15."},
        {"mif integer", 1, kKindNumeric, L"Depth", L"9", L"0", L"Please enter an integer between 10 and 10."},
        {"decimals", 0, kKindNumeric, L"Depth", L"4", L"4", L"Please enter an integer between 0 and 3."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CAddAttributeDlg form(kGeometryPoint, 0, 0, row.integerWidth);
        ui::MessageBoxRecorder boxes;
        bool stayed = false;
        Run(form, [&](CAddAttributeDlg& f) {
            Kinds(f).PickByUser(row.kind);
            Names(f).SetText(row.name);
            f.Item(IDC_DECIMALS)->SetText(row.decimals);
            f.Item(IDC_WIDTH)->SetText(row.width);
            f.PressButton(ui::IdOk);
            // Read while the form is still up, because Run cancels it afterwards and IsEnded()
            // would then be true in every case.
            stayed = !f.IsEnded();
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(boxes.LastText(), row.message);
    }
}

TEST_F(AddAttributeDlgTest, special_and_automatic_names) {
    // An automatic GPS-quality name of a point layer hides the sizes and clears the mandatory flag.
    CAddAttributeDlg pdop(kGeometryPoint, 0, 0, 0);
    pdop.mandatory = 1;
    // A value unlike the default of 15, so that the check after OK shows that the hidden width box
    // did not write to the member.
    pdop.width = 12;
    EXPECT_EQ(Run(pdop, [&](CAddAttributeDlg& f) {
                  Names(f).TypeByUser(L"PDOP");
                  EXPECT_FALSE(Shown(f, IDC_WIDTH));
                  f.PressButton(ui::IdOk);
              }),
              ui::IdOk);
    EXPECT_EQ(pdop.mandatory, 0);
    EXPECT_EQ(pdop.width, 12);
    // On a line layer PDOP is no automatic field.
    CAddAttributeDlg line(kGeometryLine, 0, 0, 0);
    Run(line, [&](CAddAttributeDlg& f) {
        Names(f).TypeByUser(L"PDOP");
        EXPECT_TRUE(Shown(f, IDC_WIDTH));
    });
    // Image keeps a picked "Picture 3"; picking "Sound" chooses Voice; typing leaves Voice.
    CAddAttributeDlg media(kGeometryPoint, 0, 0, 0);
    media.mandatory = 1;
    Run(media, [&](CAddAttributeDlg& f) {
        // Entry 3 of the name list is "Picture 3" and entry 5 is "Sound". Picking Image again must
        // not put the plain "Picture" in its place, as it does with an ordinary name such as
        // "Depth".
        Names(f).PickByUser(3);
        EXPECT_EQ(Names(f).GetText(), L"Picture 3");
        EXPECT_EQ(Kinds(f).GetCurSel(), kKindImage);
        Kinds(f).PickByUser(kKindImage);
        EXPECT_EQ(Names(f).GetText(), L"Picture 3");
        Names(f).PickByUser(5);
        EXPECT_EQ(Kinds(f).GetCurSel(), kKindVoice);
        // One letter more and the name is no longer special, so the kind falls back to text and
        // the width box returns; without it the kind is Voice again.
        Names(f).TypeByUser(L"Soundx");
        EXPECT_EQ(Kinds(f).GetCurSel(), kKindText);
        EXPECT_TRUE(Shown(f, IDC_WIDTH));
        Names(f).TypeByUser(L"Sound");
        EXPECT_EQ(Kinds(f).GetCurSel(), kKindVoice);
        f.PressButton(ui::IdOk);
    });
    EXPECT_EQ(media.name, L"Sound");
    EXPECT_EQ(media.mandatory, 0);
}

TEST_F(AddAttributeDlgTest, restricted_layers_and_edit_mode) {
    CAddAttributeDlg csv(kGeometryPoint, 0, 1, 0);
    // A restricted layer offers four of the eight kinds and hides the width even for a menu, which
    // shows it elsewhere.
    Run(csv, [&](CAddAttributeDlg& f) {
        EXPECT_EQ(Kinds(f).GetCount(), 4);
        EXPECT_FALSE(Shown(f, IDC_WIDTH));
        Kinds(f).PickByUser(kKindMenu);
        EXPECT_FALSE(Shown(f, IDC_WIDTH));
    });
    CAddAttributeDlg edit(kGeometryPoint, 1, 0, 0);
    edit.editMode = 1;
    edit.name = L"Depth";
    edit.kind = kKindNumeric;
    edit.width = 6;
    edit.decimals = 1;
    // One recorder serves the whole run: the first two OK presses are refused and leave the form
    // open, so the third can go on with the same boxes.
    ui::MessageBoxRecorder boxes;
    Run(edit, [&](CAddAttributeDlg& f) {
        EXPECT_EQ(f.Item(ui::IdOk)->GetText(), L"Save");
        EXPECT_FALSE(Names(f).IsEnabled());
        EXPECT_FALSE(Kinds(f).IsEnabled());
        // A field that holds data cannot shrink.
        f.Item(IDC_WIDTH)->SetText(L"5");
        f.PressButton(ui::IdOk);
        EXPECT_EQ(boxes.LastText(), L"Please enter an integer between 6 and 15.");
        // With 9 digits the decimals may go up to 8. The lower bound is the 1 decimal the field
        // opened with, so going back to 0 is refused, although a new field may have 0.
        f.Item(IDC_WIDTH)->SetText(L"9");
        f.Item(IDC_DECIMALS)->SetText(L"0");
        f.PressButton(ui::IdOk);
        EXPECT_EQ(boxes.LastText(), L"Please enter an integer between 1 and 8.");
        f.Item(IDC_DECIMALS)->SetText(L"3");
        f.PressButton(ui::IdOk);
    });
    EXPECT_EQ(edit.width, 11); // 9 digits, sign and point
    EXPECT_EQ(edit.decimals, 3);
}

} // namespace
