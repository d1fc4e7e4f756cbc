/*
 * Adds its one member page on construction; SetLayer then passes the page its layer and job map as
 * plain pointers.
 */
#include "app/config/survey_layer_property_sheet.h"

CSurveyLayerPropertySheet::CSurveyLayerPropertySheet(const std::wstring& title, ui::Window* parent, int firstPage)
    : ui::PropertySheet(title, parent, firstPage) {
    AddPage(attributes_);
}

void CSurveyLayerPropertySheet::SetLayer(VectorLayer* layer, Map* jobMap) {
    attributes_.layer = layer;
    attributes_.jobMap = jobMap;
}
