#include "app/config/survey_layer_property_sheet.h"

#include "app/forms/stand_in_form.h"

CSurveyLayerPropertySheet::CSurveyLayerPropertySheet(const std::wstring& title, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(title), parent) {}
