/*
 * Runs a full-screen keyboard whose buttons feed simulated keys to an edit box. A stylus press is
 * caught in PreTranslateInput and turned into a button click, whose command handler types the
 * character, moves the caret or changes the layout. The layout is built in two steps, letters
 * first and punctuation in the keys left over, joined by lastLetterKey_. Case and alphabet are
 * shared by every keyboard opened during the run. Subclasses swap the edit box through
 * KeyboardEdit(), so the code here reaches the box only through that method.
 */
#include "app/forms/keyboard_dlg.h"

#include "app/forms/form_ids.h"
#include "platform/ui/buttons.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace {

// Held outside the dialog, so the next keyboard opens with the case and alphabet last used.
bool lowerCase = true;
bool latinAlphabet = false;

const wchar_t kLatinUpper[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const wchar_t kLatinLower[] = L"abcdefghijklmnopqrstuvwxyz";
constexpr int kPunctuationCount = 28;

bool IsKey(int id) {
    // Three id ranges make up the keys. The last one relies on the resource ids from the alphabet
    // key to backspace being consecutive, and OnInitDialog walks the same range to set the small
    // font.
    return (id >= IDC_KEYBOARD_FIRST_KEY && id < IDC_KEYBOARD_FIRST_KEY + CKeyboardDlg::kCharacterKeys) ||
           (id >= IDC_KEYBOARD_DIGIT_0 && id <= IDC_KEYBOARD_DIGIT_0 + 9) ||
           (id >= IDC_KEYBOARD_ALPHABET && id <= IDC_KEYBOARD_BACKSPACE);
}

// The virtual key that types `ch` on a keyboard, 0 for characters without one of their own.
int KeyOf(wchar_t ch) {
    // Both cases of a letter give the same virtual key: q and Q are both VkA + 16. The case
    // travels in the character that TypeCharacter sends along with it.
    if (ch >= L'0' && ch <= L'9')
        return ui::Vk0 + (ch - L'0');
    if (ch >= L'a' && ch <= L'z')
        return ui::VkA + (ch - L'a');
    if (ch >= L'A' && ch <= L'Z')
        return ui::VkA + (ch - L'A');
    return ch == L' ' ? ui::VkSpace : 0;
}

// A key shows its text as it is: an ampersand is no mnemonic mark here.
void SetKeyText(ui::Control* key, const std::wstring& text) {
    // The doubled ampersand is still typed as one, because the key handler takes only the first
    // character of the key's text.
    if (key)
        key->SetText(text == L"&" ? L"&&" : text);
}

gdi::Font KeyFont(float points) {
    gdi::Font font;
    font.face = L"Arial";
    font.height = gdi::PointsToPixels(points, ui::ScreenDpiY());
    font.weight = 700;
    return font;
}

} // namespace

bool CKeyboardDlg::LowerCase() {
    return lowerCase;
}
bool CKeyboardDlg::LatinAlphabet() {
    return latinAlphabet;
}
void CKeyboardDlg::ResetState() {
    lowerCase = true;
    latinAlphabet = false;
}

std::vector<std::wstring> CKeyboardDlg::Letters(bool lower, bool latin) {
    std::vector<std::wstring> letters;
    if (latin) {
        for (const wchar_t* c = lower ? kLatinLower : kLatinUpper; *c; ++c)
            letters.emplace_back(1, *c);
        return letters;
    }
    // The language's letters are consecutive string resources. The first empty or blank one ends
    // the alphabet, so a language may have fewer letters than there are keys.
    const int first = lower ? IDS_LOWER_LETTERS : IDS_UPPER_LETTERS;
    for (int k = 0; k < kCharacterKeys; ++k) {
        std::wstring letter = ui::LoadString(first + k);
        if (letter.empty() || letter == L" ")
            break;
        letters.push_back(letter);
    }
    return letters;
}

std::vector<std::wstring> CKeyboardDlg::Punctuation() {
    std::vector<std::wstring> marks;
    for (int k = 0; k < kPunctuationCount; ++k)
        marks.push_back(ui::LoadString(IDS_PUNCTUATION + k));
    return marks;
}

CKeyboardDlg::CKeyboardDlg(const std::wstring& text, ui::Window* parent)
    : Dialog(IDD_KEYBOARD, parent), text_(text), largeFont_(KeyFont(16.5f)), smallFont_(KeyFont(10.5f)) {
    // A character key types whatever it currently shows, so relabelling the keys is all it takes
    // to change the layout.
    OnCommandRange(IDC_KEYBOARD_FIRST_KEY, IDC_KEYBOARD_FIRST_KEY + kCharacterKeys - 1, [this](int id) {
        const std::wstring key = Item(id) ? Item(id)->GetText() : std::wstring();
        if (!key.empty())
            TypeCharacter(key[0]);
    });
    OnCommandRange(IDC_KEYBOARD_DIGIT_0, IDC_KEYBOARD_DIGIT_0 + 9,
                   [this](int id) { TypeCharacter(static_cast<wchar_t>(L'0' + (id - IDC_KEYBOARD_DIGIT_0))); });
    OnCommand(IDC_KEYBOARD_SPACE, [this] { TypeCharacter(L' '); });
    // The focus returns to the edit box before the key is sent, so the deletion acts on the box's
    // own selection.
    OnCommand(IDC_KEYBOARD_BACKSPACE, [this] {
        FocusEdit();
        ui::SimulateKey(KeyboardEdit(), ui::VkBack);
    });
    OnCommand(IDC_KEYBOARD_CAPSLOCK, [this] {
        FocusEdit();
        lowerCase = !lowerCase;
        PlaceLetters();
    });
    // Another alphabet may have another number of letters, so the punctuation is laid out again,
    // and after the letters, since it starts where they end.
    OnCommand(IDC_KEYBOARD_ALPHABET, [this] {
        latinAlphabet = !latinAlphabet;
        ShowAlphabetKey();
        PlaceLetters();
        PlacePunctuation();
        FocusEdit();
    });
    OnCommand(IDC_KEYBOARD_RIGHT, [this] { Arrow(IDC_KEYBOARD_RIGHT, ui::VkRight); });
    OnCommand(IDC_KEYBOARD_LEFT, [this] { Arrow(IDC_KEYBOARD_LEFT, ui::VkLeft); });
}

bool CKeyboardDlg::OnInitDialog() {
    // The call is virtual, so the derived keyboard attaches its own edit box to the same control
    // id.
    Attach(IDC_KEYBOARD_EDIT, KeyboardEdit());
    Dialog::OnInitDialog();
    PlaceLetters();
    PlacePunctuation();
    KeyboardEdit().SetText(text_);
    // The keys go on from the end of the text the keyboard was opened with.
    const int end = static_cast<int>(KeyboardEdit().GetText().size());
    // The length comes from the box rather than from text_, since an edit with rules of its own
    // may hold something different.
    KeyboardEdit().SetSel(end, end);

    for (int k = 0; k < kCharacterKeys; ++k)
        if (ui::Control* key = Item(IDC_KEYBOARD_FIRST_KEY + k))
            key->SetFont(largeFont_);
    for (int d = 0; d <= 9; ++d)
        if (ui::Control* key = Item(IDC_KEYBOARD_DIGIT_0 + d))
            key->SetFont(largeFont_);
    for (int id = IDC_KEYBOARD_ALPHABET; id <= IDC_KEYBOARD_BACKSPACE; ++id)
        if (ui::Control* key = Item(id))
            key->SetFont(smallFont_);
    ShowAlphabetKey();

    // With the language's lower case plain a to z the Latin alphabet adds nothing: its key goes and
    // CapsLock takes its place as well.
    if (Letters(true, false) == Letters(true, true)) {
        ui::Control* alphabet = Item(IDC_KEYBOARD_ALPHABET);
        ui::Control* caps = Item(IDC_KEYBOARD_CAPSLOCK);
        if (alphabet && caps) {
            alphabet->Hide();
            ui::Rect r = caps->GetWindowRect();
            // CapsLock grows upward to about double height. A key from 100 to 122 gives a height
            // of 20, so it ends up from 80 to 120.
            const int height = r.Height() - 2;
            r.top -= height;
            r.bottom = r.top + 2 * height;
            caps->Move(r);
        }
    }

    // The control that last lost the focus decides where an arrow key goes.
    for (int id : ControlIds())
        if (id == IDC_KEYBOARD_EDIT || IsKey(id))
            OnNotify(id, ui::Notify::KillFocus, [this, id] { lastFocused_ = id; });
    // The focus is set here, and returning false reports that, as in the Win32 dialog convention.
    KeyboardEdit().SetFocus();
    return false;
}

bool CKeyboardDlg::PreTranslateInput(const ui::InputEvent& event) {
    // A key acts when the stylus goes down on it, and a double tap is a second tap. The key never
    // takes the focus, so the edit box keeps its selection between keys.
    if (event.target && event.target != this && event.target->GetParent() == this && IsKey(event.target->GetId()) &&
        (event.kind == ui::InputEvent::StylusDown || event.kind == ui::InputEvent::DoubleClick ||
         event.kind == ui::InputEvent::StylusUp)) {
        // The release is swallowed without typing, so one tap gives one character and the button
        // never sees half of a tap.
        if (event.kind != ui::InputEvent::StylusUp)
            if (auto* key = dynamic_cast<ui::Button*>(event.target))
                key->Click();
        return true;
    }
    return Dialog::PreTranslateInput(event);
}

void CKeyboardDlg::PlaceLetters() {
    const std::vector<std::wstring> letters = Letters(lowerCase, latinAlphabet);
    int k = 0;
    for (; k < kCharacterKeys && k < static_cast<int>(letters.size()); ++k)
        SetKeyText(Item(IDC_KEYBOARD_FIRST_KEY + k), letters[static_cast<size_t>(k)]);
    // Marks where the letters end for PlacePunctuation: 26 letters end at the first key + 25, and
    // no letters give -1.
    lastLetterKey_ = k > 0 ? IDC_KEYBOARD_FIRST_KEY + k - 1 : -1;
}

void CKeyboardDlg::PlacePunctuation() {
    const std::vector<std::wstring> marks = Punctuation();
    int id = lastLetterKey_ < 0 ? IDC_KEYBOARD_FIRST_KEY : lastLetterKey_ + 1;
    // Marks that find no key are dropped. The 26 Latin letters leave 16 of the 42 keys, so the
    // first 16 of the 28 marks are shown.
    for (size_t m = 0; m < marks.size() && id < IDC_KEYBOARD_FIRST_KEY + kCharacterKeys; ++m, ++id)
        SetKeyText(Item(id), marks[m]);
}

void CKeyboardDlg::ShowAlphabetKey() {
    if (ui::Control* alphabet = Item(IDC_KEYBOARD_ALPHABET))
        alphabet->SetText(ui::LoadString(latinAlphabet ? IDS_LATIN_ALPHABET : IDS_LANGUAGE_ALPHABET));
}

void CKeyboardDlg::TypeCharacter(wchar_t ch) {
    // A character without a virtual key goes out with key code 0, and the character itself carries
    // the input.
    ui::SimulateKey(KeyboardEdit(), KeyOf(ch), ch);
    FocusEdit();
}

void CKeyboardDlg::Arrow(int keyId, int vk) {
    // Right after CapsLock and Left after Space only record the arrow as the last control; no key
    // is sent.
    if ((keyId == IDC_KEYBOARD_RIGHT && lastFocused_ == IDC_KEYBOARD_CAPSLOCK) ||
        (keyId == IDC_KEYBOARD_LEFT && lastFocused_ == IDC_KEYBOARD_SPACE)) {
        lastFocused_ = keyId;
        return;
    }
    // Zero means that no control has lost the focus yet, so the arrow moves the caret in the edit
    // box. Otherwise the key goes to the control that had the focus.
    if (lastFocused_ == 0 || lastFocused_ == IDC_KEYBOARD_EDIT) {
        FocusEdit();
        ui::SimulateKey(KeyboardEdit(), vk);
    } else if (ui::Control* control = Item(lastFocused_)) {
        control->SetFocus();
        ui::SimulateKey(*control, vk);
    }
}

void CKeyboardDlg::FocusEdit() {
    KeyboardEdit().SetFocus();
}

void CKeyboardDlg::OnOK() {
    // The only place where text_ changes after construction, so a cancelled keyboard still returns
    // its initial text.
    text_ = KeyboardEdit().GetText();
    Dialog::OnOK();
}

CGeoKeyboardDlg::CGeoKeyboardDlg(int kind, const std::wstring& text, bool geographic, ui::Window* parent)
    : CKeyboardDlg(text, parent), geoEdit_(kind, false), geographic_(geographic) {}

ui::Edit& CGeoKeyboardDlg::KeyboardEdit() {
    // The flag is fixed at construction, so one keyboard works with the same edit box throughout.
    return geographic_ ? geoEdit_ : CKeyboardDlg::KeyboardEdit();
}

void CGeoKeyboardDlg::FocusEdit() {
    if (!geographic_) {
        CKeyboardDlg::FocusEdit();
        return;
    }
    // The edit selects its degrees when it gains the focus: the selection it had comes back.
    int start = 0, end = 0;
    // The selection must be read before SetFocus, which replaces it.
    geoEdit_.GetSel(start, end);
    geoEdit_.SetFocus();
    geoEdit_.SetSel(start, end);
}
