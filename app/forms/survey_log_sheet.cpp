/*
 * Chooses the pages in the constructor. The page objects are members whether added or not, so the
 * caller can fill and read them all without asking which ones are shown.
 */
#include "app/forms/survey_log_sheet.h"

#include "app/forms/logging_resources.h"

CSurveyLogSheet::CSurveyLogSheet(int mode, int type, int kind, const std::wstring& caption, ui::Window* parent,
                                 int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), surveyMode(mode), surveyType(type), jobKind(kind) {
    if (EntersLayerFields(kind))
        AddPage(attributePage);
    else
        AddPage(surveyAttributePage);
    AddPage(antennaPage);
    // A type other than 1 or 2 gets just the first page and the antenna; type 2 in mode 0 gets
    // five pages.
    if (type == 1) {
        AddPage(timeOnPointPage);
        AddPage(pointOffsetPage);
    } else if (type == 2) {
        AddPage(loggingIntervalPage);
        AddPage(lineOffsetPage);
        if (mode == 0)
            AddPage(advancedPage);
    }
}

bool CSurveyLogSheet::OnInitDialog() {
    ui::PropertySheet::OnInitDialog();
    SetSoftKeys(IDM_SURVEY_LOG_SHEET);
    return true;
}
