/*
 * Builds the list of coordinate systems from a built-in default and two list files, and finds out
 * whether the job's own system is among them. SetIncoming has to run before Load, because the
 * lines read are compared with the incoming WKT. A match is recorded by making the selected WKT
 * equal to the incoming one; Load appends the job's system when the two still differ. File lines
 * and the job's system pass through the same normalisation in the shared work WKT, so their names
 * can be compared as plain text.
 */
#include "app/coordsys/system_catalogue.h"

#include "app/coordsys/system_list_file.h"
#include "app/coordsys/system_names.h"

namespace coordsys {

namespace {

// Writes `newName` into the compound name of `wkt`; other systems keep their text.
void RenameCompound(std::wstring& wkt, const std::wstring& name, const std::wstring& newName) {
    wkt = ReplaceAll(wkt, L"COMPD_CS[\"" + name, L"COMPD_CS[\"" + newName);
}

// The quoted name of the first element `keyword` at or after its first occurrence, ending at
// `closing`; false when there is none or it is empty.
bool ElementName(const std::wstring& wkt, const wchar_t* keyword, const wchar_t* closing, std::wstring& out) {
    const size_t at = wkt.find(keyword);
    if (at == std::wstring::npos)
        return false;
    const size_t open = wkt.find(L"[\"", at);
    if (open == std::wstring::npos || open == 0)
        return false;
    const size_t end = wkt.find(closing, open + 2);
    if (end == std::wstring::npos || end == open + 2)
        return false;
    out = wkt.substr(open + 2, end - open - 2);
    return true;
}

} // namespace

// For the default system, normalisation itself sets the selected WKT, so it already equals the
// incoming one and Load does not append it. Other systems wait for a matching file line.
void SystemCatalogue::SetIncoming(const std::wstring& wkt) {
    work_ = wkt;
    NormaliseListEntry(false);
    incoming_ = work_;
    initialSelected_ = selected_;
}

void SystemCatalogue::NormaliseListEntry(bool fromList) {
    if (work_.empty())
        return;
    std::wstring name = GetSystemName(work_);
    const size_t tilde = name.find(L'~');
    // With the name `A/B~2`, that text becomes `A/B` wherever it stands in the WKT. A tilde in
    // first place is left, as cutting there would empty the name.
    if (tilde != std::wstring::npos && tilde >= 1) {
        const std::wstring cut = name.substr(0, tilde);
        work_ = ReplaceAll(work_, name, cut);
        name = cut;
    }
    if (name == kWgs84Name) {
        // The default system: found, whichever way it came.
        selected_ = fromList ? incoming_ : work_;
        return;
    }
    if (name.empty()) {
        if (fromList)
            return;
        // A nameless job system is named after the user group, provided the first quoted text is
        // empty: the insertion goes between the two adjacent quotes.
        const size_t open = work_.find(L'"');
        if (open == std::wstring::npos || open + 1 >= work_.size() || work_[open + 1] != L'"')
            return;
        work_.insert(open + 1, kUserGroup);
        name = kUserGroup;
    }
    std::wstring datum;
    // The datum goes in before the projection, because the second rename searches for the name the
    // first one wrote: `N` becomes `N/D`, then `N/D/P`.
    if (GetDatumLevel(name).empty() && work_.find(L",DATUM") != std::wstring::npos &&
        ElementName(work_, L",DATUM", L"\",", datum)) {
        const std::wstring composed = name + L"/" + datum;
        RenameCompound(work_, name, composed);
        name = composed;
    }
    std::wstring projection;
    if (GetProjectionLevel(name) == kLatitudeLongitude && work_.find(L",PROJECTION") != std::wstring::npos) {
        // An empty work WKT marks a dropped entry: ReadSystemList skips it, and a job system
        // cleared here becomes an empty incoming WKT, which Load does not append.
        if (!ElementName(work_, L",PROJECTION", L"\"]", projection) || ProjectionClassIndex(projection) < 0) {
            work_.clear();
            return;
        }
        const std::wstring composed = name + L"/" + projection;
        RenameCompound(work_, name, composed);
    }
}

void SystemCatalogue::ReadSystemList(const std::wstring& path, bool predefined) {
    std::vector<std::wstring> lines;
    if (!ReadListFile(path, lines))
        return;
    const std::wstring incomingName = GetSystemName(incoming_);
    for (const std::wstring& line : lines) {
        work_ = line;
        NormaliseListEntry(true);
        if (work_.empty())
            continue;
        list_.push_back(work_);
        if (incoming_.empty() || selected_ == incoming_ || incomingName == kWgs84Name)
            continue;
        const std::wstring name = GetSystemName(work_);
        if (name == incomingName)
            selected_ = incoming_;
        else if (predefined && GetProjectionLevel(incomingName) == kLatitudeLongitude &&
                 GetGroupAndDatumLevels(incomingName) == GetGroupAndDatumLevels(name))
            // A geographic system is listed when any system of its group and datum is.
            selected_ = incoming_;
    }
}

void SystemCatalogue::Load(const std::wstring& predefinedPath, const std::wstring& userPath) {
    predefinedPath_ = predefinedPath;
    userPath_ = userPath;
    list_.clear();
    defaultIndex_ = 0;
    // The default system goes in first, so index 0 holds even when neither file can be read.
    list_.push_back(kDefaultSystemWkt);
    ReadSystemList(predefinedPath, true);
    ReadSystemList(userPath, false);
    if (selected_ != incoming_ && !incoming_.empty())
        list_.push_back(incoming_);
}

bool SystemCatalogue::SaveUserSystem(const std::wstring& wkt, bool& wasEmpty) {
    const std::wstring name = GetSystemName(wkt);
    const std::wstring datum = GetDatumLevel(name);
    std::vector<std::wstring> lines;
    ReadListFile(userPath_, lines);
    wasEmpty = lines.empty();
    bool placed = false;
    for (std::wstring& line : lines)
        if (GetSystemName(line) == name) {
            line = wkt;
            placed = true;
            break;
        }
    if (!placed)
        for (size_t i = 0; i < lines.size(); ++i)
            if (GetDatumLevel(GetSystemName(lines[i])) == datum) {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), wkt);
                placed = true;
                break;
            }
    if (!placed)
        lines.push_back(wkt);
    if (!WriteListFile(userPath_, lines))
        return false;
    // The list follows the files rather than index arithmetic: dropped or blank lines and an
    // appended job system would shift any computed position.
    const std::wstring selected = selected_;
    // Load takes a selected WKT equal to the incoming one as the sign that the job's system is
    // listed. A choice made since the form opened would distort that test, so the rebuild starts
    // from the value SetIncoming left, and the current choice is put back afterwards.
    selected_ = initialSelected_;
    Load(predefinedPath_, userPath_);
    selected_ = selected;
    return true;
}

int SystemCatalogue::FindByName(const std::wstring& name) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (GetSystemName(list_[i]) == name)
            return static_cast<int>(i);
    return -1;
}

int SystemCatalogue::FindByGroupAndDatum(const std::wstring& groupAndDatum) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (GetGroupAndDatumLevels(GetSystemName(list_[i])) == groupAndDatum)
            return static_cast<int>(i);
    return -1;
}

} // namespace coordsys
