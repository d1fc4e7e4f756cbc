/*
 * Lets the user pick a projection and edit its zone label and parameters, and writes the values
 * into the live coordinate system. OnInitDialog loads the parameters, OnCloseupProjection rebuilds
 * the system from a template when another class is picked, and OnOK stores the edited values. The
 * parameter count steers the layout throughout: negative means latitude/longitude without
 * parameters, up to 7 use the wide rows, more use the compact columns. False eastings and
 * northings are shown in the system's unit and converted on the way in and out.
 */
#include "app/coordsys/projection_page.h"

#include <cmath>

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/page_fields.h"
#include "app/coordsys/projection_templates.h"
#include "app/coordsys/system_names.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/win_thread.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

namespace {

constexpr int kCombo = 1039;
constexpr int kProjectionName = 1040;
constexpr int kZoneLabel = 1041;
constexpr int kZoneCaption = 1045;
constexpr int kRowValue = 1047;    // 1047 to 1053
constexpr int kRowLabel = 1054;    // 1054 to 1060
constexpr int kUnitLabel = 1312;   // 1312 to 1318
constexpr int kCompactValue = 1061; // 1061 to 1071
constexpr int kCompactLabel = 1072; // 1072 to 1082
// The fields the large keyboard serves: the name, the zone label and the values; the lower ones are
// the last four rows and the lowest of the compact columns.
const coordsys::PageFields kFields{
    {kProjectionName, kZoneLabel, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1061, 1062, 1063, 1064, 1065, 1066, 1067,
     1068, 1069, 1070, 1071},
    {1050, 1051, 1052, 1053, 1064, 1065, 1069, 1070, 1071},
    0};

// The position of a name is also the offset of its text from IDS_PARAMETER_FIRST: scale_factor, at
// index 2, loads IDS_PARAMETER_FIRST + 2. A name inserted here needs its string at the same place,
// or the later labels shift.
const wchar_t* const kParameterNames[] = {
    L"latitude_of_origin",  L"central_meridian",   L"scale_factor",       L"false_easting",
    L"false_northing",      L"standard_parallel_1", L"standard_parallel_2", L"latitude_of_center",
    L"longitude_of_center", L"azimuth",            L"rectified_grid_angle", L"longitude_of_origin",
    L"height_of_origin",    L"latitude_of_target", L"longitude_of_target", L"height_of_target",
    L"azimuth_of_target",   L"ground_easting",     L"ground_northing",    L"denmark_area",
    L"negative_easting",    L"pseudo_standard_parallel_1"};

// Holds the record's transformation lock, when there is one.
class RecordLock {
public:
    // With no record, or a record without a lock, the guard does nothing, so callers need no test
    // of their own.
    explicit RecordLock(JobCoordSystem* record)
        : lock_(record != nullptr ? record->TransformationLock() : nullptr) {
        if (lock_ != nullptr)
            lock_->Enter();
    }
    ~RecordLock() {
        if (lock_ != nullptr)
            lock_->Leave();
    }
    // A copy would leave the critical section a second time in its destructor.
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    CriticalSection* lock_;
};

const CS_CoordinateSystem* HorizontalOf(CKRAVCoordinateSystem* transformation) {
    return transformation != nullptr ? transformation->GetHorizontalSystem() : nullptr;
}

} // namespace

CPage1Grid::CPage1Grid() : CScrollPropertyPage(IDD_PROJECTION_PAGE) {
    OnNotify(kCombo, ui::Notify::CloseUp, [this] { OnCloseupProjection(); });
}

// The comparison is case-sensitive. A known name whose string resource is empty and a name outside
// the table both come back unchanged, so a parameter does not lose its label.
std::wstring CPage1Grid::GetParameterDisplayName(const std::wstring& name) {
    for (size_t i = 0; i < std::size(kParameterNames); ++i)
        if (name == kParameterNames[i]) {
            const std::wstring text = ui::LoadString(IDS_PARAMETER_FIRST + static_cast<int>(i));
            return text.empty() ? name : text;
        }
    if (name == L"epsilon")
        return L"eps";
    return name;
}

// The two feet differ by about 6.1e-7 m, far more than the 1e-13 tolerance, so they cannot be
// confused. A factor that matches neither is labelled as metres.
std::wstring CPage1Grid::UnitLabel(double metresPerUnit) {
    if (std::fabs(metresPerUnit - 0.30480060960122) < 1e-13)
        return ui::LoadString(IDS_UNIT_US_FEET);
    if (std::fabs(metresPerUnit - 0.3048) < 1e-13)
        return ui::LoadString(IDS_UNIT_FEET);
    return ui::LoadString(IDS_UNIT_METRES);
}

// An index without a parameter, or no projection at all, gives false, and the value is then
// treated as unitless.
bool CPage1Grid::IsEastingOrNorthing(int index) const {
    const CS_ProjectionParameter* parameter = projection != nullptr ? projection->GetParameter(index) : nullptr;
    return parameter != nullptr && (coordsys::EqualNoCase(parameter->Name, L"false_easting") ||
                                    coordsys::EqualNoCase(parameter->Name, L"false_northing"));
}

// Callers pass parameter indices that can go past 6. Those are ignored, since unit labels exist
// for the seven wide rows alone.
void CPage1Grid::ShowUnitLabel(int row, bool show) {
    if (row >= 0 && row < 7)
        if (ui::Control* label = Item(kUnitLabel + row))
            label->Show(show);
}

// Hides all the labels as well as setting their text, so it has to run before the loops that show
// the labels of eastings and northings.
void CPage1Grid::SetUnitLabels() {
    for (int row = 0; row < 7; ++row) {
        unitLabels[row] = UnitLabel(unitFactor);
        ShowUnitLabel(row, false);
    }
}

void CPage1Grid::SetParameterLabels() {
    if (parameterCount <= 7) {
        for (int row = 0; row < 7; ++row)
            rowLabels[row] = displayNames[row];
        // The longer text is shortened for the last wide row; the compact labels take it as it is.
        if (rowLabels[6] == L"pseudo standard parallel 1")
            rowLabels[6] = L"pseudo std parallel1";
    } else {
        for (int i = 0; i < kMaxParameters; ++i)
            compactLabels[i] = displayNames[i];
    }
}

void CPage1Grid::ShowParameterRows() {
    auto show = [this](int id, bool on) {
        if (ui::Control* control = Item(id))
            control->Show(on);
    };
    // Everything is hidden first, because the previous class may have used the other layout or
    // more rows.
    for (int row = 0; row < 7; ++row) {
        show(kRowLabel + row, false);
        show(kRowValue + row, false);
    }
    for (int i = 0; i < kMaxParameters; ++i) {
        show(kCompactLabel + i, false);
        show(kCompactValue + i, false);
    }
    // A count of 0 does not end here: the zone label stays visible and simply no parameter is
    // shown.
    if (parameterCount < 0) {
        show(kZoneCaption, false);
        show(kZoneLabel, false);
        return;
    }
    show(kZoneCaption, true);
    show(kZoneLabel, true);
    const bool compact = parameterCount > 7;
    for (int i = 0; i < parameterCount && i < kMaxParameters; ++i) {
        show((compact ? kCompactLabel : kRowLabel) + i, true);
        show((compact ? kCompactValue : kRowValue) + i, true);
    }
}

void CPage1Grid::ClearParameterNames() {
    for (std::wstring& name : displayNames)
        name.clear();
}

// Fills the members behind the visible layout only; the controls follow at the next data exchange.
void CPage1Grid::RestoreParameterValues() {
    if (parameterCount <= 7)
        for (int row = 0; row < 7; ++row)
            rowValues[row] = values[row];
    else
        for (int i = 0; i < kMaxParameters; ++i)
            compactValues[i] = values[i];
}

// The counterpart of RestoreParameterValues, choosing the layout by the same count. In the wide
// layout the values from index 7 on are not touched.
void CPage1Grid::SaveParameterValues() {
    if (parameterCount <= 7)
        for (int row = 0; row < 7; ++row)
            values[row] = rowValues[row];
    else
        for (int i = 0; i < kMaxParameters; ++i)
            values[i] = compactValues[i];
}

bool CPage1Grid::OnInitDialog() {
    const CS_CoordinateSystem* horizontal = HorizontalOf(transformation);
    const CS_Unit* unit = nullptr;
    // The length unit comes from a different place for each type: a geographic system has angular
    // axes, so its vertical system is asked, and a fitted system is asked through its base. If
    // none is found, unitName and unitFactor keep what they held.
    switch (CS_CoordinateSystem::GetSafeSystemType(horizontal)) {
    case TULM_ST_GEOGRAPHIC:
        if (transformation->GetVerticalSystem() != nullptr)
            unit = transformation->GetVerticalSystem()->GetUnits(0);
        break;
    case TULM_ST_PROJECTED:
        unit = horizontal->GetUnits(0);
        break;
    case TULM_ST_FITTED_HORIZONTAL:
        if (const CS_CoordinateSystem* base =
                static_cast<const CS_FittedCoordinateSystem*>(horizontal)->GetBaseCoordinateSystem())
            unit = base->GetUnits(0);
        break;
    default:
        break;
    }
    if (unit != nullptr) {
        unitName = unit->GetName();
        unitFactor = unit->GetIUnitsPerUnit();
    }
    // On entry the count only tells whether there are parameters to show; the projection's own
    // number then replaces it.
    if (parameterCount >= 0) {
        if (projection == nullptr || projection->GetNumParameters() < 1)
            return false;
        parameterCount = projection->GetNumParameters();
        SetUnitLabels();
        for (int i = 0; i < parameterCount && i < kMaxParameters; ++i) {
            const CS_ProjectionParameter* parameter = projection->GetParameter(i);
            displayNames[i] = GetParameterDisplayName(parameter->Name);
            // For a new system just the names are loaded here, and the values are left as they
            // are.
            if (!isNew) {
                values[i] = parameter->Value;
                if (IsEastingOrNorthing(i)) {
                    // The stored value is in metres: 500000 with a factor of 0.3048 is shown as
                    // about 1640419.95 feet. OnOK multiplies again.
                    values[i] /= unitFactor;
                    ShowUnitLabel(i, true);
                }
            }
        }
        SetParameterLabels();
        RestoreParameterValues();
    }
    ShowParameterRows();
    projectionClass = coordsys::kLatitudeLongitude;
    projectionName = ui::LoadString(IDS_LATITUDE_LONGITUDE);
    if (parameterCount > 0) {
        projectionClass = projection->GetClassNameW();
        const int k = coordsys::ProjectionClassIndex(projectionClass);
        if (k >= 0)
            projectionName = ui::LoadString(IDS_LATITUDE_LONGITUDE + k);
    }
    // An existing system cannot change its projection, so the combo box gives way to a read-only
    // name. The zone label and values are locked only when the system is predefined. For a new one
    // the combo box takes the place of the name.
    if (!isNew) {
        if (ui::Control* combo = Item(kCombo))
            combo->Show(false);
        if (auto* name = ItemAs<ui::Edit>(kProjectionName))
            name->SetReadOnly(true);
        std::vector<int> fields{kZoneLabel};
        for (int i = 0; i < 7; ++i)
            fields.push_back(kRowValue + i);
        for (int i = 0; i < kMaxParameters; ++i)
            fields.push_back(kCompactValue + i);
        for (int id : fields)
            if (auto* edit = ItemAs<ui::Edit>(id))
                edit->SetReadOnly(predefined);
    } else if (ui::Control* name = Item(kProjectionName)) {
        name->Show(false);
    }
    CScrollPropertyPage::OnInitDialog();
    if (isNew)
        if (auto* combo = ItemAs<ui::ComboBox>(kCombo)) {
            combo->ResetContent();
            // The strings are added in the order of kProjectionClasses, so the selected index can
            // be used directly in that table. The list must stay unsorted for this to hold.
            for (int k = 0; k < coordsys::kProjectionClassCount; ++k)
                combo->AddString(ui::LoadString(IDS_LATITUDE_LONGITUDE + k));
            const int k = coordsys::ProjectionClassIndex(projectionClass);
            // A class that is not in the table selects the first entry.
            selectedClass = coordsys::kProjectionClasses[k >= 0 ? k : 0];
            combo->SetCurSel(k >= 0 ? k : 0);
        }
    coordsys::BindPageFieldFocus(*this, kFields, [this](bool lower) { SetScrollDownOnPanel(lower); });
    CreateScrollBar();
    return true;
}

bool CPage1Grid::PreTranslateInput(const ui::InputEvent& event) {
    // The base class sees the event only when no field and no open keyboard has taken it.
    return coordsys::PageFieldInput(*this, kFields, event, keyboardOpen_) || CScrollPropertyPage::PreTranslateInput(event);
}

void CPage1Grid::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, kProjectionName, projectionName);
    ui::DdvMaxChars(dx, projectionName, 128);
    ui::DdxText(dx, kZoneLabel, zoneLabel);
    ui::DdvMaxChars(dx, zoneLabel, 128);
    // Both layouts are exchanged whichever is visible; SaveParameterValues later picks the one
    // that counts.
    for (int row = 0; row < 7; ++row) {
        ui::DdxText(dx, kRowLabel + row, rowLabels[row]);
        ui::DdxText(dx, kUnitLabel + row, unitLabels[row]);
        ui::DdxText(dx, kRowValue + row, rowValues[row]);
    }
    for (int i = 0; i < kMaxParameters; ++i) {
        ui::DdxText(dx, kCompactLabel + i, compactLabels[i]);
        ui::DdxText(dx, kCompactValue + i, compactValues[i]);
    }
}

void CPage1Grid::OnCloseupProjection() {
    auto* combo = ItemAs<ui::ComboBox>(kCombo);
    // A list closed without a selection, or a page without a factory or transformation, leaves
    // everything as it was.
    if (combo == nullptr || combo->GetCurSel() < 0 || factory == nullptr || transformation == nullptr)
        return;
    selectedClass = coordsys::kProjectionClasses[combo->GetCurSel()];
    const bool geographic = selectedClass == coordsys::kLatitudeLongitude;
    std::wstring wkt;
    if (geographic) {
        // The negative count makes ShowParameterRows hide the zone label together with the
        // parameters.
        parameterCount = -1;
        for (int row = 0; row < 7; ++row)
            ShowUnitLabel(row, false);
        wkt = coordsys::kDefaultSystemWkt;
    } else {
        zoneLabel = L"USER Zone";
        wkt = coordsys::BuildProjectionTemplate(selectedClass);
    }
    const CS_CoordinateSystem* created = nullptr;
    {
        // The library lock covers the creation alone and is released before the record's lock is
        // taken below, so the two are not held together here.
        CTULMLibraryLock lock;
        created = factory->CreateFromWKT(wkt.c_str());
    }
    if (created == nullptr)
        return;
    {
        ui::WaitCursor wait;
        // Held until the transformation has been restarted, so that another holder of this lock
        // does not see the system half replaced.
        RecordLock lock(record);
        if (system != nullptr)
            system->Release();
        system = created;
        system->AddRef();
        // The record follows at once, so that the position thread never converts through a
        // released object.
        if (record != nullptr)
            record->SetSystemObject(system);
        transformation->StopTransfo();
        transformation->StartTransfo(system);
        // Asked again after the restart, because the horizontal system now belongs to the new
        // object.
        const CS_CoordinateSystem* horizontal = HorizontalOf(transformation);
        const CS_Unit* unit = nullptr;
        if (CS_CoordinateSystem::GetSafeSystemType(horizontal) == TULM_ST_PROJECTED)
            unit = horizontal->GetUnits(0);
        else if (transformation->GetVerticalSystem() != nullptr)
            unit = transformation->GetVerticalSystem()->GetUnits(0);
        auto* linear = const_cast<CTULMLinearUnit*>(dynamic_cast<const CTULMLinearUnit*>(unit));
        // The template brings its own unit. If its factor differs from the page's by more than
        // 1e-13, the page's name and factor are put in, and the transformation is restarted to
        // take up the change. A missing or non-linear unit gives a null pointer and is skipped.
        if (linear != nullptr && std::fabs(linear->GetIUnitsPerUnit() - unitFactor) > 1e-13) {
            if (!unitName.empty())
                linear->SetName(unitName.c_str());
            linear->SetMetersPerUnit(unitFactor);
            transformation->StopTransfo();
            transformation->StartTransfo(system);
        }
    }
    if (!geographic) {
        const auto* projected = dynamic_cast<const CS_ProjectedCoordinateSystem*>(HorizontalOf(transformation));
        // The pointer has to be fetched anew, since the earlier one belonged to the system just
        // replaced.
        projection = projected != nullptr ? projected->GetProjection() : nullptr;
        // A class with fewer parameters than the last one would otherwise keep some of the old
        // names and values.
        ClearParameterNames();
        for (double& value : values)
            value = 0.0;
        SetUnitLabels();
        parameterCount = projection != nullptr ? projection->GetNumParameters() : 0;
        for (int i = 0; i < parameterCount && i < kMaxParameters; ++i) {
            const CS_ProjectionParameter* parameter = projection->GetParameter(i);
            // A scale factor starts at 1, the neutral value for a multiplier; the other parameters
            // start at 0.
            if (std::wstring(parameter->Name) == L"scale_factor")
                values[i] = 1.0;
            if (IsEastingOrNorthing(i))
                ShowUnitLabel(i, true);
            displayNames[i] = GetParameterDisplayName(parameter->Name);
        }
        SetParameterLabels();
        RestoreParameterValues();
    }
    ShowParameterRows();
    // Carries the new labels and values from the members to the controls.
    UpdateData(false);
    changed = true;
}

void CPage1Grid::OnOK() {
    // Latitude/longitude has no parameters and a predefined system is not edited, so in these
    // cases nothing is written back.
    if (selectedClass == coordsys::kLatitudeLongitude || (!isNew && predefined) || projection == nullptr) {
        ui::PropertyPage::OnOK();
        return;
    }
    // Cleared first because the wide layout saves seven values and would leave older ones behind
    // them.
    for (double& value : values)
        value = 0.0;
    SaveParameterValues();
    const CS_CoordinateSystem* horizontal = HorizontalOf(transformation);
    const CS_Unit* unit = horizontal != nullptr ? horizontal->GetUnits(0) : nullptr;
    {
        // The parameters are changed inside the system in use, so the record's lock is held for
        // the whole loop.
        RecordLock lock(record);
        for (int i = 0; i < projection->GetNumParameters() && i < kMaxParameters; ++i) {
            // The new value is set on a copy of the parameter, which is then copied back over the
            // original, so the other properties are carried along.
            CTULMProjectionParameter parameter(projection->GetParameter(i));
            double value = values[i];
            if (IsEastingOrNorthing(i) && unit != nullptr)
                value *= unit->GetIUnitsPerUnit();
            parameter.SetValue(value);
            CopyProjectionParameter(const_cast<CS_ProjectionParameter*>(projection->GetParameter(i)), parameter);
        }
    }
    ui::PropertyPage::OnOK();
}

void CPage1Grid::OnCancel() {
    // Withdraws the flag set by OnCloseupProjection. The system exchanged there is not restored
    // here.
    changed = false;
    ui::PropertyPage::OnCancel();
}
