/*
 * Tests the latitude and longitude edit by sending keys and taps to a real dialog and looking at
 * the text, the selection and the number of beeps. The text is a row of digit fields and one
 * letter, held apart by signs and blanks that the user must not be able to remove. A small helper
 * opens the dialog, gives it the foreground and counts beeps, so a test can start from a known
 * angle and a known field. The last test follows the angle through the data exchange in both
 * directions, including texts that cannot be read.
 */
#include "app/forms/geo_edit.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const ui::DialogTemplate& GeoTemplate() {
    // The module is static so that it is parsed once and the returned reference stays valid for
    // each dialog built from it.
    static std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::Parse(R"(
DIALOG 1 0 0 150 60
CAPTION "Position"
BEGIN
    EDITTEXT 1000 5 5 140 14
    DEFPUSHBUTTON 1 5 30 50 14 "OK"
END
)");
    return *module->FindDialog(1);
}

// A dialog with one latitude or longitude edit, as the owners of the control write it.
class GeoDialog : public ui::Dialog {
public:
    GeoDialog(int kind, double value) : Dialog(GeoTemplate()), edit(kind), angle(value) {}
    bool OnInitDialog() override {
        // The edit object takes over control 1000 before the base class continues with its own
        // initialisation. The tests find the angle's text there as soon as the dialog is open,
        // without asking for it.
        Attach(1000, edit);
        return Dialog::OnInitDialog();
    }
    void DoDataExchange(ui::DataExchange& dx) override {
        // The letters come from the edit itself, so the same dialog serves latitude with N and S
        // and longitude with E and W.
        DDX_GeoCoordinate(dx, 1000, angle, edit.PositiveLetter(), edit.NegativeLetter(), 1, 0);
    }
    CGeoEdit edit;
    double angle;
};

// Holds one shown dialog and its beep count. The beep hook keeps the address of this object, so it
// must stay where it was created and not be copied or moved.
struct Open {
    GeoDialog dialog;
    int beeps = 0;
    ui::ScopedBeepHook bell{[this](unsigned) { ++beeps; }};
    Open(int kind, double angle) : dialog(kind, angle) {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show();
        dialog.SetForeground(); // focus changes reach the controls of the active window only
        // Pending window events are handled here, so that the dialog has settled before keys are
        // sent.
        ui::ProcessEvents();
    }
    std::pair<int, int> Sel() const {
        int s = 0, e = 0;
        dialog.edit.GetSel(s, e);
        return {s, e};
    }
    void Type(const std::wstring& keys) {
        for (wchar_t c : keys) {
            // Digits and letters get a key code as well as a character; other characters, such as
            // a point or the degree sign, are sent with code 0. Both cases of a letter share one
            // code and differ in the character alone.
            int vk = c >= L'0' && c <= L'9' ? ui::Vk0 + (c - L'0') : 0;
            if (c >= L'a' && c <= L'z')
                vk = ui::VkA + (c - L'a');
            if (c >= L'A' && c <= L'Z')
                vk = ui::VkA + (c - L'A');
            ui::SimulateKey(dialog.edit, vk, c);
        }
    }
};

// " 45° 30' 0.00000\" N": degrees 1-3, minutes 5-7, whole seconds 9-10, decimals 11-16, letter 18-19.
TEST(CGeoEdit, typing_fills_the_selected_field_and_moves_on_when_it_is_complete) {
    // In a latitude "45" completes the degrees and selects the minutes at 5-7. In a longitude "12"
    // leaves the caret at 3, waiting for a third digit, and "123" selects the minutes at 6-8, one
    // place further because the text has grown. A minute of 7 moves on at once. Four decimals wait
    // at 15, and the fifth selects the letter. Characters that do not belong in the field leave
    // text and selection alone and beep once each, so "xE" in a latitude beeps twice.
    struct Row {
        int kind;
        double angle;
        CGeoEdit::Field field;
        const wchar_t* typed;
        const wchar_t* text;
        std::pair<int, int> selection;
        int beeps;
    } rows[] = {
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Degrees, L"4", L" 4\u00B0 30' 0.00000\" N", {2, 2}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Degrees, L"45", L" 45\u00B0 30' 0.00000\" N", {5, 7}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Degrees, L"9", L" 9\u00B0 30' 0.00000\" N", {2, 2}, 0},
        {CGeoEdit::Longitude, 12.0, CGeoEdit::Degrees, L"12", L" 12\u00B0 00' 0.00000\" E", {3, 3}, 0},
        {CGeoEdit::Longitude, 12.0, CGeoEdit::Degrees, L"123", L" 123\u00B0 00' 0.00000\" E", {6, 8}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Minutes, L"7", L" 45\u00B0 7' 0.00000\" N", {8, 9}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Minutes, L"05", L" 45\u00B0 05' 0.00000\" N", {7, 7}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::WholeSeconds, L"36", L" 45\u00B0 30' 36.00000\" N", {12, 17}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::SecondDecimals, L"1234", L" 45\u00B0 30' 0.1234\" N", {15, 15}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::SecondDecimals, L"12345", L" 45\u00B0 30' 0.12345\" N", {18, 19}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Letter, L"s", L" 45\u00B0 30' 0.00000\" S", {19, 19}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Letter, L"xE", L" 45\u00B0 30' 0.00000\" N", {18, 19}, 2},
        {CGeoEdit::Longitude, -0.5, CGeoEdit::Letter, L"e", L" 0\u00B0 30' 0.00000\" E", {18, 18}, 0},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Degrees, L"a.- \u00B0", L" 45\u00B0 30' 0.00000\" N", {1, 3}, 5},
        {CGeoEdit::Latitude, 45.5, CGeoEdit::Minutes, L"n", L" 45\u00B0 30' 0.00000\" N", {5, 7}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.angle << " field " << r.field << " typed " << r.typed);
        // A new dialog for each row puts text, selection and beep count back to their starting
        // values.
        Open open(r.kind, r.angle);
        // The whole field is selected, so the first character typed replaces its old content.
        ASSERT_TRUE(open.dialog.edit.SelectField(r.field));
        open.Type(r.typed);
        EXPECT_EQ(open.dialog.edit.GetText(), r.text);
        EXPECT_EQ(open.Sel(), r.selection);
        EXPECT_EQ(open.beeps, r.beeps);
    }
}

TEST(CGeoEdit, arrows_jump_fields_and_keys_that_would_remove_a_separator_beep) {
    const std::wstring shown = L" 45\u00B0 30' 0.00000\" N";
    // In the text above, the degree sign is at 3, blanks are at 4, 8 and 17, and the point is at
    // 10. Delete at 3 or Backspace at 5 would remove one of these, so the key beeps and nothing
    // changes; a selection that spans one, such as 2-4 or 1-9, is treated alike. Backspace at 3
    // removes just the digit 5, and Delete on 1-3 empties the degrees but leaves their sign.
    struct Row {
        std::pair<int, int> from;
        int vk;
        std::pair<int, int> to; // {-1, -1}: the edit's own handling, not looked at
        const wchar_t* text;
        int beeps;
    } rows[] = {
        {{1, 3}, ui::VkRight, {5, 7}, nullptr, 0},    {{5, 7}, ui::VkRight, {9, 10}, nullptr, 0},
        {{9, 10}, ui::VkRight, {11, 16}, nullptr, 0}, {{11, 16}, ui::VkRight, {18, 19}, nullptr, 0},
        {{4, 4}, ui::VkLeft, {1, 3}, nullptr, 0},     {{8, 8}, ui::VkLeft, {5, 7}, nullptr, 0},
        {{11, 11}, ui::VkLeft, {9, 10}, nullptr, 0},  {{17, 17}, ui::VkLeft, {11, 16}, nullptr, 0},
        {{2, 4}, ui::VkDelete, {2, 4}, nullptr, 1},   {{3, 3}, ui::VkDelete, {3, 3}, nullptr, 1},
        {{17, 17}, ui::VkDelete, {17, 17}, nullptr, 1}, {{5, 5}, ui::VkBack, {5, 5}, nullptr, 1},
        {{11, 11}, ui::VkBack, {11, 11}, nullptr, 1}, {{0, 0}, ui::VkBack, {0, 0}, nullptr, 1},
        {{1, 9}, ui::VkBack, {1, 9}, nullptr, 1},
        {{3, 3}, ui::VkBack, {-1, -1}, L" 4\u00B0 30' 0.00000\" N", 0},
        {{1, 3}, ui::VkDelete, {-1, -1}, L" \u00B0 30' 0.00000\" N", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from.first << "-" << r.from.second << " key " << r.vk);
        Open open(CGeoEdit::Latitude, 45.5);
        ASSERT_EQ(open.dialog.edit.GetText(), shown);
        open.dialog.edit.SetSel(r.from.first, r.from.second);
        ui::SimulateKey(open.dialog.edit, r.vk);
        if (r.to.first >= 0) {
            EXPECT_EQ(open.Sel(), r.to);
        }
        // A null text in the row means that the key must leave the text as it was.
        EXPECT_EQ(open.dialog.edit.GetText(), r.text ? std::wstring(r.text) : shown);
        EXPECT_EQ(open.beeps, r.beeps);
    }
}

TEST(CGeoEdit, gaining_the_focus_or_a_tap_selects_a_field) {
    Open open(CGeoEdit::Latitude, 45.5);
    // The focus goes to the button first, so that the edit really gains it in the next step.
    open.dialog.Item(1)->SetFocus();
    open.dialog.edit.SetFocus();
    EXPECT_EQ(open.Sel(), std::make_pair(1, 3));
    const ui::Rect r = open.dialog.edit.GetClientRect();
    // A tap near the right end puts the caret in the letter.
    ui::SimulateTap(open.dialog.edit, {r.right - 2, r.Height() / 2});
    // The tap would leave a bare caret, but the selection has been widened to the whole letter
    // field.
    EXPECT_EQ(open.dialog.edit.ClassifySelection(open.Sel().first, open.Sel().second), CGeoEdit::Letter);
    EXPECT_EQ(open.Sel(), std::make_pair(18, 19));
}

// Whatever the user does, the text keeps its separators and blanks in order, and the letter field
// holds nothing but one of the control's letters.
TEST(CGeoEdit, random_input_never_moves_a_separator_or_puts_a_foreign_letter) {
    // The fixed seed makes the run repeatable, so the step number in a failure message can be
    // reached again.
    std::mt19937 random(20261217);
    const std::wstring typed = L"0123456789nsNSewxE.' \"\u00B0-+";
    const int keys[] = {ui::VkLeft, ui::VkRight, ui::VkDelete, ui::VkBack, ui::VkHome, ui::VkEnd};
    for (int kind : {CGeoEdit::Latitude, CGeoEdit::Longitude}) {
        // The two starting angles differ in form: a negative one with two digits of degrees, and a
        // positive one with three.
        Open open(kind, kind == CGeoEdit::Latitude ? -12.5833 : 171.25);
        open.dialog.edit.SetFocus();
        const ui::Rect r = open.dialog.edit.GetClientRect();
        const std::wstring letters{open.dialog.edit.PositiveLetter(), open.dialog.edit.NegativeLetter()};
        for (int step = 0; step < 3000; ++step) {
            // About a quarter of the steps are taps and a quarter are editing keys; the remaining
            // half type one character, which may or may not be allowed.
            switch (random() % 4) {
            case 0:
                ui::SimulateTap(open.dialog.edit, {static_cast<int>(random() % r.Width()), r.Height() / 2});
                break;
            case 1:
                ui::SimulateKey(open.dialog.edit, keys[random() % std::size(keys)]);
                break;
            default:
                open.Type(std::wstring(1, typed[random() % typed.size()]));
                break;
            }
            const std::wstring text = open.dialog.edit.GetText();
            // With the digits taken out, " 45° 30' 0.00000\" N" leaves eight signs and blanks and
            // then the letter. Digits may come and go freely, but those eight must stay in this
            // order.
            std::wstring skeleton;
            for (wchar_t c : text)
                if (c < L'0' || c > L'9')
                    skeleton += c;
            // This check must come first: it also guarantees the eight characters that the next
            // substr skips. The letter may be missing, since the user can delete it.
            ASSERT_EQ(skeleton.substr(0, 8), L" \u00B0 ' .\" ") << "step " << step;
            const std::wstring letter = skeleton.substr(8);
            ASSERT_TRUE(letter.empty() || (letter.size() == 1 && letters.find(letter[0]) != std::wstring::npos))
                << "step " << step;
        }
    }
}

TEST(DDX_GeoCoordinate, shows_the_angle_and_takes_back_only_a_text_that_reads) {
    // 180° 30' E is read as 180.5 and brought back into range as -179.5, while 181° is refused.
    // Also refused are 60 minutes, a latitude of 91°, the letter E in a latitude and a missing
    // letter.
    struct Row {
        int kind;
        const wchar_t* text;
        bool reads;
        double angle;
    } rows[] = {
        {CGeoEdit::Latitude, L" 45\u00B0 30' 0.00000\" S", true, -45.5},
        {CGeoEdit::Longitude, L" 180\u00B0 30' 0.00000\" E", true, -179.5},
        {CGeoEdit::Latitude, L" 45\u00B0 60' 0.00000\" N", false, 0},
        {CGeoEdit::Longitude, L" 181\u00B0 00' 0.00000\" E", false, 0},
        {CGeoEdit::Latitude, L" 91\u00B0 00' 0.00000\" N", false, 0},
        {CGeoEdit::Latitude, L" 45\u00B0 30' 0.00000\" E", false, 0},
        {CGeoEdit::Latitude, L" 45\u00B0 30' 0.00000\" ", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.kind == CGeoEdit::Latitude ? "latitude " : "longitude ")
                                        << testing::PrintToString(std::wstring(r.text)));
        ui::MessageBoxRecorder messages;
        // The seconds, 59.999996, round to 60.00000 at five decimals. They carry into the minutes,
        // so the edit shows 12° 35' 0.00000\" rather than 60 seconds.
        Open open(r.kind, 12.0 + 34.0 / 60 + 59.999996 / 3600);
        EXPECT_EQ(open.dialog.edit.GetText(),
                  r.kind == CGeoEdit::Latitude ? L" 12\u00B0 35' 0.00000\" N" : L" 12\u00B0 35' 0.00000\" E");
        const double before = open.dialog.angle;
        open.dialog.edit.SetText(r.text);
        // The focus is moved away so that, after a failed read, finding it in the edit proves that
        // the exchange put it back.
        open.dialog.Item(1)->SetFocus();
        EXPECT_EQ(open.dialog.UpdateData(true), r.reads);
        // A text that cannot be read leaves the dialog's angle untouched.
        EXPECT_EQ(open.dialog.angle, r.reads ? r.angle : before);
        // A failed read opens no message box; the caller learns of it from the return value, and
        // the user sees the focus return to the edit.
        EXPECT_TRUE(messages.Calls().empty());
        if (!r.reads) {
            EXPECT_TRUE(open.dialog.edit.HasFocus());
        }
    }
}

} // namespace
