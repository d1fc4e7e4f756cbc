// Data exchange between a dialog's members and its controls, with validation, as DoDataExchange
// writes it: Ddx* moves a value (into the controls when not saving, out of them when saving), Ddv*
// checks the value just taken. A failed check shows the framework's message (warning icon), puts
// the focus on the control (selecting an edit's text) and fails the exchange: every later Ddx/Ddv
// call of the same pass does nothing and UpdateData returns false. Numbers are read and written in
// the C locale; doubles are shown with up to 15 significant digits ("%.*g"), floats with 6.
// Messages: "Please enter an integer.", "Please enter a number.", "Please enter an integer between %1
// and %2.", "Please enter a number between %1 and %2.", "Please enter no more than %1 characters."
#pragma once

#include "platform/ui/types.h"

#include <string>

namespace ui {

class Control;
class Dialog;

class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate);
    bool Saving() const { return saving_; }
    bool Failed() const { return failed_; }
    Dialog& Owner() { return dialog_; }

    // Remembers control `id` as the one a failure points at; null when the dialog lacks it.
    Control* PrepareControl(int id);
    Control* PrepareEditControl(int id);
    // Fails the exchange after a check: focus (and text selection) on the last control. A custom
    // exchange that already showed its message, or wants none, calls it too.
    void Fail();
    // Shows `message` (warning icon) and fails.
    void FailWithMessage(const std::wstring& message);
    int LastControlId() const { return lastId_; }
    bool LastWasEdit() const { return lastWasEdit_; }

private:
    Dialog& dialog_;
    bool saving_;
    bool failed_ = false;
    int lastId_ = 0;
    bool lastWasEdit_ = false;
};

// Text of an edit, static or combo box.
void DdxText(DataExchange& dx, int id, std::wstring& value);
// Numbers in an edit; a text that does not parse fails with the integer or number message.
void DdxText(DataExchange& dx, int id, int& value);
void DdxText(DataExchange& dx, int id, double& value);
void DdxText(DataExchange& dx, int id, float& value);
// The length limit: when saving, more than `maxChars` characters fail; when loading after an edit's
// DdxText, the edit stops typing at the limit (a combo box's edit is not limited).
void DdvMaxChars(DataExchange& dx, const std::wstring& value, int maxChars);
void DdvMinMax(DataExchange& dx, int value, int min, int max);
void DdvMinMax(DataExchange& dx, double value, double min, double max);
void DdvMinMax(DataExchange& dx, float value, float min, float max);
// Check box state 0/1/2.
void DdxCheck(DataExchange& dx, int id, int& state);
void DdxCheck(DataExchange& dx, int id, bool& checked);
// The index of the checked radio button of the group starting at `firstId` (-1 none).
void DdxRadio(DataExchange& dx, int firstId, int& index);
// Combo box: selected index; text (loading selects by leading text, else sets the edit text);
// exact text (loading selects the whole-text match).
void DdxComboIndex(DataExchange& dx, int id, int& index);
void DdxComboString(DataExchange& dx, int id, std::wstring& value);
void DdxComboStringExact(DataExchange& dx, int id, std::wstring& value);
// List box index and text.
void DdxListIndex(DataExchange& dx, int id, int& index);
void DdxListString(DataExchange& dx, int id, std::wstring& value);
// Track bar position; month calendar date.
void DdxTrackBar(DataExchange& dx, int id, int& pos);
void DdxMonthCalendar(DataExchange& dx, int id, Date& date);
// Binds a member control to the template's control the first time (the framework's DDX_Control).
void DdxControl(DataExchange& dx, int id, Control& member);

// The number texts as the exchange shows them, and its parsers (true when the whole text parses).
std::wstring FormatDouble(double value, int significantDigits = 15);
bool ParseInt(const std::wstring& text, int& value);
bool ParseDouble(const std::wstring& text, double& value);

} // namespace ui
