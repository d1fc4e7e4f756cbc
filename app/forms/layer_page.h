// CLayerPage (dialog 281, "Layer"): the name of a new layer of a DXF job. Leaving the page creates
// the layer in the job map under that name (a layer name of the drawing, not a path) and hands it
// to the sheet's pages; for an existing layer it only shows the name.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/property_sheet.h"

class Map;
class VectorLayer;

class CLayerPage : public ui::PropertyPage {
public:
    static constexpr int kTemplateId = 281;
    static constexpr int kNameId = 6706;

    explicit CLayerPage(Map* map);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnKillActive() override;

    VectorLayer* layer = nullptr; // the edited layer; null until a new one is created
    std::wstring name;
    // Called with the layer the page created.
    std::function<void(VectorLayer*)> onLayerCreated;

private:
    Map* map_;
};
