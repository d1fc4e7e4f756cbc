/*
 * Converts the parameters of fitted systems between the library's metres and radians and the unit
 * and degrees on the pages. A calibration page picks its starting values on entry, from the result
 * WKT, the job's WKT or the defaults, and decides whether they can be edited. On leaving,
 * hand-typed values are built into a new compound system whose WKT replaces the result. The
 * horizontal and vertical pages differ in which half of the compound they read and rebuild, and
 * the other half passes through unchanged. The read-only pages share the conversions but build
 * nothing.
 */
#include "app/coordsys/fitted_parameter_pages.h"

#include "app/coordsys/calibration_resources.h"
#include "app/coordsys/page_fields.h"
#include "app/coordsys/round_to_decimals.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/fitted_coordinate_systems.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"

#include <cmath>

namespace {

// Degrees in a radian (180 / pi) and its inverse; the library's angles are radians, the pages'
// degrees.
constexpr double kDegreesPerRadian = 57.2957795130823;
constexpr double kRadiansPerDegree = 0.0174532925199433;
// Values this close to the identity build nothing.
constexpr double kIdentity = 1e-16;

// Both lists follow the Value enums of the calibration pages and the order of the page-value
// functions below: position 4 of the first is K in field 1019. Changing one order without the
// others would show numbers in the wrong fields.
const std::vector<int> kHorEdits = {1135, 1136, 1137, 1050, 1019, 1052};
const std::vector<int> kVerEdits = {1272, 1275, 1278, 1281, 1283};

void SetEditsReadOnly(ui::Dialog& page, const std::vector<int>& ids, bool readOnly) {
    for (int id : ids)
        if (auto* edit = page.ItemAs<ui::Edit>(id))
            edit->SetReadOnly(readOnly);
}

void ExchangeValues(ui::DataExchange& dx, const std::vector<int>& ids, std::vector<double>& values) {
    // Stops at the shorter of the two lists, so a values vector of the wrong length is never read
    // past its end.
    for (std::size_t i = 0; i < ids.size() && i < values.size(); ++i)
        ui::DdxText(dx, ids[i], values[i]);
}

// The metres per unit of a system's linear unit, 1 when it has none.
double MetresPerUnit(const CS_CoordinateSystem& system) {
    const CS_Unit* unit = system.GetUnits(0);
    return unit != nullptr ? unit->GetIUnitsPerUnit() : 1.0;
}

// The type is checked before the static cast, and null passes through, so a WKT that gave no
// system can be handed in directly.
const CS_CompoundCoordinateSystem* AsCompound(const CS_CoordinateSystem* system) {
    return system != nullptr && system->GetObjectType() == TULM_COMPOUND_CS
               ? static_cast<const CS_CompoundCoordinateSystem*>(system)
               : nullptr;
}

// The base of a fitted part of `fittedType`, the part itself when it is of `plainType`, else null.
const CS_CoordinateSystem* BaseOf(const CS_CoordinateSystem* part, int fittedType, int plainType) {
    // Keeps fits from piling up: a part that is already fitted gives its base, so the new
    // parameters replace the old ones instead of being applied on top. A part of neither type
    // gives null, and the caller then builds nothing.
    if (part == nullptr)
        return nullptr;
    if (part->GetObjectType() == fittedType)
        return static_cast<const CS_FittedCoordinateSystem*>(part)->GetBaseCoordinateSystem();
    return part->GetObjectType() == plainType ? part : nullptr;
}

} // namespace

void SetHorParametersReadOnly(ui::Dialog& page, bool readOnly) {
    SetEditsReadOnly(page, kHorEdits, readOnly);
}

void SetVerParametersReadOnly(ui::Dialog& page, bool readOnly) {
    SetEditsReadOnly(page, kVerEdits, readOnly);
}

// Lengths are divided by the metres per unit and rounded to 4 decimals: 100 m with 0.3048 m per
// unit shows as 328.084. The scale keeps 11 decimals and the rotation 10 because small changes in
// them matter over long distances.
std::vector<double> HorizontalPageValues(const CTULMFittedHorizontalCoordinateSystem& s, double m) {
    return {RoundToDecimals(s.GetE0() / m, 4), RoundToDecimals(s.GetN0() / m, 4),
            RoundToDecimals(s.GetDE() / m, 4), RoundToDecimals(s.GetDN() / m, 4),
            RoundToDecimals(s.GetK(), 11),     RoundToDecimals(s.GetBeta() * kDegreesPerRadian, 10)};
}

// The gradients are heights per radian, so they are divided by the unit as the offset is, but
// their radian is not turned into degrees.
std::vector<double> VerticalPageValues(const CTULMFittedVerticalCoordinateSystem& s, double m) {
    return {RoundToDecimals(s.GetdH() / m, 4), RoundToDecimals(s.GetGl() / m, 4), RoundToDecimals(s.GetGg() / m, 4),
            RoundToDecimals(s.GetL0() * kDegreesPerRadian, 10), RoundToDecimals(s.GetG0() * kDegreesPerRadian, 10)};
}

// The calibration pages.

CCalibrationCorrectionPage::CCalibrationCorrectionPage(int templateId, std::vector<int> editIds,
                                                       std::vector<double> defaults, bool& keyboardOpen)
    : ui::PropertyPage(templateId), values(defaults), editIds_(std::move(editIds)), defaults_(std::move(defaults)),
      keyboardOpen_(keyboardOpen) {}

void CCalibrationCorrectionPage::DoDataExchange(ui::DataExchange& dx) {
    ExchangeValues(dx, editIds_, values);
}

void CCalibrationCorrectionPage::SetReadOnly(bool readOnly) {
    SetEditsReadOnly(*this, editIds_, readOnly);
}

// Chooses among three starting points. A result with this page's kind of fit is shown, editable
// only without points. With points but no result yet, the defaults are shown read-only. Otherwise
// the job's own fit, or the defaults if it has none, is offered for typing; that includes a result
// that lacks this kind of fit.
bool CCalibrationCorrectionPage::OnSetActive() {
    // Decided afresh on each entry, since the points and the result may have changed on another
    // page.
    manualEntry = false;
    const bool noPoints = points == nullptr || points->GetSize() == 0;
    if (result != nullptr && !result->empty() && LoadFromWkt(*result) == 1) {
        manualEntry = noPoints;
        SetReadOnly(!manualEntry);
    } else if ((result == nullptr || result->empty()) && !noPoints) {
        values = defaults_;
        SetReadOnly(true);
    } else {
        if (LoadFromWkt(jobWkt) != 1)
            values = defaults_;
        SetReadOnly(false);
        manualEntry = true;
    }
    UpdateData(false);
    return ui::PropertyPage::OnSetActive();
}

bool CCalibrationCorrectionPage::OnKillActive() {
    // Input that cannot be read keeps the user on the page, and nothing is built.
    if (!UpdateData(true))
        return false;
    if (manualEntry) {
        // Compared with the defaults rather than with zero, because the neutral scale is 1. If
        // every value is at its default the result stays as it is, so no empty correction is
        // written.
        bool identity = true;
        for (std::size_t i = 0; i < values.size(); ++i)
            identity = identity && std::fabs(values[i] - defaults_[i]) <= kIdentity;
        if (!identity) {
            // An existing result is preferred over the job's system, so a correction already built
            // for the other half is kept.
            const std::wstring& from = result != nullptr && !result->empty() ? *result : jobWkt;
            // Works on a copy so that the page values stay in the shown unit. With 0.3048 m per
            // unit a typed 10 becomes 3.048 m, while scale and angles are left alone.
            std::vector<double> metric = values;
            for (std::size_t i = 0; i < metric.size(); ++i)
                if (IsLength(static_cast<int>(i)))
                    metric[i] *= metresPerUnit;
            CTULMCoordinateSystemFactory factory;
            // If parsing or building fails, the result keeps its previous text and the page can
            // still be left.
            if (const CS_CompoundCoordinateSystem* parsed = AsCompound(factory.CreateFromWKT(from.c_str())))
                if (const CS_CompoundCoordinateSystem* fitted = Build(factory, *parsed, metric); fitted && result)
                    *result = fitted->GetWKT();
        }
    }
    return ui::PropertyPage::OnKillActive();
}

bool CCalibrationCorrectionPage::PreTranslateInput(const ui::InputEvent& event) {
    // The edits alone are named: no field is listed as a lower one and there is no combo.
    const coordsys::PageFields fields{editIds_, {}, 0};
    return coordsys::PageFieldInput(*this, fields, event, keyboardOpen_) || ui::PropertyPage::PreTranslateInput(event);
}

// The neutral horizontal fit has scale 1 and zeros elsewhere. The keyboard flag is this class's
// own static, handed to the base by reference, so the horizontal and vertical pages each remember
// their own state.
CCalibrationParametersPage::CCalibrationParametersPage()
    : CCalibrationCorrectionPage(IDD_HOR_CORRECTION, kHorEdits, {0, 0, 0, 0, 1.0, 0}, keyboardOpen_) {}

// Sets the values and the unit together, and only on success; on 0 both stay as they were.
int CCalibrationParametersPage::LoadFromWkt(const std::wstring& wkt) {
    CTULMCoordinateSystemFactory factory;
    const CS_CompoundCoordinateSystem* compound = AsCompound(factory.CreateFromWKT(wkt.c_str()));
    const CS_CoordinateSystem* head = compound != nullptr ? compound->GetHeadCS() : nullptr;
    if (head == nullptr || head->GetObjectType() != TULM_FITTED_HORIZONTAL_CS)
        return 0;
    metresPerUnit = MetresPerUnit(*head);
    values = HorizontalPageValues(static_cast<const CTULMFittedHorizontalCoordinateSystem&>(*head), metresPerUnit);
    return 1;
}

const CS_CompoundCoordinateSystem* CCalibrationParametersPage::Build(CTULMCoordinateSystemFactory& factory,
                                                                     const CS_CompoundCoordinateSystem& from,
                                                                     const std::vector<double>& v) {
    // Only a projected system, plain or beneath an earlier fit, can carry the horizontal
    // correction.
    const CS_CoordinateSystem* base = BaseOf(from.GetHeadCS(), TULM_FITTED_HORIZONTAL_CS, TULM_PROJECTED_CS);
    if (base == nullptr)
        return nullptr;
    // The factory takes the scale before DE and DN, whereas the page values hold it after them, so
    // the arguments are picked by name rather than passed in order.
    const CS_CoordinateSystem* head = factory.CreateFittedHorizontalCoordinateSystem(
        L"Fitted Horizontal", base, v[E0], v[N0], v[K], v[DE], v[DN], v[Rotation] * kRadiansPerDegree);
    // The tail is passed on as it was, fitted or not, which preserves the vertical page's work.
    return head != nullptr ? factory.CreateCompoundCoordinateSystem(L"Fitted", head, from.GetTailCS()) : nullptr;
}

CCalibrationVerParametersPage::CCalibrationVerParametersPage()
    : CCalibrationCorrectionPage(IDD_VER_CORRECTION, kVerEdits, std::vector<double>(5, 0.0), keyboardOpen_) {}

int CCalibrationVerParametersPage::LoadFromWkt(const std::wstring& wkt) {
    CTULMCoordinateSystemFactory factory;
    const CS_CompoundCoordinateSystem* compound = AsCompound(factory.CreateFromWKT(wkt.c_str()));
    const CS_CoordinateSystem* tail = compound != nullptr ? compound->GetTailCS() : nullptr;
    if (tail == nullptr || tail->GetObjectType() != TULM_FITTED_VERTICAL_CS)
        return 0;
    metresPerUnit = MetresPerUnit(*tail);
    values = VerticalPageValues(static_cast<const CTULMFittedVerticalCoordinateSystem&>(*tail), metresPerUnit);
    return 1;
}

const CS_CompoundCoordinateSystem* CCalibrationVerParametersPage::Build(CTULMCoordinateSystemFactory& factory,
                                                                        const CS_CompoundCoordinateSystem& from,
                                                                        const std::vector<double>& v) {
    // A compound without a vertical part, or with one of another type, gives null, and no vertical
    // correction is built.
    const CS_CoordinateSystem* base = BaseOf(from.GetTailCS(), TULM_FITTED_VERTICAL_CS, TULM_VERTICAL_CS);
    if (base == nullptr)
        return nullptr;
    // Both origin angles go back to radians. The gradients are already per radian and were scaled
    // to metres with the offset.
    const CS_CoordinateSystem* tail = factory.CreateFittedVerticalCoordinateSystem(
        L"Fitted Vertical", base, v[HeightOffset], v[LatitudeGradient], v[LongitudeGradient],
        v[LatitudeOrigin] * kRadiansPerDegree, v[LongitudeOrigin] * kRadiansPerDegree);
    // Here the head passes through unchanged, so a horizontal correction made earlier survives.
    return tail != nullptr ? factory.CreateCompoundCoordinateSystem(L"Fitted", from.GetHeadCS(), tail) : nullptr;
}

// The definition sheet's twins.

CCSFittedHorParametersPage::CCSFittedHorParametersPage() : ui::PropertyPage(IDD_HOR_CORRECTION) {}

// Without a system the values stay neutral: zeros and a scale of 1.
void CCSFittedHorParametersPage::LoadParameters() {
    if (system != nullptr)
        values = HorizontalPageValues(*system, metresPerUnit);
}

// The values are loaded before UpdateData(false) copies them into the fields; the other way round
// the fields would show the old numbers.
bool CCSFittedHorParametersPage::OnSetActive() {
    LoadParameters();
    SetHorParametersReadOnly(*this, true);
    UpdateData(false);
    return ui::PropertyPage::OnSetActive();
}

void CCSFittedHorParametersPage::DoDataExchange(ui::DataExchange& dx) {
    ExchangeValues(dx, kHorEdits, values);
}

CCSFittedVerParametersPage::CCSFittedVerParametersPage() : ui::PropertyPage(IDD_VER_CORRECTION) {}

// Without a system the five values stay zero.
void CCSFittedVerParametersPage::LoadParameters() {
    if (system != nullptr)
        values = VerticalPageValues(*system, metresPerUnit);
}

// Same order as on the horizontal page: load, lock the fields, then show.
bool CCSFittedVerParametersPage::OnSetActive() {
    LoadParameters();
    SetVerParametersReadOnly(*this, true);
    UpdateData(false);
    return ui::PropertyPage::OnSetActive();
}

void CCSFittedVerParametersPage::DoDataExchange(ui::DataExchange& dx) {
    ExchangeValues(dx, kVerEdits, values);
}
