/*
 * Edits one logged reference on two property pages, one for its local and one for its GNSS
 * coordinates. SetPoint gives both pages the same record and document and has to run before the
 * sheet opens, as each page's OnInitDialog copies the record into its own fields in display units.
 * OnSelectPoint can replace those fields with a feature of the job map, and OnKillActive writes
 * them back when the page is left. Display values are rounded to three decimals, so each page
 * remembers what it showed and writes a number back only if it differs.
 */
#include "app/coordsys/calibration_point_sheet.h"

#include "app/coordsys/calibration_goto.h"
#include "app/coordsys/calibration_resources.h"
#include "app/coordsys/page_fields.h"
#include "app/coordsys/round_to_decimals.h"
#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "app/storage/gps_data.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/static_controls.h"

#include <cwchar>

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;
constexpr int kLocalId = 1138;
constexpr int kLocalEdits[3] = {1139, 1140, 1141};
constexpr int kHorizontal = 1265;
constexpr int kVertical = 1266;
constexpr int kLocalSelect = 1299;
// In the order of values[]: three coordinates, then the horizontal and the vertical RMS. 1141 is
// also the local page's height field, so an ID has a meaning only within its own page.
constexpr int kGnssEdits[5] = {1143, 1142, 1144, 1141, 1145};
constexpr int kGnssSelect = 1285;
constexpr int kLocalUnitLabels[] = {1057, 1072, 1073};
constexpr int kGnssUnitLabels[] = {1057, 1059, 1072, 1073, 1409};

gdi::Font BoldButtonFont() {
    // A negative height asks for the character height without the internal leading, as in a
    // Windows LOGFONT; 9.75 points at 96 dpi are 13 pixels.
    return gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
}

// RMS values are metres in the record, so unlike the coordinates they need no step through the
// job's linear unit.
double RmsToDisplay(CalibrationDocument& document, double metres) {
    return RoundToDecimals(document.MetresToDistUnits(metres), 3);
}

template <std::size_t N> void ShowUnit(ui::Dialog& page, const int (&labels)[N], CalibrationDocument* document) {
    const std::wstring unit = document != nullptr ? document->ShortUnitLabel() : L"m";
    for (int id : labels)
        if (ui::Control* label = page.Item(id))
            label->SetText(unit);
}

// The first vector layer's storage of the job map, or null.
VectorStorage* FirstStorage(CalibrationDocument* document) {
    Map* map = document != nullptr ? document->JobMap() : nullptr;
    if (map == nullptr || map->GetVectorLayerCount() == 0)
        return nullptr;
    return static_cast<VectorLayer*>(map->GetVectorLayer(0))->GetStorage();
}

void Warn(int stringId) {
    ui::MessageBox(ui::LoadString(stringId), ui::MbIconWarning, L"Warning");
}

} // namespace

double CoordinateToDisplay(CalibrationDocument& document, double value) {
    // In a job in feet MetresToLinearUnit(1.0) is about 3.28084, so one unit is 0.3048 m and a
    // value of 1000 becomes 304.8 m before the conversion to the display unit.
    const double metresPerUnit = 1.0 / document.MetresToLinearUnit(1.0);
    return RoundToDecimals(document.MetresToDistUnits(value * metresPerUnit), 3);
}

// Nothing is rounded on the way back, but the input is the rounded display value, which is why the
// pages call this only for changed fields.
double CoordinateFromDisplay(CalibrationDocument& document, double value) {
    return document.MetresToLinearUnit(document.DistUnitsToMetres(value));
}

// The local page.

CCALPointLocalCoordPage::CCALPointLocalCoordPage() : ui::PropertyPage(IDD_POINT_LOCAL) {
    OnCommand(kLocalSelect, [this] { OnSelectPoint(); });
}

bool CCALPointLocalCoordPage::OnInitDialog() {
    buttonFont_ = BoldButtonFont();
    if (ui::Control* button = Item(kLocalSelect))
        button->SetFont(buttonFont_);
    // Without a record or a document the fields keep the values they had, and OnKillActive writes
    // nothing back.
    if (record != nullptr && document != nullptr) {
        id = record->m_name;
        easting = CoordinateToDisplay(*document, record->m_local.x);
        northing = CoordinateToDisplay(*document, record->m_local.y);
        height = CoordinateToDisplay(*document, record->m_local.z);
        horizontal =
            record->m_use == CKLGRLoggedReference::UseHorizontal || record->m_use == CKLGRLoggedReference::UseBoth;
        vertical = record->m_use == CKLGRLoggedReference::UseVertical || record->m_use == CKLGRLoggedReference::UseBoth;
    }
    shownId_ = id;
    shown_[0] = easting, shown_[1] = northing, shown_[2] = height;
    ShowUnit(*this, kLocalUnitLabels, document);
    ui::PropertyPage::OnInitDialog();
    return true;
}

void CCALPointLocalCoordPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, kLocalId, id);
    ui::DdvMaxChars(dx, id, 128);
    ui::DdxText(dx, kLocalEdits[0], easting);
    ui::DdxText(dx, kLocalEdits[1], northing);
    ui::DdxText(dx, kLocalEdits[2], height);
    ui::DdxCheck(dx, kHorizontal, horizontal);
    ui::DdxCheck(dx, kVertical, vertical);
}

bool CCALPointLocalCoordPage::OnKillActive() {
    if (!UpdateData(true))
        return false;
    if (record != nullptr && document != nullptr) {
        if (id != shownId_)
            record->m_name = id;
        double* targets[3] = {&record->m_local.x, &record->m_local.y, &record->m_local.z};
        const double typed[3] = {easting, northing, height};
        // A record value of 1234.56789 shows as 1234.568. Left untouched it equals shown_ and the
        // record keeps its full precision; typed over as 1234.57 it is converted and stored.
        for (int i = 0; i < 3; ++i)
            if (typed[i] != shown_[i])
                *targets[i] = CoordinateFromDisplay(*document, typed[i]);
        record->m_use = horizontal && vertical ? CKLGRLoggedReference::UseBoth
                        : vertical             ? CKLGRLoggedReference::UseVertical
                        : horizontal           ? CKLGRLoggedReference::UseHorizontal
                                               : CKLGRLoggedReference::UseNone;
        // What is in the record now is what the page shows.
        shownId_ = id;
        // Without this a second edit could be missed: 10 shown, changed to 12 and stored, then
        // changed back to 10 would equal the old shown_ and leave 12 in the record.
        shown_[0] = easting, shown_[1] = northing, shown_[2] = height;
    }
    return ui::PropertyPage::OnKillActive();
}

bool CCALPointLocalCoordPage::PreTranslateInput(const ui::InputEvent& event) {
    static const coordsys::PageFields fields{{kLocalId, kLocalEdits[0], kLocalEdits[1], kLocalEdits[2]}, {}, 0};
    return coordsys::PageFieldInput(*this, fields, event, keyboardOpen_) || ui::PropertyPage::PreTranslateInput(event);
}

void CCALPointLocalCoordPage::OnSelectPoint() {
    // The screen is read first because the search starts from the typed position, and because
    // UpdateData(false) at the end rewrites every field and would undo text and ticks not yet
    // read.
    if (!UpdateData(true))
        return;
    VectorStorage* storage = FirstStorage(document);
    const int feature = ChooseCalibrationFeature(document != nullptr ? document->JobMap() : nullptr, easting, northing);
    // A storage is found only where there is a document, so the uses of *document below need no
    // test of their own.
    if (feature < 0 || storage == nullptr)
        return;
    AttributeValues attributes{};
    GpsData gps;
    MapPoint point{};
    if (storage->ReadAttributes(feature, attributes, &gps) != 1 || storage->GetPoint(feature, point) != 1)
        return;
    // A satellite count marks a position measured by the receiver. Such a feature is refused as a
    // local point, while the GNSS page accepts no other.
    if (gps.satellites >= 1) {
        Warn(IDS_CHOOSE_LOCAL_POINT);
        return;
    }
    id = attributes[0].text;
    // shown_ stays as it was, so OnKillActive sees newly chosen values as changed and stores them.
    easting = CoordinateToDisplay(*document, point.x);
    northing = CoordinateToDisplay(*document, point.y);
    height = CoordinateToDisplay(*document, point.z);
    UpdateData(false);
}

// The GNSS page.

CCALPointGNSSCoordPage::CCALPointGNSSCoordPage() : ui::PropertyPage(IDD_POINT_GNSS) {
    OnCommand(kGnssSelect, [this] { OnSelectPoint(); });
}

bool CCALPointGNSSCoordPage::OnInitDialog() {
    // As the fields are read-only, new values come only from OnSelectPoint, which therefore does
    // not read the screen before it searches.
    for (int id : kGnssEdits)
        if (auto* edit = ItemAs<ui::Edit>(id))
            edit->SetReadOnly(true);
    buttonFont_ = BoldButtonFont();
    if (ui::Control* button = Item(kGnssSelect))
        button->SetFont(buttonFont_);
    if (record != nullptr && document != nullptr) {
        values[0] = CoordinateToDisplay(*document, record->m_gnss.x);
        values[1] = CoordinateToDisplay(*document, record->m_gnss.y);
        values[2] = CoordinateToDisplay(*document, record->m_gnss.z);
        values[3] = RmsToDisplay(*document, record->m_horizontalRms);
        values[4] = RmsToDisplay(*document, record->m_verticalRms);
    }
    for (int i = 0; i < 5; ++i)
        shown_[i] = values[i];
    ShowUnit(*this, kGnssUnitLabels, document);
    ui::PropertyPage::OnInitDialog();
    return true;
}

void CCALPointGNSSCoordPage::DoDataExchange(ui::DataExchange& dx) {
    for (int i = 0; i < 5; ++i)
        ui::DdxText(dx, kGnssEdits[i], values[i]);
}

bool CCALPointGNSSCoordPage::OnKillActive() {
    if (!UpdateData(true))
        return false;
    if (record != nullptr && document != nullptr) {
        double* coordinates[3] = {&record->m_gnss.x, &record->m_gnss.y, &record->m_gnss.z};
        for (int i = 0; i < 3; ++i)
            if (values[i] != shown_[i])
                *coordinates[i] = CoordinateFromDisplay(*document, values[i]);
        if (values[3] != shown_[3])
            record->m_horizontalRms = document->DistUnitsToMetres(values[3]);
        if (values[4] != shown_[4])
            record->m_verticalRms = document->DistUnitsToMetres(values[4]);
        for (int i = 0; i < 5; ++i)
            shown_[i] = values[i];
    }
    return ui::PropertyPage::OnKillActive();
}

void CCALPointGNSSCoordPage::OnSelectPoint() {
    VectorStorage* storage = FirstStorage(document);
    const int feature =
        ChooseCalibrationFeature(document != nullptr ? document->JobMap() : nullptr, values[0], values[1]);
    if (feature < 0 || storage == nullptr)
        return;
    AttributeValues attributes{};
    GpsData gps;
    if (storage->ReadAttributes(feature, attributes, &gps) != 1)
        return;
    // Stays false when the feature has no satellites, when the base system cannot be created or
    // started, and when the transformation fails. All of these end in the same warning and leave
    // the page unchanged.
    bool converted = false;
    CKRAVGeoPosTrans out;
    if (gps.satellites >= 1) {
        CTULMCoordinateSystemFactory factory;
        if (const CS_CoordinateSystem* base = factory.CreateFromWKT(baseWkt.c_str())) {
            CKRAVCoordinateSystem transformation;
            if (transformation.StartTransfo(base)) {
                // The angles go in as radians, so a latitude of 45 degrees becomes about 0.785398.
                CKRAVGeoPos wgs(gps.latitude * kRadiansPerDegree, gps.longitude * kRadiansPerDegree, gps.altitude);
                converted = transformation.TransFromLGWGS84(wgs, out) != 0;
                // Paired with a successful StartTransfo, and reached even when the point did not
                // convert.
                transformation.StopTransfo();
            }
        }
    }
    if (!converted) {
        Warn(IDS_CHOOSE_GNSS_POINT);
        return;
    }
    values[0] = CoordinateToDisplay(*document, out.x);
    values[1] = CoordinateToDisplay(*document, out.y);
    values[2] = CoordinateToDisplay(*document, out.z);
    values[3] = RmsToDisplay(*document, static_cast<double>(gps.hrms));
    values[4] = RmsToDisplay(*document, static_cast<double>(gps.vrms));
    UpdateData(false);
}

// The sheet.

CCalibrationPointSheet::CCalibrationPointSheet(const std::wstring& caption, ui::Window* parent, int firstPage)
    : ui::PropertySheet(caption, parent, firstPage) {
    AddPage(localPage);
    AddPage(gnssPage);
}

// The pages keep plain pointers, so the record and the document must live as long as the pages use
// them; OnKillActive writes straight into the record.
void CCalibrationPointSheet::SetPoint(CKLGRLoggedReference* record, CalibrationDocument* document,
                                      const std::wstring& baseWkt) {
    localPage.record = gnssPage.record = record;
    localPage.document = gnssPage.document = document;
    gnssPage.baseWkt = baseWkt;
}
