/*
 * Fits a local grid to the calibration points and shows how far each point lies from it. Recompute
 * does the work: it takes the uses back from the rows' state images, fits, stores the fitted WKT
 * and puts the residuals in the records. RefillList then rebuilds the rows from the records, so
 * the two are called as a pair, in that order, after a change to the points and on leaving the
 * page. Row i of the list stands for record i of the array, and both must stay in step.
 */
#include "app/coordsys/calibration_points_page.h"

#include "app/coordsys/calibration_point_sheet.h"
#include "app/coordsys/calibration_resources.h"
#include "app/coordsys/localisation/compute_local_grid.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/fitted_coordinate_systems.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;
constexpr int kAdd = 1015;
constexpr int kRemove = 1023;
constexpr int kModify = 1134;
constexpr int kIconSize = 32; // the icons' cells at 192 dpi

bool UsesHorizontal(int use) {
    return use == CKLGRLoggedReference::UseHorizontal || use == CKLGRLoggedReference::UseBoth;
}
bool UsesVertical(int use) {
    return use == CKLGRLoggedReference::UseVertical || use == CKLGRLoggedReference::UseBoth;
}

// A negative residual means none was computed and leaves the cell blank, as does a use without
// that component. 0.0123 shows as 0.01230, padded to eight characters.
std::wstring ResidualText(bool shown, double residual) {
    return shown && residual >= 0 ? text::Format(L"%8.5lf", residual) : std::wstring();
}

void ClearResiduals(CKLGRLoggedReferenceArray& points) {
    for (int i = 0; i < points.GetSize(); ++i)
        points[i]->m_horizontalResidual = points[i]->m_verticalResidual = CKLGRLoggedReference::kNoResidual;
}

// The fit works in the base system's linear unit; the fitted system keeps metres.
void ScaleToMetres(const CS_CompoundCoordinateSystem& fitted) {
    // The fitted parts are changed in place, so this must run once per fit, before the WKT is
    // taken and the transformation started; a second run would scale again. With a unit factor of
    // 0.3048 an E0 of 1000 becomes 304.8. A missing unit counts as factor 1.
    if (const CS_CoordinateSystem* head = fitted.GetHeadCS();
        head && head->GetObjectType() == TULM_FITTED_HORIZONTAL_CS) {
        auto& h = const_cast<CTULMFittedHorizontalCoordinateSystem&>(
            static_cast<const CTULMFittedHorizontalCoordinateSystem&>(*head));
        const double f = h.GetUnits(0) != nullptr ? h.GetUnits(0)->GetIUnitsPerUnit() : 1.0;
        h.SetE0(h.GetE0() * f);
        h.SetN0(h.GetN0() * f);
        h.SetDE(h.GetDE() * f);
        h.SetDN(h.GetDN() * f);
    }
    if (const CS_CoordinateSystem* tail = fitted.GetTailCS();
        tail && tail->GetObjectType() == TULM_FITTED_VERTICAL_CS) {
        auto& v = const_cast<CTULMFittedVerticalCoordinateSystem&>(
            static_cast<const CTULMFittedVerticalCoordinateSystem&>(*tail));
        const double f = v.GetUnits(0) != nullptr ? v.GetUnits(0)->GetIUnitsPerUnit() : 1.0;
        v.SetdH(v.GetdH() * f);
        v.SetGl(v.GetGl() * f);
        v.SetGg(v.GetGg() * f);
    }
}

} // namespace

CCalibrationPointsPage::CCalibrationPointsPage()
    : CScrollPropertyPage(IDD_CALIBRATION_POINTS), states_(kIconSize, kIconSize) {
    OnCommand(kAdd, [this] { OnAddPoint(); });
    OnCommand(kRemove, [this] { OnRemovePoints(); });
    OnCommand(kModify, [this] { OnModifyPoint(); });
    OnNotifyInfo(kListId, ui::Notify::ItemChanged, [this](const ui::NotifyInfo& info) { OnPointStateChanged(info); });
}

CCalibrationPointsPage::~CCalibrationPointsPage() = default;

bool CCalibrationPointsPage::OnInitDialog() {
    Attach(kListId, list_);
    CScrollPropertyPage::OnInitDialog();
    CreateScrollBar();
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {kAdd, kRemove, kModify})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    list_.SetGridLines();
    list_.SetCheckBoxes();
    list_.SetFullRowSelect();
    const int width = list_.GetClientRect().Width() / 3;
    list_.InsertColumn(0, ui::LoadString(IDS_POINT_ID), width);
    list_.InsertColumn(1, ui::LoadString(IDS_HOR_RESIDUAL), width);
    list_.InsertColumn(2, ui::LoadString(IDS_VER_RESIDUAL), width);
    // The icons go in by use value, from none (0) to both (3). State images count from 1, with 0
    // for no image, hence the use + 1 wherever a row's image is set. Magenta is the mask colour.
    for (int icon : {IDI_USE_NONE, IDI_USE_VERTICAL, IDI_USE_HORIZONTAL, IDI_USE_BOTH})
        states_.AddMasked(ui::LoadIconResource(icon), gdi::Rgb(255, 0, 255));
    list_.SetStateImageList(&states_);
    list_.SetRowHeight(kIconSize + 4);
    RefillList();
    return true;
}

bool CCalibrationPointsPage::OnKillActive() {
    Recompute();
    RefillList();
    return CScrollPropertyPage::OnKillActive();
}

void CCalibrationPointsPage::FillRow(int row) {
    // Inserting a row and setting its image can raise item-changed notifications. The flag keeps
    // OnPointStateChanged from taking them for a tap and fitting again in the middle of a refill.
    filling_ = true;
    const CKLGRLoggedReference& point = *(*points)[row];
    list_.InsertItem(row, point.m_name);
    list_.SetItemText(row, 1, ResidualText(UsesHorizontal(point.m_use), point.m_horizontalResidual));
    list_.SetItemText(row, 2, ResidualText(UsesVertical(point.m_use), point.m_verticalResidual));
    list_.SetItemStateImage(row, point.m_use + 1);
    filling_ = false;
}

void CCalibrationPointsPage::RefillList() {
    if (!list_.IsCreated() || points == nullptr)
        return;
    list_.DeleteAllItems();
    for (int i = 0; i < points->GetSize(); ++i)
        FillRow(i);
}

void CCalibrationPointsPage::SetRowState(int row) {
    list_.SetItemStateImage(row, (*points)[row]->m_use + 1);
}

void CCalibrationPointsPage::ShowFitNote(const std::wstring& note) {
    if (ui::Control* line = Item(kFitNoteId))
        line->SetText(note);
}

// Makes two passes over the points: the first collects WGS84 copies for the fit, the second takes
// them through the fitted system and compares them with the entered local coordinates. The result
// is cleared first, so a return before the fit succeeds leaves it empty.
void CCalibrationPointsPage::Recompute() {
    ShowFitNote(std::wstring());
    if (result != nullptr)
        result->clear();
    if (points == nullptr)
        return;
    int horizontal = 0, vertical = 0;
    for (int i = 0; i < points->GetSize(); ++i) {
        CKLGRLoggedReference& point = *(*points)[i];
        // The row's image wins over the record's use, because a tap changes the image alone: image
        // 3 gives use 2, horizontal. Records without a row keep their own use.
        if (list_.IsCreated() && i < list_.GetItemCount())
            point.m_use = std::max(0, list_.GetItemStateImage(i) - 1);
        horizontal += UsesHorizontal(point.m_use) ? 1 : 0;
        vertical += UsesVertical(point.m_use) ? 1 : 0;
    }
    ClearResiduals(*points);
    if (horizontal == 0 && vertical == 0)
        return;
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* base = factory.CreateFromWKT(baseWkt.c_str());
    if (base == nullptr)
        return;
    CKLGRLoggedReferenceArray engine;
    CKRAVCoordinateSystem transformation;
    transformation.StartTransfo(base);
    for (int i = 0; i < points->GetSize(); ++i) {
        CKLGRLoggedReference& point = *(*points)[i];
        if (point.m_use == CKLGRLoggedReference::UseNone)
            continue;
        // The fit gets a copy because its GNSS position is overwritten with WGS84 values, while
        // the record keeps the base system's.
        auto copy = std::make_unique<CKLGRLoggedReference>(point);
        CKRAVGeoPos gnss = point.m_gnss;
        CKRAVGeoPosTrans wgs;
        if (transformation.TransIntoLGWGS84(gnss, wgs) != 0) {
            copy->m_gnss = CKRAVGeoPos(wgs.x, wgs.y, wgs.z);
            engine.Add(copy.release());
        } else {
            point.m_use = CKLGRLoggedReference::UseNone; // not convertible: out of use, silently
        }
    }
    transformation.StopTransfo();
    CKLGRComputeLocalGrid grid(&engine, base);
    if (grid.Compute() != 1 || grid.GetResult() == nullptr)
        return;
    const CS_CompoundCoordinateSystem& fitted = *grid.GetResult();
    if (grid.VerticalGradientsDropped())
        ShowFitNote(ui::LoadString(IDS_HEIGHT_SHIFT_ONLY));
    ScaleToMetres(fitted);
    if (result != nullptr)
        *result = fitted.GetWKT();
    if (transformation.StartTransfo(&fitted) == 0)
        return;
    // k walks the engine array, which holds just the points in use, in list order. With uses 3, 0,
    // 3 the first point reads entry 0, the second is skipped and the third reads entry 1. k moves
    // on even when the conversion below fails, so later points still meet their own entry.
    int k = 0;
    for (int i = 0; i < points->GetSize(); ++i) {
        CKLGRLoggedReference& point = *(*points)[i];
        if (point.m_use == CKLGRLoggedReference::UseNone || k >= engine.GetSize())
            continue;
        CKRAVGeoPos wgs = engine[k++]->m_gnss;
        CKRAVGeoPosTrans local;
        if (transformation.TransFromLGWGS84(wgs, local) == 0)
            continue;
        // The horizontal residual is the distance in the plane: differences of 0.03 and 0.04 give
        // 0.05. The vertical one is the absolute height difference.
        if (UsesHorizontal(point.m_use) && horizontal > 0)
            point.m_horizontalResidual = std::sqrt((local.y - point.m_local.y) * (local.y - point.m_local.y) +
                                                   (local.x - point.m_local.x) * (local.x - point.m_local.x));
        if (UsesVertical(point.m_use) && vertical > 0)
            point.m_verticalResidual = std::fabs(local.z - point.m_local.z);
    }
    transformation.StopTransfo();
}

bool CCalibrationPointsPage::RunPointSheet(CKLGRLoggedReference& record) {
    CCalibrationPointSheet sheet(L"Calibration Point", nullptr, 0);
    // The sheet edits a copy: a cancelled run leaves the point as it was.
    CKLGRLoggedReference edited(record);
    sheet.SetPoint(&edited, document, baseWkt);
    // The sheet lives on this stack frame, so the pointer that OpenPointSheet hands out is cleared
    // as soon as the modal run ends.
    pointSheet_ = &sheet;
    const bool ok = sheet.DoModal() == ui::IdOk;
    pointSheet_ = nullptr;
    if (ok)
        record.Copy(edited);
    return ok;
}

void CCalibrationPointsPage::OnAddPoint() {
    if (points == nullptr)
        return;
    auto record = std::make_unique<CKLGRLoggedReference>();
    double x = 0, y = 0, z = 0;
    GpsPositionRecord fix;
    if (document != nullptr)
        document->GetCurrentFix(x, y, z, fix);
    // With a fix, the position is worked out again from latitude and longitude, turned from
    // degrees to radians, through the page's base system. If a step fails, the coordinates from
    // the document stand.
    if (fix.fixStatus != 0) {
        CTULMCoordinateSystemFactory factory;
        if (const CS_CoordinateSystem* base = factory.CreateFromWKT(baseWkt.c_str())) {
            CKRAVCoordinateSystem transformation;
            if (transformation.StartTransfo(base)) {
                CKRAVGeoPos wgs(fix.latitude * kRadiansPerDegree, fix.longitude * kRadiansPerDegree,
                                fix.ellipsoidHeight);
                CKRAVGeoPosTrans out;
                if (transformation.TransFromLGWGS84(wgs, out) != 0)
                    x = out.x, y = out.y, z = out.z;
                transformation.StopTransfo();
            }
        }
    }
    record->m_gnss = record->m_local = CKRAVGeoPos(x, y, z);
    record->m_horizontalRms = static_cast<double>(fix.hrms);
    record->m_verticalRms = static_cast<double>(fix.vrms);
    record->m_use = CKLGRLoggedReference::UseBoth;
    // Until OK the unique_ptr owns the record, so a cancelled sheet frees it and the array is
    // never touched.
    if (!RunPointSheet(*record))
        return;
    const int row = points->Add(record.release());
    FillRow(row);
    Recompute();
    RefillList();
}

void CCalibrationPointsPage::OnModifyPoint() {
    const int row = list_.GetNextSelected(-1);
    if (row < 0 || points == nullptr || row >= points->GetSize())
        return;
    RunPointSheet(*(*points)[row]);
    // Recompute reads the use back from the row's image, so the image must first take the use
    // chosen in the sheet; otherwise the old image would undo the edit.
    SetRowState(row);
    Recompute();
    RefillList();
}

void CCalibrationPointsPage::OnRemovePoints() {
    if (points == nullptr || list_.GetSelectedCount() == 0)
        return;
    std::vector<int> rows;
    for (int row = list_.GetNextSelected(-1); row >= 0; row = list_.GetNextSelected(row))
        rows.push_back(row);
    // From the last to the first, so the earlier indexes still name the selected records.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Row and record go together, since Recompute matches images to records by index.
        list_.DeleteItem(*it);
        if (*it < points->GetSize())
            points->RemoveAt(*it);
    }
    Recompute();
    RefillList();
}

void CCalibrationPointsPage::OnPointStateChanged(const ui::NotifyInfo& info) {
    if (info.oldState == 0 && info.newState == 0)
        return;
    // States 0 and 1 both mean use 0, so a change between them fits nothing. A change from 3 to 4
    // is use 2 to 3 and fits again.
    const int before = std::max(0, info.oldState - 1);
    const int after = std::max(0, info.newState - 1);
    if (before != after && !filling_) {
        Recompute();
        RefillList();
    }
}
