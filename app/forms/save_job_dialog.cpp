#include "app/forms/save_job_dialog.h"

#include <cwctype>
#include <vector>

#include "platform/ui/file_dialog.h"
#include "platform/ui/types.h"

namespace {

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    if (end.empty() || text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[text.size() - end.size() + i])) !=
            std::towlower(static_cast<wint_t>(end[i])))
            return false;
    return true;
}

// The patterns of a filter: every second piece between the bars.
std::vector<std::wstring> Patterns(const std::wstring& filter) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t bar = filter.find(L'|'); bar != std::wstring::npos; bar = filter.find(L'|', start)) {
        pieces.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::wstring> patterns;
    for (size_t i = 1; i < pieces.size(); i += 2)
        patterns.push_back(pieces[i]);
    return patterns;
}

} // namespace

CSaveJobDialog::CSaveJobDialog(std::wstring title, std::wstring filter, std::wstring initialPath)
    : title_(std::move(title)), filter_(std::move(filter)), initialPath_(std::move(initialPath)) {}

int CSaveJobDialog::TypeIndexOf(const std::wstring& filter, const std::wstring& path) {
    const std::vector<std::wstring> patterns = Patterns(filter);
    for (size_t i = 0; i < patterns.size(); ++i) {
        const std::wstring& pattern = patterns[i];
        if (pattern.size() > 1 && pattern[0] == L'*' && EndsWithNoCase(path, pattern.substr(1)))
            return static_cast<int>(i);
    }
    return 0;
}

int CSaveJobDialog::DoModal() {
    const std::vector<std::wstring> patterns = Patterns(filter_);
    const std::wstring defaultExt =
        !patterns.empty() && patterns[0].size() > 2 ? patterns[0].substr(2) : std::wstring(L"csv");
    std::wstring chosen;
    int chosenType = -1;
    if (!ui::ChooseFile(true, title_, filter_, defaultExt, initialPath_, chosen, chosenType) || chosen.empty())
        return ui::IdCancel;
    path_ = chosen;
    const bool typeFits = chosenType >= 0 && static_cast<size_t>(chosenType) < patterns.size() &&
                          patterns[chosenType].size() > 1 && EndsWithNoCase(chosen, patterns[chosenType].substr(1));
    typeIndex_ = typeFits ? chosenType : TypeIndexOf(filter_, chosen);
    return ui::IdOk;
}
