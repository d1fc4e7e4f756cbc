// The large on-screen keyboard: a full-screen dialog with an edit box and big keys for gloved hands
// and a stylus. 42 character keys hold the loaded language's letters (or the Latin alphabet) and
// after them the punctuation; ten digit keys, Space, BkSp, the arrows, CapsLock and the alphabet key
// complete it. A key types into the edit box through the edit's own input path, so an edit with
// rules of its own (CGeoEdit) filters what the keys send. The case and the alphabet chosen last
// hold for the rest of the program's run. The latitude and longitude keyboards are the same with a
// CGeoEdit as edit box (with the geographic flag), whose selection survives every key.
#pragma once

#include "app/forms/geo_edit.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

#include <string>
#include <vector>

class CKeyboardDlg : public ui::Dialog {
public:
    static constexpr int kCharacterKeys = 42;

    explicit CKeyboardDlg(const std::wstring& text, ui::Window* parent = nullptr);
    // The edit box's text after OK; the initial text otherwise.
    const std::wstring& GetText() const { return text_; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // The keyboard's case and alphabet for the whole run (lower case and the language's letters at
    // start).
    static bool LowerCase();
    static bool LatinAlphabet();
    static void ResetState();

    // The letters of the current choice, one string a key.
    static std::vector<std::wstring> Letters(bool lowerCase, bool latin);
    static std::vector<std::wstring> Punctuation();

protected:
    // Gives the focus back to the edit box after a key.
    virtual void FocusEdit();
    virtual ui::Edit& KeyboardEdit() { return edit_; }

private:
    void PlaceLetters();
    void PlacePunctuation();
    void TypeCharacter(wchar_t ch);
    void Arrow(int keyId, int vk);
    void ShowAlphabetKey();

    int lastLetterKey_ = -1;
    std::wstring text_;
    gdi::Font largeFont_;
    gdi::Font smallFont_;
    int lastFocused_ = 0;
    ui::Edit edit_;
};

// The keyboard for a latitude (kind 1) or a longitude (kind 2).
class CGeoKeyboardDlg : public CKeyboardDlg {
public:
    CGeoKeyboardDlg(int kind, const std::wstring& text, bool geographic, ui::Window* parent = nullptr);

protected:
    void FocusEdit() override;
    ui::Edit& KeyboardEdit() override;

private:
    CGeoEdit geoEdit_;
    bool geographic_;
};

class CLatKeyboardDlg : public CGeoKeyboardDlg {
public:
    CLatKeyboardDlg(const std::wstring& text, bool geographic, ui::Window* parent = nullptr)
        : CGeoKeyboardDlg(CGeoEdit::Latitude, text, geographic, parent) {}
};

class CLonKeyboardDlg : public CGeoKeyboardDlg {
public:
    CLonKeyboardDlg(const std::wstring& text, bool geographic, ui::Window* parent = nullptr)
        : CGeoKeyboardDlg(CGeoEdit::Longitude, text, geographic, parent) {}
};
