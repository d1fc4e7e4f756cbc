/*
 * Runs one modal entry for each kind of attribute value. The functions for numbers, yes/no, times
 * and dates copy the slot into a dialog, run it and copy the result back only after OK. The
 * picture and sound functions get their menu choice through the caller's callback and store a file
 * path as the slot's text. What changes is the caller's AttributeValue; the storage is only asked
 * for a field's range.
 */
#include "app/forms/attribute_value_editors.h"

#include "app/forms/attribute_text.h"
#include "app/forms/calendar_dlg.h"
#include "app/forms/edit_numeric_attribute_dlg.h"
#include "app/forms/edit_time_attribute_dlg.h"
#include "app/forms/edit_yes_no_attribute_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/ole_date.h"
#include "app/forms/photo_functions.h"
#include "app/forms/voice_memo.h"
#include "app/map/vector_storage.h"
#include "platform/text/format.h"
#include "platform/time/device_clock.h"
#include "platform/ui/resources.h"

#include <algorithm>

bool EditNumericValue(ui::Window* parent, VectorStorage& storage, int field, const std::wstring& name,
                      AttributeValue& value) {
    CEditNumericAttributeDlg editor(parent);
    editor.label = name;
    editor.value = value.number;
    // The editor's limits come from the field itself and have to be set before it runs.
    storage.GetFieldRange(field, editor.minimum, editor.maximum);
    if (editor.DoModal() != ui::IdOk)
        return false;
    value.number = editor.value;
    return true;
}

bool EditYesNoValue(ui::Window* parent, const std::wstring& name, AttributeValue& value) {
    CEditYesNoAttributeDlg editor(parent);
    editor.label = name;
    // Choice 0 stands for yes and 1 for no, the reverse of the stored value. Any non-zero value
    // opens as yes, and OK stores exactly 1 or 0, so a stored 5 becomes 1.
    editor.choice = value.logical != 0 ? 0 : 1;
    if (editor.DoModal() != ui::IdOk)
        return false;
    value.logical = editor.choice == 0 ? 1 : 0;
    return true;
}

bool EditTimeSlot(ui::Window* parent, AttributeValue& value) {
    CEditTimeAttributeDlg editor(parent);
    // The slot holds seconds, minutes, hours in that order: 07:05:09 is stored as 9, 5, 7. The
    // write below has to keep the same order.
    editor.hours = value.time[2];
    editor.minutes = value.time[1];
    editor.seconds = value.time[0];
    if (editor.DoModal() != ui::IdOk)
        return false;
    value.time[2] = editor.hours;
    value.time[1] = editor.minutes;
    value.time[0] = editor.seconds;
    return true;
}

bool EditTimeText(ui::Window* parent, AttributeValue& value) {
    CEditTimeAttributeDlg editor(parent);
    int h = 0, m = 0, s = 0;
    // A text that does not read as a time leaves the editor with the values it was created with.
    if (ReadTimeText(value.text, h, m, s)) {
        editor.hours = h;
        editor.minutes = m;
        editor.seconds = s;
    }
    if (editor.DoModal() != ui::IdOk)
        return false;
    // The text is always rewritten zero-padded, so " 7: 5: 9" becomes "07:05:09" after OK;
    // ReadTimeText can read either form.
    SetAttributeText(value, text::Format(L"%02d:%02d:%02d", editor.hours, editor.minutes, editor.seconds));
    return true;
}

bool EditDateValue(ui::Window* parent, const std::wstring& name, AttributeValue& value, bool withTime,
                   bool todayWhenEmpty) {
    // Day, month and year are read through dateTime but checked through date, so this relies on
    // the two sharing their first three numbers.
    const int* slot = value.dateTime;
    OleDateParts start{slot[2], slot[1], slot[0], 0, 0, 0};
    double date = 0;
    // The second test also fills `date`, which the picker needs. When today's date takes over, the
    // conversion is therefore run again.
    if (!IsValidAttributeDate(value.date) || !OleDateFromParts(start, date)) {
        if (!todayWhenEmpty)
            return false;
        const devclock::SystemTime today = devclock::GetLocalTime();
        start = OleDateParts{today.year, today.month, today.day, 0, 0, 0};
        if (!OleDateFromParts(start, date))
            return false;
    }
    CCalendarDlg picker(parent);
    picker.SetCaption(name);
    picker.SetDate(date);
    if (picker.DoModal() != ui::IdOk)
        return false;
    OleDateParts picked;
    if (!OleDateToParts(picker.GetDate(), picked))
        return false;
    // A plain date is complete at this point and is written at once. With a time, nothing is
    // stored yet.
    if (!withTime) {
        value.date[0] = picked.day, value.date[1] = picked.month, value.date[2] = picked.year;
        return true;
    }
    CEditTimeAttributeDlg editor(parent);
    // The time starts from the slot's own numbers, even when the picker started on today's date.
    editor.hours = slot[3];
    editor.minutes = slot[4];
    editor.seconds = slot[5];
    if (editor.DoModal() != ui::IdOk)
        return false;
    // All six numbers are written together after both dialogs ended with OK; cancelling the time
    // editor drops the newly picked day as well.
    const int edited[6] = {picked.day, picked.month, picked.year, editor.hours, editor.minutes, editor.seconds};
    std::copy(std::begin(edited), std::end(edited), value.dateTime);
    return true;
}

MediaEdit EditImageValue(ui::Window* parent, AttributeValue& value, const std::wstring& folder,
                         const ChooseItem& choose) {
    (void)parent;
    std::wstring path;
    // The case numbers are the positions in this list, so reordering the items means renumbering
    // the cases.
    switch (choose({ui::LoadString(IDS_CAMERA), ui::LoadString(IDS_VIEW), ui::LoadString(IDS_SELECT),
                    ui::LoadString(IDS_REMOVE)})) {
    case 0:
        // Zero means that no photo was taken; the old path stays in the slot.
        if (CapturePhoto(path, folder) == 0)
            return MediaEdit::None;
        SetAttributeText(value, path);
        return MediaEdit::Added;
    case 1:
        OpenWithShell(value.text);
        return MediaEdit::None;
    case 2:
        if (PickPicture(path) == 0)
            return MediaEdit::None;
        SetAttributeText(value, path);
        return MediaEdit::Added;
    case 3:
        // Only the stored path is emptied; the picture's file is not deleted here.
        SetAttributeText(value, L"");
        return MediaEdit::Removed;
    default:
        return MediaEdit::None;
    }
}

MediaEdit EditVoiceValue(ui::Window* parent, AttributeValue& value, const std::wstring& folder,
                         const ChooseItem& choose) {
    std::wstring path;
    // There is no item for selecting an existing file, so Remove is case 2 here and case 3 in the
    // picture menu.
    switch (choose({ui::LoadString(IDS_RECORD), ui::LoadString(IDS_PLAY), ui::LoadString(IDS_REMOVE)})) {
    case 0:
        if (RecordVoiceMemo(parent, path, folder) == 0)
            return MediaEdit::None;
        SetAttributeText(value, path);
        return MediaEdit::Added;
    case 1:
        OpenWithShell(value.text);
        return MediaEdit::None;
    case 2:
        SetAttributeText(value, L"");
        return MediaEdit::Removed;
    default:
        return MediaEdit::None;
    }
}

std::wstring LayerFolderOf(const std::wstring& file) {
    const size_t slash = file.rfind(L'\\');
    // "\Maps\Roads.dat" gives "\Maps". "Roads.dat" gives an empty folder, and so does
    // "\Roads.dat", whose only backslash is its first character. Forward slashes are not looked
    // for.
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}
