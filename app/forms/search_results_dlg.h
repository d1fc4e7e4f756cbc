// The two lists of a search's matches. CSearchResultsDlg ("Search Results") lists them nearest
// first from the current position; a tap on a row chooses its feature and closes the form with OK,
// asking the caller to select that feature (action 2). CFindResultsDlg lists the matches of a
// survey job in result order with Edit... (the point information form) and Delete; `modified` then
// tells the caller to refresh its own lists.
#pragma once

#include "app/forms/feature_list_form.h"
#include "app/forms/point_register.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"

class MenuAttribute;
class PointsDocument;
class SearchResult;

class CSearchResultsDlg : public ui::Dialog {
public:
    enum Action { kSelectFeature = 2 };

    CSearchResultsDlg(double x, double y, bool geographic, ui::Window* parent = nullptr);

    bool OnInitDialog() override;

    SearchResult* result = nullptr;
    VectorLayer* layer = nullptr;
    int featureIndex = -1; // the feature tapped, -1 when none
    const int action = kSelectFeature;

    Attributes::CVirtualListCtrl& List() { return list_; }

private:
    void OnTap();

    double x_, y_;
    bool geographic_;
    Attributes::CVirtualListCtrl list_;
    OrderedFeatures features_{list_};
};

class CFindResultsDlg : public ui::Dialog {
public:
    CFindResultsDlg(ui::Window* parent, bool geographic);

    bool OnInitDialog() override;
    void OnEdit();
    void OnDelete();

    SearchResult* result = nullptr;
    VectorLayer* layer = nullptr;
    MenuAttribute* pickList = nullptr;
    PointsDocument* document = nullptr;
    bool modified = false;

    Attributes::CVirtualListCtrl& List() { return list_; }

private:
    void Rebuild(int row);

    bool geographic_;
    gdi::Font buttonFont_;
    Attributes::CVirtualListCtrl list_;
    OrderedFeatures features_{list_};
};
