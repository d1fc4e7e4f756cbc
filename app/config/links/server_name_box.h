// The name box of the two server pages (NTRIP casters and direct-IP servers): the names of a server
// list in a drop-down combo box with typed entry, the entry of the current values selected, "Del"
// and the save by name.
#pragma once

#include "platform/text/code_page.h"
#include "platform/ui/combo_box.h"

namespace server_name_box {

// Adds every entry's name in list order and selects the entry matching `current` (the list's Find);
// when none matches the box's text is emptied. True when one was found.
template <class List> bool Fill(ui::ComboBox& box, const List& list, const typename List::Record& current) {
    for (int i = 0; i < list.GetCount(); ++i)
        box.AddString(text::AnsiToWide(list.GetAt(i).name));
    const int found = list.Find(current);
    box.SetCurSel(found);
    if (found < 0)
        box.SetText(L"");
    return found >= 0;
}

// "Del": removes the selected entry when the box's text is still its name. Returns the entry now
// selected (the same index, or the last when the removed one was last), or -1 when the box is empty
// or nothing was removed and nothing is selected.
template <class List> int DeleteSelected(ui::ComboBox& box, List& list) {
    const int selected = box.GetCurSel();
    if (selected < 0 || selected >= list.GetCount() || box.GetText() != text::AnsiToWide(list.GetAt(selected).name))
        return box.GetCurSel();
    box.DeleteString(selected);
    list.RemoveAt(selected);
    if (list.GetCount() == 0) {
        box.SetCurSel(-1);
        box.SetText(L"");
        return -1;
    }
    const int next = selected < list.GetCount() ? selected : list.GetCount() - 1;
    box.SetCurSel(next);
    return next;
}

// Saves `record` (its name set) in place of the box's item of the same name (whole text, letter
// case ignored), or at the top of the list.
template <class List> void SaveByName(const ui::ComboBox& box, List& list, const typename List::Record& record) {
    const int same = box.FindStringExact(-1, text::AnsiToWide(record.name));
    if (same >= 0 && same < list.GetCount())
        list.ReplaceAt(same, record);
    else
        list.AddEntry(true, record);
}

} // namespace server_name_box
