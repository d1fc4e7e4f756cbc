/*
 * Moves the logging values between the pages' members and their controls, with range checks, and
 * can fill an offset from a rangefinder shot. DoDataExchange both attaches the controls and
 * exchanges the values, so list entries, fonts and hidden controls are set up only after the base
 * OnInitDialog. Values to be shown at opening must be in the members before that call. The two
 * offset pages share their distance, rangefinder and keyboard handling through OffsetPage, and
 * each adds its own bearing or direction.
 */
#include "app/forms/survey_log_pages.h"

#include "app/forms/keyboard_tap.h"
#include "app/forms/logging_resources.h"
#include "app/map/menu_attribute.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace {
constexpr int kTextLimit = 255;
} // namespace

bool CSurveyAttributePage::keyboardOpen_ = false;
bool CTimeOnPointPage::keyboardOpen_ = false;
bool CPointOffsetPage::keyboardOpen_ = false;
bool CLineOffsetPage::keyboardOpen_ = false;

CSurveyAttributePage::CSurveyAttributePage() : ui::PropertyPage(IDD_SURVEY_ATTRIBUTE_PAGE) {}

void CSurveyAttributePage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_SITE_ID, siteEdit_);
    ui::DdxControl(dx, IDC_DESCRIPTION, descriptionBox);
    ui::DdxText(dx, IDC_SITE_ID, siteId);
    ui::DdvMaxChars(dx, siteId, kTextLimit);
    ui::DdxText(dx, IDC_DESCRIPTION, description);
    ui::DdvMaxChars(dx, description, kTextLimit);
}

bool CSurveyAttributePage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    // The box is attached by the base call above, so the codes can be added only now; without a
    // list the user can still type a description.
    if (featureCodes != nullptr)
        for (int i = 0; i < featureCodes->GetCount(); ++i)
            descriptionBox.AddString(featureCodes->GetItem(i));
    return true;
}

bool CSurveyAttributePage::PreTranslateInput(const ui::InputEvent& event) {
    // While the flag is set, input is reported as handled and reaches neither the fields nor the
    // base page, so a second tap cannot open another keyboard.
    if (keyboardOpen_)
        return true;
    if (OpenKeyboardOnTap(event, siteEdit_, keyboardOpen_)) {
        siteEdit_.SetFocus();
        return true;
    }
    if (OpenKeyboardOnTap(event, descriptionBox, keyboardOpen_)) {
        descriptionBox.SetFocus();
        return true;
    }
    return ui::PropertyPage::PreTranslateInput(event);
}

CTimeOnPointPage::CTimeOnPointPage() : ui::PropertyPage(IDD_TIME_ON_POINT_PAGE) {}

void CTimeOnPointPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_TIME_ON_POINT, timeEdit_);
    ui::DdxText(dx, IDC_TIME_ON_POINT, timeOnPoint);
    ui::DdvMinMax(dx, timeOnPoint, 1, 3600);
}

bool CTimeOnPointPage::PreTranslateInput(const ui::InputEvent& event) {
    if (keyboardOpen_)
        return true;
    if (OpenKeyboardOnTap(event, timeEdit_, keyboardOpen_)) {
        timeEdit_.SetFocus();
        return true;
    }
    return ui::PropertyPage::PreTranslateInput(event);
}

CLoggingIntervalPage::CLoggingIntervalPage() : ui::PropertyPage(IDD_LOGGING_INTERVAL_PAGE) {}

void CLoggingIntervalPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxRadio(dx, IDC_LOG_BY_TIME, logMode);
    ui::DdxText(dx, IDC_LOG_TIME_INTERVAL, timeInterval);
    // Both intervals are checked whatever logMode says: a time interval of 0 is out of range even
    // when logging by distance.
    ui::DdvMinMax(dx, timeInterval, 1, 60);
    ui::DdxText(dx, IDC_LOG_DIST_INTERVAL, distanceInterval);
    ui::DdvMinMax(dx, distanceInterval, 1, 100);
    ui::DdxText(dx, IDC_LOG_DIST_UNIT, unitLabel);
}

OffsetPage::OffsetPage(int templateId, double maximumDistance)
    : ui::PropertyPage(templateId), maximumDistance_(maximumDistance) {}

// One international foot is 0.3048 m, so the factor is 1 / 0.3048; the US survey foot uses 3937 /
// 1200. The two differ by about 2 parts per million: 1000 m is 3280.840 or 3280.833 ft. Any other
// unit code is taken as metres.
double OffsetPage::DisplayFactor(int unit) {
    switch (unit) {
    case 1:
        return 3.280839895013123;
    case 2:
        return 3.2808333333333244;
    default:
        return 1.0;
    }
}

void OffsetPage::ExchangeDistance(ui::DataExchange& dx) {
    ui::DdxControl(dx, IDC_OFFSET_DISTANCE, distanceEdit_);
    ui::DdxControl(dx, IDC_OFFSET_VERTICAL, verticalEdit_);
    ui::DdxText(dx, IDC_OFFSET_DISTANCE, distance);
    // The limit applies to the number in the distance unit, not to metres: a maximum of 1000 means
    // 1000 ft, about 305 m, when the unit is feet. The vertical offset has no range check.
    ui::DdvMinMax(dx, distance, 0.0, maximumDistance_);
    ui::DdxText(dx, IDC_OFFSET_UNIT, unitLabel);
    ui::DdxText(dx, IDC_OFFSET_VERTICAL, verticalOffset);
    ui::DdxText(dx, IDC_OFFSET_VERTICAL_UNIT, verticalUnitLabel);
}

void OffsetPage::PrepareControls() {
    // The negative height asks GDI for the character height without internal leading: 9.75 points
    // at 96 dpi are 13 pixels. The font is a member so that it lasts as long as the button that
    // uses it.
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    if (ui::Control* button = Item(IDC_READ_RANGE_FINDER)) {
        button->SetFont(buttonFont_);
        // Decided once at opening, so rangeFinder has to be set before the page is shown.
        button->Show(static_cast<bool>(rangeFinder));
    }
    if (showVerticalOffset == 0)
        for (int id : {IDC_OFFSET_VERTICAL_LABEL, IDC_OFFSET_VERTICAL, IDC_OFFSET_VERTICAL_UNIT})
            if (ui::Control* control = Item(id))
                control->Hide();
}

bool OffsetPage::ReadShot(double* bearing) {
    TruPulseData shot;
    double metres = 0;
    // Only a new horizontal-and-azimuth shot with a distance unit the reader knows: anything else
    // leaves what the user typed, instead of putting 0 in its place.
    if (!rangeFinder || !rangeFinder(shot) || !GetRangefinderHorizontalDistance(shot, metres)) {
        ui::MessageBoxById(IDS_NO_RANGEFINDER_SHOT);
        return false;
    }
    // A 25 m shot becomes 82.02 with unit 1 and stays 25 with unit 0. Only the member changes
    // here; the calling page shows it with UpdateData(false).
    distance = metres * DisplayFactor(distanceUnit);
    if (bearing != nullptr)
        GetRangefinderAzimuth(shot, *bearing);
    return true;
}

bool OffsetPage::OpenKeyboard(const ui::InputEvent& event, bool& keyboardOpen, ui::Edit* extra) {
    // The first field that takes the tap gets the focus; a page without a field of its own passes
    // null for extra, which is skipped.
    for (ui::Edit* edit : {extra, &distanceEdit_, &verticalEdit_})
        if (edit != nullptr && OpenKeyboardOnTap(event, *edit, keyboardOpen)) {
            edit->SetFocus();
            return true;
        }
    return false;
}

CPointOffsetPage::CPointOffsetPage() : OffsetPage(IDD_POINT_OFFSET_PAGE, 10000.0) {
    OnCommand(IDC_READ_RANGE_FINDER, [this] { ReadRangeFinder(); });
}

void CPointOffsetPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_OFFSET_BEARING, bearingEdit_);
    ui::DdxText(dx, IDC_OFFSET_BEARING, bearing);
    ui::DdvMinMax(dx, bearing, 0.0, 360.0);
    ExchangeDistance(dx);
}

bool CPointOffsetPage::OnInitDialog() {
    double degrees = 0;
    // Rounded to the nearest whole degree: 12.4 gives 12 and 359.6 gives 360, which the range
    // check still accepts. Without a course the bearing keeps the value it was given.
    if (course && course(degrees))
        bearing = std::floor(degrees + 0.5);
    ui::PropertyPage::OnInitDialog();
    PrepareControls();
    return true;
}

void CPointOffsetPage::ReadRangeFinder() {
    if (ReadShot(&bearing))
        UpdateData(false);
}

bool CPointOffsetPage::PreTranslateInput(const ui::InputEvent& event) {
    if (keyboardOpen_)
        return true;
    if (OpenKeyboard(event, keyboardOpen_, &bearingEdit_))
        return true;
    return ui::PropertyPage::PreTranslateInput(event);
}

CLineOffsetPage::CLineOffsetPage() : OffsetPage(IDD_LINE_OFFSET_PAGE, 1000.0) {
    OnCommand(IDC_READ_RANGE_FINDER, [this] { ReadRangeFinder(); });
}

void CLineOffsetPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_OFFSET_DIRECTION, directionBox);
    ui::DdxComboIndex(dx, IDC_OFFSET_DIRECTION, direction);
    ExchangeDistance(dx);
}

bool CLineOffsetPage::OnInitDialog() {
    const int stored = direction;
    direction = -1; // the list is filled after the controls are attached
    ui::PropertyPage::OnInitDialog();
    directionBox.AddString(ui::LoadString(IDS_LEFT));
    directionBox.AddString(ui::LoadString(IDS_RIGHT));
    // Put back once both entries exist, since index 1 cannot be selected in an empty list.
    direction = stored;
    directionBox.SetCurSel(direction);
    PrepareControls();
    return true;
}

void CLineOffsetPage::ReadRangeFinder() {
    if (!ReadShot(nullptr))
        return;
    // UpdateData(false) writes the member to the box, so the current choice is read first;
    // otherwise a side picked since the last exchange would jump back.
    direction = directionBox.GetCurSel();
    UpdateData(false);
}

bool CLineOffsetPage::PreTranslateInput(const ui::InputEvent& event) {
    if (keyboardOpen_)
        return true;
    if (OpenKeyboard(event, keyboardOpen_, nullptr))
        return true;
    return ui::PropertyPage::PreTranslateInput(event);
}

CSurveyLogAdvancedPage::CSurveyLogAdvancedPage() : ui::PropertyPage(IDD_SURVEY_LOG_ADVANCED_PAGE) {}

void CSurveyLogAdvancedPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxCheck(dx, IDC_STORE_FIXED_ONLY, storeFixedOnly);
}
