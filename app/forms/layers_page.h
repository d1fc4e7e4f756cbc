// CLayersPage: the layers of one map (the job map in the layers sheet, the background map on the
// options sheet's "Map" page) as owner-drawn rows, with Add, Remove and Modify. Layers added or
// removed change the map at once; the check boxes reach the layers only on OK. After the layer
// properties wrote a copy of a layer under a new field schema, the page puts the copy in place of
// the layer's files and opens the layer again at its place.
// CLayersSheet: the layers page of the job map alone.
#pragma once

#include "app/forms/layer_list_ctrl.h"
#include "platform/ui/property_sheet.h"

#include <functional>

class RasterLayer;
#include <string>

class Map;
class MapLayer;
class VectorLayer;

// What the page asks of the document.
class LayersHost {
public:
    virtual ~LayersHost() = default;
    // Asks for a layer and adds it to the job or the background map; null when none was added.
    virtual MapLayer* AddLayer(bool background) = 0;
    // Whether a feature is being logged into the layer.
    virtual bool IsLoggingInto(const MapLayer* layer) = 0;
    // The user status setting (1: the job's layers are locked for this user).
    virtual int UserStatus() = 0;
    // Places an image on the job's coordinate system by reference points (the raster calibration).
    virtual void CalibrateImage(RasterLayer* layer) = 0;
    // Every layer looks its symbol up again by name.
    virtual void RefreshLayerSymbols() = 0;
    // Runs a change of the map's layers while the position thread keeps off the maps.
    virtual void ChangeLayers(const std::function<void()>& change) { change(); }
};

class CLayersPage : public ui::PropertyPage {
public:
    // `captionId` 0 keeps the template's caption, "Layers".
    explicit CLayersPage(int captionId = 0);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnAdd();
    void OnRemove();
    void OnModify();

    int allowAddRemove = 1;
    Map* map = nullptr;
    int background = 0; // 1 for the background map
    LayersHost* host = nullptr;

    CLayerListCtrl& List() { return list_; }

private:
    void FillRows();
    void FillRow(int row, MapLayer& layer);
    void SelectRow(int row);
    void UpdateButtons(bool afterDelete);
    void EnableButton(int id, bool enable);
    bool JobLocked();
    void ChangeLayers(const std::function<void()>& change);
    // Puts the copy `copyName` in place of the files of the vector layer at `row` and opens it again.
    void ReplaceLayerFiles(int row, VectorLayer* layer, const std::wstring& copyName);

    CLayerListCtrl list_;
    gdi::Font buttonFont_;
};

class CLayersSheet : public ui::PropertySheet {
public:
    CLayersSheet(Map* map, LayersHost* host, ui::Window* parent = nullptr);
    Map* const map;
    CLayersPage& Page() { return page_; }

private:
    CLayersPage page_;
};
