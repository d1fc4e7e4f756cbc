// Answers the program's new-file dialog the way a user would: the location, the folder and the
// name of `path` ("\My Documents\job1.csv", "\Storage Card\Jobs\job1.csv") and the type `type`
// (-1: the first). Empty `path`: Cancel. False when `shown` is no new-file dialog.
#pragma once

#include "app/forms/save_dialog.h"
#include "app/forms/save_dialog_resources.h"
#include "platform/ui/combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frame_testing {

inline bool AnswerSaveDialog(ui::Dialog& shown, const std::wstring& path, int type = -1) {
    if (dynamic_cast<CSaveDialog*>(&shown) == nullptr)
        return false;
    if (path.empty()) {
        shown.PressButton(ui::IdCancel);
        return true;
    }
    std::vector<std::wstring> pieces;
    for (size_t start = 1, slash; start <= path.size(); start = slash + 1) {
        slash = path.find(L'\\', start);
        if (slash == std::wstring::npos)
            slash = path.size();
        pieces.push_back(path.substr(start, slash - start));
    }
    EXPECT_GE(pieces.size(), 2u);
    auto pick = [&](int id, const std::wstring& text) {
        auto* box = shown.ItemAs<ui::ComboBox>(id);
        const int index = box->FindStringExact(-1, text);
        EXPECT_GE(index, 0) << std::string(text.begin(), text.end());
        box->PickByUser(index);
    };
    pick(IDC_SAVE_LOCATION, pieces[0] == L"My Documents" ? L"Main memory" : pieces[0]);
    if (pieces.size() > 2)
        pick(IDC_SAVE_FOLDER, pieces[1]);
    if (type >= 0)
        shown.ItemAs<ui::ComboBox>(IDC_SAVE_TYPE)->PickByUser(type);
    const std::wstring& file = pieces.back();
    shown.Item(IDC_SAVE_NAME)->SetText(file.substr(0, file.rfind(L'.')));
    shown.PressButton(ui::IdOk);
    return true;
}

} // namespace frame_testing
