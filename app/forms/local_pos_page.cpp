/*
 * Turns the document's current fix into ready-made texts and shows them on a dialog page. Update
 * reads the document and writes only member strings and fixStatus, RowShown derives each optional
 * row's visibility from those, and DoDataExchange carries the strings to the controls. A
 * one-second timer repeats this chain, so the members are the one state shared by the steps, and
 * Update has to run before the other two.
 */
#include "app/forms/local_pos_page.h"

#include "app/forms/local_pos_resources.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace {

// The label and value controls of the rows that can be hidden, in Row order.
const int kRowControls[CLocalPosPage::RowCount][2] = {
    {IDC_LOCAL_STATUS_LABEL, IDC_LOCAL_STATUS},   {IDC_LOCAL_AGE_LABEL, IDC_LOCAL_AGE},
    {IDC_LOCAL_BASE_ID_LABEL, IDC_LOCAL_BASE_ID}, {IDC_LOCAL_HRMS_LABEL, IDC_LOCAL_HRMS},
    {IDC_LOCAL_VRMS_LABEL, IDC_LOCAL_VRMS},       {IDC_LOCAL_BASELINE_LABEL, IDC_LOCAL_BASELINE},
};

// These are the value controls only, without their labels, because OnInitDialog gives just them
// the bold font.
const int kValueControls[] = {IDC_LOCAL_FIRST, IDC_LOCAL_SECOND, IDC_LOCAL_ALTITUDE, IDC_LOCAL_SATELLITES,
                              IDC_LOCAL_PDOP,  IDC_LOCAL_STATUS, IDC_LOCAL_AGE,      IDC_LOCAL_BASE_ID,
                              IDC_LOCAL_HRMS,  IDC_LOCAL_VRMS,   IDC_LOCAL_BASELINE};

} // namespace

// Update may run here, before any window exists, because it touches no control: it reads the
// document and string resources and fills members.
CLocalPosPage::CLocalPosPage(LocalPositionSource& document)
    : ui::PropertyPage(IDD_LOCAL_POS_PAGE), document_(document) {
    Update();
}

// Rebuilds the texts from one fix. The labels are set before the validity check, so they follow
// the coordinate system even without a position. Without a fix the value texts are cleared but
// fixStatus stays, so rows that depend on it keep their visibility, while the age row disappears
// because its text is empty.
void CLocalPosPage::Update() {
    const bool geographic = document_.IsGeographic();
    firstLabel = ui::LoadString(geographic ? IDS_LOCAL_LATITUDE : IDS_LOCAL_EASTING) + L":";
    secondLabel = ui::LoadString(geographic ? IDS_LOCAL_LONGITUDE : IDS_LOCAL_NORTHING) + L":";
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record;
    if (!document_.IsPositionValid() || !document_.GetCurrentFix(x, y, z, record)) {
        for (std::wstring* text : {&firstCoordinate, &secondCoordinate, &altitude, &satellites, &pdop, &status, &hrms,
                                   &vrms, &age, &baseId, &baseline})
            text->clear();
        return;
    }
    const std::wstring unit = document_.ShortUnitLabel();
    const double perMetre = document_.MetresToLinearUnit(1);
    // Job coordinates are in the job's linear unit, so they go to metres first and then to the
    // display unit. With 3.28084 units per metre, 328.084 becomes 100 metres before the second
    // conversion. The record's lengths skip the division because they are passed on as metres.
    const auto display = [&](double jobValue) { return document_.MetresToDistUnits(jobValue / perMetre); };
    if (geographic) {
        // Latitude comes first and is y, while the projected branch starts with x, the easting;
        // the order matches the labels chosen above.
        firstCoordinate = document_.FormatGeoAngle(y, L'N', L'S');
        secondCoordinate = document_.FormatGeoAngle(x, L'E', L'W');
    } else {
        // Blank letters: the text starts with two blanks and keeps the sign.
        firstCoordinate = document_.FormatDirectedDistance(display(x), L' ', L' ') + L" " + unit;
        secondCoordinate = document_.FormatDirectedDistance(display(y), L' ', L' ') + L" " + unit;
    }
    altitude = text::Format(L"%.3lf %ls", display(z), unit.c_str());
    satellites = text::Format(L"%d", record.satellitesUsed);
    pdop = text::Format(L"%.1f", record.pdop);
    // The table is indexed by the fix status itself, so the first two entries are only padding.
    // The range check below keeps statuses under 2 or over 5 from indexing it and gives them an
    // empty text.
    static const int kStatus[6] = {0, 0, IDS_LOCAL_SDGPS, IDS_LOCAL_DGPS, IDS_LOCAL_FLOAT, IDS_LOCAL_FIXED};
    fixStatus = record.fixStatus;
    status = fixStatus >= 2 && fixStatus <= 5 ? ui::LoadString(kStatus[fixStatus]) : L"";
    hrms = text::Format(L"%.3f %ls", document_.MetresToDistUnits(record.hrms), unit.c_str());
    vrms = text::Format(L"%.3f %ls", document_.MetresToDistUnits(record.vrms), unit.c_str());
    // An age of zero or less gives an empty text, which is also what makes RowShown hide the age
    // row.
    age = record.correctionAge > 0
              ? text::Format(L"%d %ls", record.correctionAge, ui::LoadString(IDS_LOCAL_SEC).c_str())
              : L"";
    baseId = text::Format(L"%d", record.stationId);
    // The baseline vector to the reference station is the record's three vector components.
    const double* v = record.velocity;
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    baseline = text::Format(L"%.3lf %ls", document_.MetresToDistUnits(length), unit.c_str());
}

// Thresholds rise with the quality of the fix. Status 3, for example, shows the status and base id
// rows but not HRMS, VRMS and baseline, which share the default case and need 4.
bool CLocalPosPage::RowShown(Row row) const {
    switch (row) {
    case RowStatus:
        return fixStatus >= 2;
    case RowAge:
        return !age.empty();
    case RowBaseId:
        return fixStatus >= 3;
    default:
        return fixStatus >= 4;
    }
}

// Label and value are switched together, so no label is left standing without its value.
void CLocalPosPage::ShowRows() {
    for (int row = 0; row < RowCount; ++row)
        for (int id : kRowControls[row])
            if (ui::Control* control = Item(id))
                control->Show(RowShown(static_cast<Row>(row)));
}

void CLocalPosPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxText(dx, IDC_LOCAL_FIRST_LABEL, firstLabel);
    ui::DdxText(dx, IDC_LOCAL_SECOND_LABEL, secondLabel);
    ui::DdxText(dx, IDC_LOCAL_FIRST, firstCoordinate);
    ui::DdxText(dx, IDC_LOCAL_SECOND, secondCoordinate);
    ui::DdxText(dx, IDC_LOCAL_ALTITUDE, altitude);
    ui::DdxText(dx, IDC_LOCAL_SATELLITES, satellites);
    ui::DdxText(dx, IDC_LOCAL_PDOP, pdop);
    ui::DdxText(dx, IDC_LOCAL_STATUS, status);
    ui::DdxText(dx, IDC_LOCAL_AGE, age);
    ui::DdxText(dx, IDC_LOCAL_BASE_ID, baseId);
    ui::DdxText(dx, IDC_LOCAL_HRMS, hrms);
    ui::DdxText(dx, IDC_LOCAL_VRMS, vrms);
    ui::DdxText(dx, IDC_LOCAL_BASELINE, baseline);
}

// The base call comes first, since fonts and visibility need the controls. The font is a member
// because the controls go on using it after this method returns.
bool CLocalPosPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    // Bold Arial of 9.75 points on every value.
    valueFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : kValueControls)
        if (ui::Control* control = Item(id))
            control->SetFont(valueFont_);
    ShowRows();
    SetTimer(1, 1000);
    return true;
}

// Visibility is settled from the new members before UpdateData(false) writes the texts into the
// controls.
void CLocalPosPage::OnTimer(int id) {
    if (id != 1)
        return;
    Update();
    ShowRows();
    UpdateData(false);
}
