// CSurveyLogSheet: the modal sheet of one logging action (Log, Pause, "From Bar"). The survey type
// and mode and the kind of the open job choose its pages: the layer's attributes (a shapefile or AXF job) or
// the site id and description, the antenna, then for stop-and-go the occupation time and the point
// offset, for continuous logging the interval and the line offset, and in real time "Advanced".
// The document fills the pages' fields before the run and reads them after IdOk; a page that was
// not added, or never shown, keeps what it was given. It changes no setting itself.
#pragma once

#include "app/config/antenna_height_page.h"
#include "app/forms/attribute_page.h"
#include "app/forms/survey_log_pages.h"
#include "platform/ui/property_sheet.h"

#include <string>

class CSurveyLogSheet : public ui::PropertySheet {
public:
    static constexpr int kAxfJob = 4;
    static constexpr int kShapefileJob = 5;
    // Whether the first page takes the values of the current layer's own fields (jobs whose layers
    // carry them), not the site id and description.
    static bool EntersLayerFields(int jobKind) { return jobKind == kShapefileJob || jobKind == kAxfJob; }

    CSurveyLogSheet(int surveyMode, int surveyType, int jobKind, const std::wstring& caption = L"",
                    ui::Window* parent = nullptr, int firstPage = 0);
    bool OnInitDialog() override;

    const int surveyMode, surveyType, jobKind;
    CAttributePage attributePage;
    CSurveyAttributePage surveyAttributePage;
    CAntennaHeightPage antennaPage;
    CTimeOnPointPage timeOnPointPage;
    CLoggingIntervalPage loggingIntervalPage;
    CPointOffsetPage pointOffsetPage;
    CLineOffsetPage lineOffsetPage;
    CSurveyLogAdvancedPage advancedPage;
};
