/*
 * Builds the sheet from a template made for the caption and keeps the driver pointer.
 */
#include "app/forms/configuration_forms.h"

#include "app/forms/stand_in_form.h"

CSurveyOptionsSheet::CSurveyOptionsSheet(GpsCom* driver, const std::wstring& caption, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(caption), parent), receiver(driver) {}
