/*
 * Feeds an owner-data list with attribute texts on demand. Attach hands the list a source, whose
 * SetupColumns sets the columns and the row count. After that the list's cache hints go to
 * FillCache and its text requests to GetCellText, and both get their rows from FormatRow. The
 * sources differ in their columns, their row count and in GetRowId, which maps a list row to a
 * storage feature.
 */
#include "app/forms/attribute_list_ctrl.h"

#include "app/forms/attribute_text.h"
#include "app/forms/form_ids.h"
#include "app/map/spatial_grid.h"
#include "app/map/vector_storage.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace Attributes {

namespace {

constexpr int kMinColumnWidth = 80;
constexpr int kNameLength = 50;
constexpr int kSurveyJobColumns = 5;

// The buffer has one element more than the length passed on, and that last one is set to zero, so
// a name of the full 50 characters still ends properly.
std::wstring FieldName(VectorStorage& storage, int field) {
    wchar_t name[kNameLength + 1] = {};
    storage.GetFieldName(field, name, kNameLength);
    name[kNameLength] = L'\0';
    return name;
}

// An empty text counts as blank too. Only the space character is tested, so a tab makes the text
// non-blank.
bool IsBlank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' '; });
}

} // namespace

void CVirtualListCtrl::Source::MakeColumns(CVirtualListCtrl& list, int count, const std::vector<std::wstring>& titles) {
    // The count must be above zero because it divides the width. A list 400 pixels wide gives 3
    // columns 133 each; with 8 columns the share of 50 is raised to 80, and the columns together
    // are wider than the list.
    const int width = std::max(list.GetClientRect().Width() / count, kMinColumnWidth);
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
    for (int i = 0; i < count; ++i)
        list.InsertColumn(i, titles[static_cast<size_t>(i)], width);
    // GetRowCount is virtual, so a sorted source sets the length of its feature list here, not
    // that of the storage.
    list.SetItemCount(GetRowCount());
    list.SetFullRowSelect();
}

void CVirtualListCtrl::Source::SetupColumns(CVirtualListCtrl& list) {
    const int n = storage_->GetFieldCount();
    if (n <= 0)
        return;
    std::vector<std::wstring> titles;
    for (int i = 0; i < n; ++i)
        titles.push_back(FieldName(*storage_, i));
    MakeColumns(list, n, titles);
}

int CVirtualListCtrl::Source::GetRowCount() {
    return storage_->GetFeatureCount();
}

std::vector<std::wstring> CVirtualListCtrl::Source::FormatRow(int row) {
    // Fields beyond the slots get no cell, and a negative field count becomes an empty row.
    const int fields = std::min(storage_->GetFieldCount(), kAttributeSlots);
    std::vector<std::wstring> cells(static_cast<size_t>(std::max(fields, 0)));
    // The slots start cleared, and a read that fails leaves the row's cells blank rather than
    // showing whatever the slots held.
    auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
    std::memset(static_cast<void*>(values.get()), 0, sizeof(AttributeValue) * kAttributeSlots);
    if (storage_->ReadAttributes(GetRowId(row), values.get(), nullptr) == 0)
        return cells;
    const AttributeWords words{ui::LoadString(IDS_YES_WORD), ui::LoadString(IDS_NO_WORD)};
    for (int i = 0; i < fields; ++i)
        cells[static_cast<size_t>(i)] = AttributeCellText(
            storage_->GetFieldType(i), values[i], storage_->GetFieldDecimals(i), TimeCellStyle::BlankPadded, words);
    return cells;
}

void CVirtualListCtrl::Source::FillCache(int from, int to) {
    // The cache is one unbroken run of rows, so comparing its two ends is enough to know it.
    if (!cache_.empty() && cache_.front().first == from && cache_.back().first == to)
        return;
    cache_.clear();
    // Counting down while adding at the front leaves the rows in ascending order, which
    // GetCellText needs for its index.
    for (int row = to; row >= from; --row)
        cache_.emplace_front(row, FormatRow(row));
}

std::wstring CVirtualListCtrl::Source::GetCellText(int row, int column) {
    if (row < 0 || column < 0 || row >= storage_->GetFeatureCount() || column >= storage_->GetFieldCount())
        return {};
    std::wstring cell;
    if (!cache_.empty() && row >= cache_.front().first && row <= cache_.back().first) {
        // With rows 20 to 35 cached, row 23 is entry 23 - 20 = 3.
        const auto& cells = cache_[static_cast<size_t>(row - cache_.front().first)].second;
        if (static_cast<size_t>(column) < cells.size())
            cell = cells[static_cast<size_t>(column)];
    } else {
        // A row outside the cached run is read for this one cell, and the cache stays as it is.
        const auto cells = FormatRow(row);
        if (static_cast<size_t>(column) < cells.size())
            cell = cells[static_cast<size_t>(column)];
    }
    // A column for which the row has no cell leaves the text empty and so shows the dashes as
    // well.
    return IsBlank(cell) ? L"- - -" : cell;
}

void CVirtualListCtrl::SortSource::SetupColumns(CVirtualListCtrl& list) {
    Source::SetupColumns(list);
    // The base returns early when the storage has no fields; the row count is set here in that
    // case too.
    list.SetItemCount(GetRowCount());
}

int CVirtualListCtrl::SortSource::GetRowCount() {
    return features_ != nullptr ? features_->GetCount() : 0;
}

int CVirtualListCtrl::SortSource::GetRowId(int row) {
    return features_ != nullptr ? features_->GetFeatureId(row) : -1;
}

// Only the titles of the first two columns are replaced. The cells still come from FormatRow in
// field order, so column i shows field i.
void CVirtualListCtrl::SourceForSurveyJob::SetupColumns(CVirtualListCtrl& list) {
    const int n = storage_->GetFieldCount();
    if (n <= 0)
        return;
    const int m = std::min(n, kSurveyJobColumns);
    std::vector<std::wstring> titles{ui::LoadString(IDS_ID_COLUMN), ui::LoadString(IDS_DESCRIPTION_COLUMN)};
    for (int i = 2; i < m; ++i)
        titles.push_back(FieldName(*storage_, i));
    // Two titles are put in up front, so a storage with a single field has to lose the second: m
    // is 1 then, and 5 for a storage with 8 fields.
    titles.resize(static_cast<size_t>(m));
    MakeColumns(list, m, titles);
}

void CVirtualListCtrl::Attach(std::unique_ptr<Source> source) {
    SetOwnerData(true);
    // The assignment destroys the previous source together with its cache. The new one is in place
    // before its columns are set up, so a text request made during the setup already finds it.
    source_ = std::move(source);
    source_->SetupColumns(*this);
}

void CVirtualListCtrl::AttachSortSource(VectorStorage* storage, const FeatureDistanceList* features) {
    Attach(std::make_unique<SortSource>(storage, features));
}

void CVirtualListCtrl::AttachSurveyJobSource(VectorStorage* storage, const FeatureDistanceList* features) {
    Attach(std::make_unique<SourceForSurveyJob>(storage, features));
}

void CVirtualListCtrl::DetachSource() {
    // The source goes first: from here on OnGetItemText answers with empty texts while the rows
    // and columns are removed.
    source_.reset();
    SetItemCount(0);
    while (GetColumnCount() > 0)
        DeleteColumn(0);
}

std::wstring CVirtualListCtrl::OnGetItemText(int row, int column) {
    // A request that arrives while FillCache is rebuilding the rows gets an empty text instead of
    // a look into a half-built cache.
    if (fillingCache_ || source_ == nullptr)
        return {};
    return source_->GetCellText(row, column);
}

void CVirtualListCtrl::OnCacheHint(int from, int to) {
    if (source_ == nullptr)
        return;
    fillingCache_ = true;
    source_->FillCache(from, to);
    fillingCache_ = false;
}

} // namespace Attributes
