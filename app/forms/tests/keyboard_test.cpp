/*
 * Drives the on-screen keyboard dialogs with simulated stylus taps and checks the text they hand
 * back, the tap rule that opens them from a form's edit box, and the stored setting that chooses
 * between them and the system input panel. A modal hook is installed before DoModal and runs while
 * the dialog is open; much of what it sees is copied into locals and checked after the dialog has
 * closed. Letter case and alphabet outlive a single dialog, and the setting and the panel are
 * shared too, so the fixture puts them back around the tests.
 */
#include "app/forms/form_ids.h"
#include "app/forms/geo_edit.h"
#include "app/forms/input_panel_switch.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/keyboard_settings_page.h"
#include "app/forms/keyboard_tap.h"

#include "platform/shell/input_panel.h"
#include "platform/ui/buttons.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class KeyboardTest : public testing::Test {
protected:
    // Clears the case and alphabet kept from an earlier keyboard and turns the large keyboard on;
    // a test that needs it off has to store that itself.
    void SetUp() override {
        ui::ResourceModule* m = ui::ResourceModule::Embedded("rudizodiv");
        ASSERT_NE(m, nullptr);
        ui::SetProgramResources(m);
        CKeyboardDlg::ResetState();
        StoreLargeKeyboard(true);
    }
    // A test may end with the panel still up, and the next one must not start that way.
    void TearDown() override { shell::InputPanel::Show(false); }
};

// A tap in the middle of a control of the dialog, as the user gives it.
void Tap(ui::Dialog& d, int id, bool twice = false) {
    ui::Control* c = d.Item(id);
    // A failed ASSERT leaves only this function; the calling hook goes on without the tap.
    ASSERT_NE(c, nullptr) << id;
    const ui::Rect r = c->GetWindowRect();
    const ui::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (twice)
        ui::SimulateDoubleTap(d, p);
    else
        ui::SimulateTap(d, p);
}

// Key ids are consecutive and k counts from 0. The caption comes back as stored, so the ampersand
// key reads "&&".
std::wstring KeyText(ui::Dialog& d, int k) {
    return d.Item(IDC_KEYBOARD_FIRST_KEY + k)->GetText();
}

// The first key of a letter or punctuation mark.
int KeyOf(ui::Dialog& d, const std::wstring& text) {
    // Compares with the captions shown at this moment: after CapsLock "p" is no longer found, but
    // "P" is. The result is a control id for Tap, not a key index.
    for (int k = 0; k < CKeyboardDlg::kCharacterKeys; ++k)
        if (KeyText(d, k) == text)
            return IDC_KEYBOARD_FIRST_KEY + k;
    // Fails the test but still returns an existing key's id, so the caller can carry on.
    ADD_FAILURE() << "no key " << testing::PrintToString(text);
    return IDC_KEYBOARD_FIRST_KEY;
}

void Activate(ui::Dialog& d) {
    d.SetForeground();
    ui::ProcessEvents();
}

TEST_F(KeyboardTest, english_keys_are_the_letters_then_punctuation_and_capslock_takes_the_alphabet_key_place) {
    std::wstring keys, upper;
    bool alphabetShown = true;
    ui::Rect caps, alphabet;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        // English fills 42 keys, 26 letters and then 16 punctuation marks, read in key order with
        // a blank after each.
        for (int k = 0; k < CKeyboardDlg::kCharacterKeys; ++k)
            keys += KeyText(d, k) + L" ";
        alphabetShown = d.Item(IDC_KEYBOARD_ALPHABET)->IsVisible();
        caps = d.Item(IDC_KEYBOARD_CAPSLOCK)->GetWindowRect();
        alphabet = d.Item(IDC_KEYBOARD_ALPHABET)->GetWindowRect();
        // Pictures are saved only when the variable names a folder.
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            d.GrabToPng(std::string(keep) + "/keyboard_english.png");
        Tap(d, IDC_KEYBOARD_CAPSLOCK);
        for (int k = 0; k < CKeyboardDlg::kCharacterKeys; ++k)
            upper += KeyText(d, k) + L" ";
    });
    CKeyboardDlg keyboard(L"");
    keyboard.DoModal();
    EXPECT_EQ(keys, L"a b c d e f g h i j k l m n o p q r s t u v w x y z . , * / ? ( ) @ ! ' $ \" : - + # ");
    EXPECT_EQ(upper, L"A B C D E F G H I J K L M N O P Q R S T U V W X Y Z . , * / ? ( ) @ ! ' $ \" : - + # ");
    EXPECT_FALSE(alphabetShown);
    // CapsLock grew upwards: its top moved by its height less 2, its height doubled less 4.
    const int h = alphabet.Height(); // both keys share their template height
    EXPECT_EQ(caps.Height(), 2 * (h - 2));
    EXPECT_EQ(caps.left, alphabet.left);
    EXPECT_FALSE(CKeyboardDlg::LowerCase()); // the case outlives the keyboard
    std::wstring next;
    // Keys 0 and 25 are the first and last letters. A new keyboard starts in capitals because the
    // case belongs to the class, not to one dialog.
    ui::ScopedModalHook again([&](ui::Dialog& d) { next = KeyText(d, 0) + KeyText(d, 25); });
    CKeyboardDlg second(L"");
    second.DoModal();
    EXPECT_EQ(next, L"AZ");
}

// Traced from "Mast ": p, t, t, 7, a blank and # give "Mast ptt7 #". Left steps before the #,
// Backspace takes the blank, Right steps past the # again and + is added, leaving "Mast ptt7#+".
// After Cancel, GetText still returns the text given to the constructor.
TEST_F(KeyboardTest, keys_type_into_the_edit_and_ok_returns_its_text) {
    for (bool ok : {true, false}) {
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            Activate(d);
            Tap(d, KeyOf(d, L"p"));
            Tap(d, KeyOf(d, L"t"), true); // a double tap is two taps
            Tap(d, IDC_KEYBOARD_DIGIT_0 + 7);
            Tap(d, IDC_KEYBOARD_SPACE);
            Tap(d, KeyOf(d, L"#"));
            Tap(d, IDC_KEYBOARD_LEFT);
            Tap(d, IDC_KEYBOARD_BACKSPACE); // the blank before "#"
            Tap(d, IDC_KEYBOARD_RIGHT);
            Tap(d, KeyOf(d, L"+"));
            d.PressButton(ok ? ui::IdOk : ui::IdCancel);
        });
        CKeyboardDlg keyboard(L"Mast ");
        EXPECT_EQ(keyboard.DoModal(), ok ? ui::IdOk : ui::IdCancel);
        EXPECT_EQ(keyboard.GetText(), ok ? L"Mast ptt7#+" : L"Mast ");
    }
}

TEST_F(KeyboardTest, latitude_keyboard_keeps_the_edit_rules_and_its_selection) {
    int beeps = 0;
    ui::ScopedBeepHook bell([&](unsigned) { ++beeps; });
    std::pair<int, int> afterDigits;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        Activate(d);
        auto* edit = d.ItemAs<CGeoEdit>(IDC_KEYBOARD_EDIT);
        ASSERT_NE(edit, nullptr);
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            d.GrabToPng(std::string(keep) + "/keyboard_latitude.png");
        // With the field selected the digits replace 12. Tapping a key must not disturb the edit's
        // selection, or the 7 would not land after the 4.
        ASSERT_TRUE(edit->SelectField(CGeoEdit::Degrees));
        Tap(d, IDC_KEYBOARD_DIGIT_0 + 4);
        Tap(d, IDC_KEYBOARD_DIGIT_0 + 7); // 47: on to the minutes
        int s = 0, e = 0;
        edit->GetSel(s, e);
        afterDigits = {s, e};
        edit->SelectField(CGeoEdit::Letter);
        Tap(d, KeyOf(d, L"e")); // refused
        // The key shows a small s, yet the edit ends up with a capital S. The single beep counted
        // below is for the e.
        Tap(d, KeyOf(d, L"s"));
        d.PressButton(ui::IdOk);
    });
    CLatKeyboardDlg keyboard(L" 12\u00B0 30' 0.00000\" N", true);
    EXPECT_EQ(keyboard.DoModal(), ui::IdOk);
    // Counting from the leading blank at 0, the degrees are at 1 and 2, their sign at 3, a blank
    // at 4 and the minutes at 5 and 6, so the selection runs from 5 up to but not including 7.
    EXPECT_EQ(afterDigits, std::make_pair(5, 7));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(keyboard.GetText(), L" 47\u00B0 30' 0.00000\" S");
}

// A language of 20 letters: the alphabet key shows and switches to the Latin letters, and more
// punctuation keys follow the letters (the ampersand among them, shown as itself).
TEST_F(KeyboardTest, a_language_with_its_own_letters_switches_to_latin_and_back) {
    std::string text = "STRINGTABLE\n    241 \"Latin\"\n    245 \"Greek\"\n";
    const std::string upper[] = {"Α","Β","Γ","Δ","Ε","Ζ","Η","Θ","Ι","Κ","Λ","Μ","Ν","Ξ","Ο","Π","Ρ","Σ","Τ","Υ"}, lower[] = {"α","β","γ","δ","ε","ζ","η","θ","ι","κ","λ","μ","ν","ξ","ο","π","ρ","σ","τ","υ"};
    // Capitals take the string ids from 840 and small letters those from 882, in the same order.
    for (int i = 0; i < 20; ++i)
        text += "    " + std::to_string(840 + i) + " \"" + upper[i] + "\"\n    " + std::to_string(882 + i) + " \"" +
                lower[i] + "\"\n";
    // A blank follows the twentieth letter in both lists, at 840 + 20 and 882 + 20; punctuation is
    // then expected from key 20 on.
    text += "    860 \" \"\n    902 \" \"\nEND\n";
    std::unique_ptr<ui::ResourceModule> greek = ui::ResourceModule::Parse(text);
    ASSERT_NE(greek, nullptr);
    // Only a plain pointer is passed and greek keeps the ownership, so the setting is cleared
    // again before greek is destroyed at the end of the test.
    ui::SetCurrentResources(greek.get());
    std::wstring first, ampersand, latin, typed;
    bool alphabetShown = false;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        Activate(d);
        alphabetShown = d.Item(IDC_KEYBOARD_ALPHABET)->IsVisible();
        first = KeyText(d, 0) + KeyText(d, 19) + KeyText(d, 20) + L" " + d.Item(IDC_KEYBOARD_ALPHABET)->GetText();
        ampersand = KeyText(d, 40);
        Tap(d, IDC_KEYBOARD_FIRST_KEY + 1);
        Tap(d, IDC_KEYBOARD_FIRST_KEY + 40);
        Tap(d, IDC_KEYBOARD_ALPHABET);
        // Latin has 26 letters, so the full stop moves from key 20 to key 26, and the last key,
        // 41, is the #.
        latin = KeyText(d, 0) + KeyText(d, 25) + KeyText(d, 26) + KeyText(d, 41) + L" " +
                d.Item(IDC_KEYBOARD_ALPHABET)->GetText();
        // The same key typed a beta before the switch and types b now; the text already in the
        // edit stays.
        Tap(d, IDC_KEYBOARD_FIRST_KEY + 1);
        Tap(d, IDC_KEYBOARD_ALPHABET);
        d.PressButton(ui::IdOk);
    });
    CKeyboardDlg keyboard(L"");
    keyboard.DoModal();
    ui::SetCurrentResources(nullptr);
    EXPECT_TRUE(alphabetShown);
    EXPECT_EQ(first, L"\u03b1\u03c5. Greek");
    EXPECT_EQ(ampersand, L"&&"); // an ampersand, not a mnemonic mark
    EXPECT_EQ(latin, L"az.# Latin");
    EXPECT_EQ(keyboard.GetText(), L"\u03b2&b");
    EXPECT_FALSE(CKeyboardDlg::LatinAlphabet());
}

// A form as the later Parts write it: its pre-translation hands every event to the keyboard rule.
class TapForm : public ui::Dialog {
public:
    // The kind given to the geo box decides its keyboard: a tap on it is expected to open
    // CLonKeyboardDlg.
    TapForm() : Dialog(TapTemplate()), geo(CGeoEdit::Longitude) {}
    static const ui::DialogTemplate& TapTemplate() {
        // Static because the returned reference points into the module, which must outlive the
        // forms built from it.
        static std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::Parse(R"(
DIALOG 1 0 0 150 80
BEGIN
    EDITTEXT 1000 5 5 140 14
    EDITTEXT 1001 5 25 140 14
    EDITTEXT 1002 5 45 140 14 READONLY
END
)");
        return *module->FindDialog(1);
    }
    bool OnInitDialog() override {
        Attach(1000, name);
        Attach(1001, geo);
        Attach(1002, locked);
        // Only the name box is tied to the system panel, so a test can move the focus to the geo
        // box to see the panel go down.
        ShowInputPanelOnFocus(*this, 1000);
        OnNotify(1000, ui::Notify::Change, [this] { ++changes; });
        return Dialog::OnInitDialog();
    }
    bool PreTranslateInput(const ui::InputEvent& e) override {
        // A result other than 0 is the button that closed a keyboard, so the event is used up and
        // must not reach the box as well. With 0 the next box is tried, and in the end the dialog
        // handles the event itself.
        for (ui::Edit* edit : {&name, static_cast<ui::Edit*>(&geo), &locked})
            if (int result = OpenKeyboardOnTap(e, *edit, keyboardOpen)) {
                results.push_back(result);
                return true;
            }
        return Dialog::PreTranslateInput(e);
    }
    // Shared by the three boxes, so a keyboard opened from one of them blocks a second from the
    // others.
    static inline bool keyboardOpen = false;
    ui::Edit name, locked;
    CGeoEdit geo;
    std::vector<int> results;
    int changes = 0;
};

TEST_F(KeyboardTest, a_tap_on_a_form_box_opens_the_keyboard_once_and_the_box_takes_its_text) {
    TapForm form;
    ASSERT_TRUE(form.CreateModeless());
    Activate(form);
    form.name.SetText(L"old");
    form.geo.SetText(L" 10\u00B0 00' 0.00000\" E");
    // Cleared so that setting the starting texts does not count as a change.
    form.changes = 0;
    std::vector<std::string> opened;
    // Differs from the expected 0, so a nested call that was not made would show.
    int nestedResult = -1;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        opened.push_back(dynamic_cast<CLonKeyboardDlg*>(&d) ? "longitude" : "text");
        // While a keyboard is open, a second tap opens no other.
        ui::InputEvent again;
        again.kind = ui::InputEvent::StylusDown;
        again.target = &form.name;
        nestedResult = OpenKeyboardOnTap(again, form.name, TapForm::keyboardOpen);
        d.Item(IDC_KEYBOARD_EDIT)->SetText(opened.back() == "text" ? L"new" : L" 11\u00B0 00' 0.00000\" W");
        d.PressButton(opened.size() == 3 ? ui::IdCancel : ui::IdOk);
    });
    Tap(form, 1000);
    EXPECT_EQ(form.name.GetText(), L"new");
    EXPECT_TRUE(form.name.GetModify());
    // The keyboard's text arrives as a single change and marks the box as modified, like typing by
    // the user.
    EXPECT_EQ(form.changes, 1);
    Tap(form, 1001);
    EXPECT_EQ(form.geo.GetText(), L" 11\u00B0 00' 0.00000\" W");
    Tap(form, 1002); // read-only: the box's own tap
    Tap(form, 1000); // cancelled: the box keeps its text
    EXPECT_EQ(form.name.GetText(), L"new");
    EXPECT_EQ(opened, (std::vector<std::string>{"text", "longitude", "text"}));
    // Three results for four taps: the read-only box yields 0, which the form does not record.
    EXPECT_EQ(form.results, (std::vector<int>{ui::IdOk, ui::IdOk, ui::IdCancel}));
    EXPECT_EQ(nestedResult, 0);
    EXPECT_FALSE(TapForm::keyboardOpen);
    EXPECT_FALSE(shell::InputPanel::IsVisible());
}

TEST_F(KeyboardTest, with_the_setting_off_the_box_raises_the_input_panel_and_lowers_only_its_own) {
    StoreLargeKeyboard(false);
    TapForm form;
    ASSERT_TRUE(form.CreateModeless());
    Activate(form);
    int keyboards = 0;
    ui::ScopedModalHook hook([&](ui::Dialog&) { ++keyboards; });
    // No keyboard takes the tap now, so it reaches the box, and the focus it gives raises the
    // panel.
    Tap(form, 1000);
    EXPECT_EQ(keyboards, 0);
    EXPECT_TRUE(form.name.HasFocus());
    EXPECT_TRUE(shell::InputPanel::IsVisible());
    form.geo.SetFocus();
    EXPECT_FALSE(shell::InputPanel::IsVisible());
    // The user's own panel stays up.
    shell::InputPanel::Show(true);
    // The panel was already up when the box got the focus, so the box does not lower it on losing
    // the focus.
    form.name.SetFocus();
    form.geo.SetFocus();
    EXPECT_TRUE(shell::InputPanel::IsVisible());
    // A direct call to lower the panel keeps to the same rule.
    ShowInputPanel(false);
    EXPECT_TRUE(shell::InputPanel::IsVisible());
}

TEST_F(KeyboardTest, settings_page_shows_and_stores_the_large_keyboard_switch) {
    // Both starting values are run, so loading and storing are checked in either direction.
    for (bool start : {true, false}) {
        StoreLargeKeyboard(start);
        CKeyboardSettingsPage page;
        ui::PropertySheet sheet(L"Options");
        sheet.AddPage(page);
        int shown = -1;
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            auto* box = page.ItemAs<ui::CheckBox>(IDC_USE_LARGE_KEYBOARD);
            ASSERT_NE(box, nullptr);
            shown = box->GetCheck();
            box->SetCheck(start ? 0 : 1);
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(sheet.DoModal(), ui::IdOk);
        EXPECT_EQ(shown, start ? 1 : 0);
        EXPECT_EQ(LargeKeyboardOn(), !start);
        EXPECT_EQ(page.TabText(), L"Keyboard");
    }
}

} // namespace
