// Attributes::CVirtualListCtrl: a report list in owner-data mode showing features of one layer, a
// row per feature and a column per attribute field. It holds no table: its row source reads the
// features' values from the storage when the list asks, writes them as the attribute forms do
// (blank and empty cells as "- - -", times blank-padded " 7: 5: 9") and keeps the rows of the
// latest cache hint, so that only the rows about to be shown are read, once per hint.
//
// The sources: Source shows storage feature n in row n; SortSource shows the features of a
// FeatureDistanceList in its order; SourceForSurveyJob is a SortSource whose columns are "ID",
// "Description" and fields 2 to 4. The list owns its source; the storage and the feature list
// belong to the caller and must outlive the source.
#pragma once

#include "app/map/attribute_value.h"
#include "platform/ui/list_view.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FeatureDistanceList;
class VectorStorage;

namespace Attributes {

class CVirtualListCtrl : public ui::ListView {
public:
    class Source {
    public:
        explicit Source(VectorStorage* storage) : storage_(storage) {}
        virtual ~Source() = default;
        // One column per field, each the list's width shared out but at least 80 pixels; the row
        // count; full-row selection. A storage without fields changes nothing.
        virtual void SetupColumns(CVirtualListCtrl& list);
        // Reads rows from..to into the cache, unless the cache holds exactly that run already.
        virtual void FillCache(int from, int to);
        // The text of one cell ("- - -" for an empty or blank one); empty outside the storage's
        // rows and fields.
        virtual std::wstring GetCellText(int row, int column);
        virtual int GetRowCount();
        // The storage feature of a row.
        virtual int GetRowId(int row) { return row; }

    protected:
        // Sets up `count` columns: `title(i)` for column i.
        void MakeColumns(CVirtualListCtrl& list, int count, const std::vector<std::wstring>& titles);
        std::vector<std::wstring> FormatRow(int row);

        VectorStorage* storage_;
        std::deque<std::pair<int, std::vector<std::wstring>>> cache_;
    };

    class SortSource : public Source {
    public:
        SortSource(VectorStorage* storage, const FeatureDistanceList* features)
            : Source(storage), features_(features) {}
        void SetupColumns(CVirtualListCtrl& list) override;
        int GetRowCount() override;
        int GetRowId(int row) override;

    protected:
        const FeatureDistanceList* features_;
    };

    class SourceForSurveyJob : public SortSource {
    public:
        using SortSource::SortSource;
        void SetupColumns(CVirtualListCtrl& list) override;
    };

    CVirtualListCtrl() = default;

    void AttachSortSource(VectorStorage* storage, const FeatureDistanceList* features);
    void AttachSurveyJobSource(VectorStorage* storage, const FeatureDistanceList* features);
    // Drops the source and every row and column.
    void DetachSource();
    Source* GetSource() const { return source_.get(); }

    std::wstring OnGetItemText(int row, int column) override;
    void OnCacheHint(int from, int to) override;

private:
    void Attach(std::unique_ptr<Source> source);

    std::unique_ptr<Source> source_;
    bool fillingCache_ = false;
};

} // namespace Attributes
