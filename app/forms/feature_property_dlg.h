// CFeaturePropertyDlg ("Feature Properties", template 202): every attribute of one feature of a
// layer, then its coordinates when it is a point and the GNSS quality of a logged point. A tap on
// a field's row edits it by its kind as the attribute page does (pick lists that depend on the
// field before them included); automatic fields and a view-only dialog take no edit. OK and Cancel
// first offer every mandatory field not filled yet, again until it is filled; the soft key
// "Delete" of an editable stored feature deletes it. The caller sets the inputs and runs it, then
// writes the values back; an object may be shown again and keeps its filled flags.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/map/attribute_value.h"
#include "app/map/map_point.h"
#include "app/storage/gps_data.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"

class AutoAttributeList;
class LocalPositionSource;
class VectorLayer;

class CFeaturePropertyDlg : public ui::Dialog {
public:
    // The feature index of a feature not stored yet.
    static constexpr int kNewFeature = -1;

    explicit CFeaturePropertyDlg(ui::Window* parent = nullptr);
    ~CFeaturePropertyDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool IsFeatureDeleted() const { return deleted != 0; }

    // Edits field `field` (a tap on its row, or offered by OK and Cancel).
    void EditField(int field);
    // "Delete": asks, deletes through the layer and ends with OK, or says it could not.
    void OnDelete();

    ui::ListView& List() { return list_; }
    const std::vector<int>& FilledFlags() const { return filled_; }

    VectorLayer* layer = nullptr; // not owned
    int featureIndex = kNewFeature;
    AttributeValues values{};
    const MapPoint* position = nullptr; // the point's x, y, z in job units; null for other features
    const GpsData* gpsData = nullptr;
    int namedFields = 1; // 0 for a survey job: "ID" and "Description"
    int viewOnly = 0;
    // Shapefile jobs and background features: the feature is not one of the job's survey points.
    int notOfJob = 0;
    // How coordinates and distances read (the job's system and the display unit); null shows job
    // units as metres with plain degrees.
    LocalPositionSource* positionText = nullptr;

    int modified = 0;
    int photoAdded = 0;
    int soundAdded = 0;
    unsigned char deleted = 0;

private:
    bool IsStored() const;
    int FieldCount() const;
    std::wstring FieldName(int field) const;
    // The geometry kind text values are shown for: the stored feature's, else point with a
    // position and line without.
    int DisplayKind() const;
    bool IsAutomatic(int field) const;
    // Whether field `field` can take an edit at all; one that cannot counts as filled.
    bool CanEdit(int field) const;
    void FillList();
    void AddRow(const std::wstring& name, const std::wstring& value);
    void AddPositionRows();
    void AddGnssRows();
    void EditText(int field, const std::wstring& name);
    // The pick list of a text field; false when the field has none.
    bool EditMenu(int field);
    int ChooseAtRow(int row, const std::vector<std::wstring>& items);
    void MarkFilled(int field);
    void CloseAfterFilling(int result);

    ui::ListView list_;
    gdi::Font bold_;
    std::unique_ptr<AutoAttributeList> automatic_;
    std::vector<int> filled_;
    bool initialised_ = false;
};
