/*
 * Sets up the log dialog with its caption and fixes mode, type and kind for the object's lifetime.
 */
#include "app/forms/logging_forms.h"

#include "app/forms/stand_in_form.h"

CSurveyLogSheet::CSurveyLogSheet(int mode, int type, int kind, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Log"), parent), surveyMode(mode), surveyType(type), jobKind(kind) {}
