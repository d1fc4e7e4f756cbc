/*
 * Holds a base position in the display unit and moves it between the fields, the job's units and
 * the first layer of the job map. A receiver position or a picked point passes through
 * ShowJobPosition into the members, and Refresh then writes them to the fields; SaveAsPoint runs
 * the conversion backwards. loading_ tells such writes from typing, so that they do not raise
 * modified, which OnKillActive reads before it asks about saving. geographic decides which edits
 * are attached, so it must be set before OnInitDialog.
 */
#include "app/config/base_pos_page.h"

#include "app/config/base_config_resources.h"
#include "app/config/known_point_pick.h"
#include "app/forms/keyboard_tap.h"
#include "app/map/attribute_value.h"
#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "app/map/vector_storage.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace {

constexpr int kMaxSiteName = 255;
constexpr int kIdsCannotSave = 442; // "Cannot save %1"

// Rounds to the nearest thousandth, halves upwards: 12.3456 becomes 12345.6, floor(12346.1) gives
// 12346, and the result is 12.346.
double RoundToThousandth(double v) {
    return std::floor(v * 1000.0 + 0.5) * 0.001;
}

// Null when there is no map, no layer, or layer 0 is not a vector layer, so callers test one
// pointer.
VectorStorage* FirstStorage(Map* map) {
    if (map == nullptr || map->GetVectorLayerCount() == 0)
        return nullptr;
    auto* layer = dynamic_cast<VectorLayer*>(map->GetVectorLayer(0));
    return layer ? layer->GetStorage() : nullptr;
}

// A conversion that is not set leaves the value as it is.
double Or(const std::function<double(double)>& f, double v) {
    return f ? f(v) : v;
}

} // namespace

bool CGpsBasePosPage::keyboardOpen_ = false;

CGpsBasePosPage::CGpsBasePosPage(int realTimeMode)
    : ui::PropertyPage(IDD_BASE_POSITION_PAGE, realTimeMode ? 0 : IDS_SITE), realTime(realTimeMode) {
    OnCommand(IDC_BASE_CURRENT_POSITION, [this] { OnCurrentPosition(); });
    OnCommand(IDC_BASE_PICK_POINT, [this] { OnPickPoint(); });
}

bool CGpsBasePosPage::OnInitDialog() {
    Attach(IDC_BASE_SITE, siteEdit_);
    Attach(IDC_BASE_FIRST, *FirstEdit());
    Attach(IDC_BASE_SECOND, *SecondEdit());
    Attach(IDC_BASE_ALTITUDE, heightEdit_);
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {IDC_BASE_CURRENT_POSITION, IDC_BASE_PICK_POINT})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    if (!geographic) {
        Item(IDC_BASE_FIRST_LABEL)->SetText(ui::LoadString(IDS_EASTING) + L":");
        Item(IDC_BASE_SECOND_LABEL)->SetText(ui::LoadString(IDS_NORTHING) + L":");
        Item(IDC_BASE_FIRST_UNIT)->SetText(unitLabel);
        Item(IDC_BASE_SECOND_UNIT)->SetText(unitLabel);
    }
    // The hidden fields still take part in DoDataExchange.
    if (!realTime)
        for (int id : {IDC_BASE_FIRST_LABEL, IDC_BASE_FIRST, IDC_BASE_FIRST_UNIT, IDC_BASE_SECOND_LABEL,
                       IDC_BASE_SECOND, IDC_BASE_SECOND_UNIT, IDC_BASE_ALTITUDE_LABEL, IDC_BASE_ALTITUDE,
                       IDC_BASE_ALTITUDE_UNIT, IDC_BASE_CURRENT_POSITION})
            if (ui::Control* control = Item(id))
                control->Hide();
    for (int id : {IDC_BASE_SITE, IDC_BASE_FIRST, IDC_BASE_SECOND})
        OnNotify(id, ui::Notify::Change, [this] {
            if (!loading_)
                modified = 1;
        });
    for (int id : {IDC_BASE_SITE, IDC_BASE_FIRST, IDC_BASE_SECOND, IDC_BASE_ALTITUDE})
        ShowInputPanelOnFocus(*this, id);
    // Change notices raised while the base class initialises the page must not count as edits.
    loading_ = true;
    ui::PropertyPage::OnInitDialog();
    loading_ = false;
    return true;
}

void CGpsBasePosPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_BASE_SITE, siteName);
    ui::DdvMaxChars(dx, siteName, kMaxSiteName);
    // The first field is latitude, held in y, for a geographic job, but easting, held in x, for a
    // projected one; the order of the members swaps here.
    if (geographic) {
        DDX_GeoCoordinate(dx, IDC_BASE_FIRST, y, L'N', L'S', 1, 0);
        DDX_GeoCoordinate(dx, IDC_BASE_SECOND, x, L'E', L'W', 1, 0);
    } else {
        ui::DdxText(dx, IDC_BASE_FIRST, x);
        ui::DdxText(dx, IDC_BASE_SECOND, y);
    }
    ui::DdxText(dx, IDC_BASE_ALTITUDE, height);
    ui::DdxText(dx, IDC_BASE_ALTITUDE_UNIT, unitLabel);
}

void CGpsBasePosPage::Refresh() {
    loading_ = true;
    UpdateData(false);
    loading_ = false;
}

void CGpsBasePosPage::ShowJobPosition(double jobX, double jobY, double jobZ) {
    // Job units to metres, then to the display unit; a geographic job's degrees stay as they are,
    // its height is a length like any other.
    const double unitsPerMetre = Or(services.metresToLinearUnit, 1.0);
    if (geographic) {
        x = jobX;
        y = jobY;
    } else {
        // If one metre is 3.28084 job units, a jobX of 328.084 is 100 m before the display
        // conversion.
        x = RoundToThousandth(Or(services.metresToDistUnits, jobX / unitsPerMetre));
        y = RoundToThousandth(Or(services.metresToDistUnits, jobY / unitsPerMetre));
    }
    height = RoundToThousandth(Or(services.metresToDistUnits, jobZ / unitsPerMetre));
}

void CGpsBasePosPage::OnCurrentPosition() {
    // OnKillActive asks nothing while the name is empty, so a name must be entered before this
    // position can be kept.
    siteName.clear();
    double jobX = 0, jobY = 0, jobZ = 0;
    if (services.currentPosition)
        services.currentPosition(jobX, jobY, jobZ);
    ShowJobPosition(jobX, jobY, jobZ);
    Refresh();
    // Refresh silences the change notices, so the flag is raised by hand.
    modified = 1;
}

void CGpsBasePosPage::OnPickPoint() {
    if (jobMap == nullptr)
        return;
    double referenceX = 0, referenceY = 0;
    if (services.currentPositionXY)
        services.currentPositionXY(referenceX, referenceY);
    const int feature = PickKnownPoint(jobMap, referenceX, referenceY, geographic != 0, this);
    VectorStorage* storage = FirstStorage(jobMap);
    // Nothing on the page has changed yet, so a negative feature leaves it as it was.
    if (feature < 0 || storage == nullptr)
        return;
    MapPoint point;
    if (!storage->GetPoint(feature, point))
        return;
    // Attribute 0 holds the site name, where SaveAsPoint also writes it; if the read fails, the
    // present name stays.
    AttributeValues values{};
    if (storage->ReadAttributes(feature, values, nullptr))
        siteName = values[0].text;
    ShowJobPosition(point.x, point.y, point.z);
    Refresh();
}

bool CGpsBasePosPage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    const bool jobOpen = services.jobOpen ? services.jobOpen() : jobMap != nullptr;
    if (realTime && modified && !siteName.empty() && jobOpen && jobMap != nullptr) {
        if (ui::MessageBoxById(IDS_SAVE_BASE_POSITION, ui::MbYesNo) == ui::IdYes)
            SaveAsPoint();
    }
    // Cleared after either answer and also when nothing was asked, so only a later change brings
    // the question up.
    modified = 0;
    return true;
}

void CGpsBasePosPage::SaveAsPoint() {
    VectorStorage* storage = FirstStorage(jobMap);
    if (storage == nullptr)
        return;
    // The inverse of ShowJobPosition, through metres: 100 m shown becomes 328.084 where a metre is
    // 3.28084 job units.
    auto toJobUnits = [this](double shown) {
        return Or(services.metresToLinearUnit, Or(services.distUnitsToMetres, shown));
    };
    MapPoint point;
    point.x = geographic ? x : toJobUnits(x);
    point.y = geographic ? y : toJobUnits(y);
    point.z = toJobUnits(height);
    AttributeValues values{};
    SetAttributeText(values[0], siteName.substr(0, kAttributeTextLength));
    // A point the storage refused is said, not lost silently.
    if (!storage->AddPoint(point, values, nullptr))
        ui::MessageBox(ui::FormatMessageText(ui::LoadString(kIdsCannotSave), {jobMap->GetVectorLayer(0)->GetName()}));
}

bool CGpsBasePosPage::PreTranslateInput(const ui::InputEvent& event) {
    for (ui::Edit* edit : {static_cast<ui::Edit*>(&siteEdit_), FirstEdit(), SecondEdit(), &heightEdit_}) {
        // A result of 0 passes the event to the next edit; any other one consumes it and returns
        // the focus to this edit.
        const int result = OpenKeyboardOnTap(event, *edit, keyboardOpen_);
        if (result == 0)
            continue;
        if (result == ui::IdOk && edit != &heightEdit_)
            modified = 1;
        edit->SetFocus();
        return true;
    }
    return ui::PropertyPage::PreTranslateInput(event);
}
