// CPointsDlg ("Points"): the job's point register, every feature of the map's vector layer 0 in
// storage order, with Add... (a point at the current position), Delete..., Edit... and Find...
// (a search over the layers whose matches can be edited and deleted). The list first shows the
// survey-job columns and, after an edit, the layer's own fields. Without a vector layer 0 the
// list stays empty and the buttons do nothing.
#pragma once

#include "app/forms/feature_list_form.h"
#include "app/forms/point_register.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"

class FileMenuAttribute;
class PointsDocument;

class CPointsDlg : public ui::Dialog {
public:
    CPointsDlg(Map* map, bool geographic, ui::Window* parent = nullptr);

    bool OnInitDialog() override;

    void OnAdd();
    void OnDelete();
    void OnEdit();
    void OnFind();

    Map* const map;
    const bool geographic;
    // Set by the document before DoModal.
    PointsDocument* document = nullptr;
    FileMenuAttribute* featureCodes = nullptr;

    Attributes::CVirtualListCtrl& List() { return list_; }
    VectorLayer* Layer() const { return layer_; }

private:
    // Rebuilds the list in storage order and selects `row` (when it exists).
    void Rebuild(int row);
    PointFormSettings Settings() const;

    VectorLayer* layer_ = nullptr;
    Attributes::CVirtualListCtrl list_;
    OrderedFeatures features_{list_};
    OrderedFeatures::Columns columns_ = OrderedFeatures::SurveyJob;
    gdi::Font buttonFont_;
};
