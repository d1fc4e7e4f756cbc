// The property sheet in which the attribute fields of a new shapefile job's layer are defined: one
// Attributes page. The document gives it the job's first vector layer and the job map and runs it.
#pragma once

#include <string>

#include "app/forms/layer_attribute_page.h"
#include "platform/ui/property_sheet.h"

class Map;
class VectorLayer;

class CSurveyLayerPropertySheet : public ui::PropertySheet {
public:
    explicit CSurveyLayerPropertySheet(const std::wstring& title, ui::Window* parent = nullptr, int firstPage = 0);

    // The layer whose fields are defined and the map a copy of it would be made through; not owned.
    void SetLayer(VectorLayer* layer, Map* jobMap);
    CLayerAttributePage& AttributePage() { return attributes_; }

private:
    CLayerAttributePage attributes_;
};
