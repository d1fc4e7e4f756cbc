#include "app/forms/popup_choice.h"

#include "platform/ui/command.h"
#include "platform/ui/menu.h"

int ChooseFromPopup(const std::vector<std::wstring>& items, ui::Point at, ui::Window* parent) {
    if (items.empty())
        return -1;
    // Item k has command k + 1; every item is enabled and does nothing when chosen.
    ui::CommandTarget answer;
    ui::MenuItem popup;
    popup.popup = true;
    for (size_t k = 0; k < items.size(); ++k) {
        ui::MenuItem item;
        item.id = static_cast<int>(k) + 1;
        item.text = items[k];
        popup.items.push_back(item);
        answer.OnCommand(item.id, [] {});
    }
    const int chosen = ui::TrackPopupMenu(answer, popup, at, parent);
    return chosen >= 1 && chosen <= static_cast<int>(items.size()) ? chosen - 1 : -1;
}
