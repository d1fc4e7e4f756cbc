/*
 * Stores a projection as a class name with a fixed array of named numbers, compares and prints it,
 * and maps its class name to a projection type. In projection-file mode, setting the class name
 * also translates the file's looser names and may add or rename parameters. That step reads the
 * parameters already stored, so these and their count go in first. Lookups by name, comparison and
 * text output stop at the stored count, while access by index reaches all slots. The text
 * functions work under the library lock and share static buffers.
 */
#include "coordinates/objects/projection.h"

#include "coordinates/objects/tulm_internal.h"
#include "coordinates/objects/tulm_library.h"

#include <cmath>

namespace {
// Parameters and projections have separate buffers because a projection collects the texts of its
// parameters while its own is being written.
wchar_t s_ParameterWKT[tulm::WktBufferSize];
wchar_t s_ProjectionWKT[tulm::WktBufferSize];

// One row of the table GetType searches. Whole names are compared, so "Transverse_Mercator" does
// not catch "Transverse_Mercator_27" and the order of the rows has no effect.
struct ProjectionKind {
    const wchar_t* className;
    EProjectionType type;
};

// The class names the transformation library computes; anything else is EPT_UNKNOWN.
const ProjectionKind kProjectionKinds[] = {
    {L"Lambert_Conformal_Conic_1SP", EPT_LAMBERT_CONFORMAL_CONIC_1SP},
    {L"Lambert_Conformal_Conic_2SP", EPT_LAMBERT_CONFORMAL_CONIC_2SP},
    {L"Oblique_Mercator_83", EPT_OBLIQUE_MERCATOR_83},
    {L"Oblique_Stereographic", EPT_OBLIQUE_STEREOGRAPHIC},
    {L"Hotine_Oblique_Mercator", EPT_HOTINE_OBLIQUE_MERCATOR},
    {L"Transverse_Mercator", EPT_TRANSVERSE_MERCATOR},
    {L"Stereographic", EPT_STEREOGRAPHIC},
    {L"Lambert_Conformal_Conic_27", EPT_LAMBERT_CONFORMAL_CONIC_27},
    {L"Transverse_Mercator_27", EPT_TRANSVERSE_MERCATOR_27},
    {L"Transverse_Mercator_Alaska_27", EPT_TRANSVERSE_MERCATOR_ALASKA_27},
    {L"Oblique_Mercator_27", EPT_OBLIQUE_MERCATOR_27},
    {L"Ground_System", EPT_GROUND_SYSTEM},
    {L"Ground_System_Azimuth", EPT_GROUND_SYSTEM_AZIMUTH},
    {L"Transverse_Mercator_OSTN02", EPT_TRANSVERSE_MERCATOR_OSTN02},
    {L"Oblique_Stereographic_RD2000", EPT_OBLIQUE_STEREOGRAPHIC_RD2000},
    {L"Oblique_Stereographic_RD2004", EPT_OBLIQUE_STEREOGRAPHIC_RD2004},
    {L"Oblique_Mercator", EPT_OBLIQUE_MERCATOR},
    {L"Lambert_Conformal_Conic_2SP_Belgium", EPT_LAMBERT_CONFORMAL_CONIC_2SP_BELGIUM},
    {L"Cassini_Soldner", EPT_CASSINI_SOLDNER},
    {L"Transverse_Mercator_34", EPT_TRANSVERSE_MERCATOR_34},
    {L"Oblique_Mercator_HD72", EPT_OBLIQUE_MERCATOR_HD72},
    {L"Krovak", EPT_KROVAK},
    {L"Transverse_Mercator_GGRS87", EPT_TRANSVERSE_MERCATOR_GGRS87},
    {L"Oblique_Stereographic_SP1930", EPT_OBLIQUE_STEREOGRAPHIC_SP1930},
    {L"Oblique_Stereographic_SP1970", EPT_OBLIQUE_STEREOGRAPHIC_SP1970},
};
} // namespace

CTULMProjectionParameter::CTULMProjectionParameter() : m_Info{{}, 0.0} {}

CTULMProjectionParameter::CTULMProjectionParameter(const CS_ProjectionParameter& source) : CTULMProjectionParameter() {
    CopyProjectionParameter(&m_Info, &source);
}

// The default constructor runs first, so the record holds an empty name and 0.0 even when the copy
// writes nothing.
CTULMProjectionParameter::CTULMProjectionParameter(const CS_ProjectionParameter* source) : CTULMProjectionParameter() {
    CopyProjectionParameter(&m_Info, source);
}

CTULMProjectionParameter::CTULMProjectionParameter(const CTULMProjectionParameter& other) : m_Info(other.m_Info) {}

CTULMProjectionParameter::~CTULMProjectionParameter() = default;

const wchar_t* CTULMProjectionParameter::GetWKT() const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_ParameterWKT, tulm::WktBufferSize);
}

void CTULMProjectionParameter::SetName(const wchar_t* name) {
    TULMCopyText(m_Info.Name, name);
}

CTULMProjectionParameter& CTULMProjectionParameter::operator=(const CTULMProjectionParameter& other) {
    m_Info = other.m_Info;
    return *this;
}

CTULMProjectionParameter& CTULMProjectionParameter::operator=(const CS_ProjectionParameter& source) {
    CopyProjectionParameter(&m_Info, &source);
    return *this;
}

CTULMProjectionParameter& CTULMProjectionParameter::operator=(const CS_ProjectionParameter* source) {
    CopyProjectionParameter(&m_Info, source);
    return *this;
}

unsigned char CTULMProjectionParameter::operator==(const CS_ProjectionParameter& other) const {
    return EqualProjectionParameter(&m_Info, &other) ? 1 : 0;
}

unsigned char CTULMProjectionParameter::operator==(const CS_ProjectionParameter* other) const {
    return EqualProjectionParameter(&m_Info, other) ? 1 : 0;
}

unsigned char CTULMProjectionParameter::operator!=(const CS_ProjectionParameter& other) const {
    return EqualProjectionParameter(&m_Info, &other) ? 0 : 1;
}

unsigned char CTULMProjectionParameter::operator!=(const CS_ProjectionParameter* other) const {
    return EqualProjectionParameter(&m_Info, other) ? 0 : 1;
}

wchar_t* CTULMProjectionParameter::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    // The text is put together on the stack and reaches the caller's buffer only in Finish, which
    // is given the limit.
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"PARAMETER[\"").Text(m_Info.Name).Text(L"\",").Number(m_Info.Value).Text(L"]");
    return wkt.Finish(buffer, limit);
}

CTULMProjection::CTULMProjection() = default;

CTULMProjection::CTULMProjection(const CTULMProjection& other) = default;

CTULMProjection::~CTULMProjection() = default;

CTULMProjection& CTULMProjection::operator=(const CTULMProjection& other) {
    AssignInfo(other);
    // The name is copied directly and not through SetClassName, which in projection-file mode
    // could translate it and add parameters a second time.
    TULMCopyText(m_ClassName, other.GetClassNameW());
    m_NumParameters = other.GetNumParameters();
    // All slots are copied, not just those in use, so values beyond the count survive the
    // assignment too.
    for (int i = 0; i < MaxParameters; ++i)
        CopyProjectionParameter(m_Parameters[i], other.GetParameter(i));
    return *this;
}

unsigned char CTULMProjection::operator==(const CTULMProjection& other) const {
    if (!tulm::EqualNoCase(m_ClassName, other.m_ClassName) || m_NumParameters != other.m_NumParameters)
        return 0;
    // Parameter order does not matter; the search runs from this side only.
    for (int i = 0; i < m_NumParameters; ++i) {
        bool found = false;
        // The cast selects the comparison that takes a record pointer. Ending the inner loop at
        // the first match lets parameters stored as A, B equal the same ones stored as B, A.
        for (int j = 0; j < other.m_NumParameters && !found; ++j)
            found = m_Parameters[i] == static_cast<const CS_ProjectionParameter*>(other.m_Parameters[j]);
        if (!found)
            return 0;
    }
    return 1;
}

unsigned char CTULMProjection::operator!=(const CTULMProjection& other) const {
    return *this == other ? 0 : 1;
}

// Only slots below the count are searched, so a record stored with SetParameter cannot be found by
// name until SetNumParameters covers it. With two parameters of one name the lower slot wins.
const CS_ProjectionParameter* CTULMProjection::GetParameter(const wchar_t* name) const {
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < m_NumParameters; ++i)
        if (tulm::EqualNoCase(m_Parameters[i].GetName(), name))
            return m_Parameters[i];
    return nullptr;
}

// The bound is the capacity, not the count: an unused slot yields a pointer to its record, not
// null. The assignment operator relies on this to copy every slot. Callers that want parameters in
// use must stop at GetNumParameters.
const CS_ProjectionParameter* CTULMProjection::GetParameter(int index) const {
    return index >= 0 && index < MaxParameters ? static_cast<const CS_ProjectionParameter*>(m_Parameters[index])
                                               : nullptr;
}

namespace {

// What a projection-file name needs besides its new class name.
enum class PrjAddition {
    None,
    NorthPole,             // the pole as latitude_of_origin 90 (the files use degrees here)
    SouthPole,             // -90
    GridAngleFromAzimuth,  // a rectified_grid_angle equal to the azimuth
    GridAngleFromRotation, // XY_Plane_Rotation is the rectified grid angle
    PoleFromParallel,      // without a scale, latitude_of_origin is the latitude of true scale
};

// The names projection files give the library's families, beside the two Lambert kinds (told apart
// by their parameters).
struct PrjName {
    const wchar_t* fileName;
    const wchar_t* className;
    PrjAddition addition;
};

// Rows with an addition other than None are the ones whose new class needs a parameter the file
// expresses differently or leaves implied. A name absent from this list is stored as the file
// gives it, apart from the Lambert case in SetClassName.
const PrjName kPrjNames[] = {
    {L"Gauss_Kruger", L"Transverse_Mercator", PrjAddition::None},
    {L"Double_Stereographic", L"Oblique_Stereographic", PrjAddition::None},
    {L"Polar_Stereographic", L"Stereographic", PrjAddition::PoleFromParallel},
    {L"Stereographic_North_Pole", L"Stereographic", PrjAddition::NorthPole},
    {L"Stereographic_South_Pole", L"Stereographic", PrjAddition::SouthPole},
    {L"Hotine_Oblique_Mercator_Azimuth_Natural_Origin", L"Hotine_Oblique_Mercator", PrjAddition::GridAngleFromAzimuth},
    {L"Rectified_Skew_Orthomorphic_Natural_Origin", L"Hotine_Oblique_Mercator", PrjAddition::GridAngleFromRotation},
    {L"Hotine_Oblique_Mercator_Azimuth_Center", L"Oblique_Mercator", PrjAddition::GridAngleFromAzimuth},
    {L"Rectified_Skew_Orthomorphic_Center", L"Oblique_Mercator", PrjAddition::GridAngleFromRotation},
    {L"Cassini", L"Cassini_Soldner", PrjAddition::None},
};

// A parameter added in the next free slot, unless one of that name is stored or no slot is free.
void AddParameter(CTULMProjection& projection, const wchar_t* name, double value) {
    const int count = projection.GetNumParameters();
    // A value from the file wins over an implied one: a stored latitude_of_origin is not replaced
    // by the pole. With 11 parameters in use the addition is dropped.
    if (projection.GetParameter(name) != nullptr || count >= CTULMProjection::MaxParameters)
        return;
    CS_ProjectionParameter parameter{};
    TULMCopyText(parameter.Name, name);
    parameter.Value = value;
    // The record goes into the first slot past the count, and raising the count afterwards makes
    // it visible to lookups by name.
    projection.SetParameter(count, &parameter);
    projection.SetNumParameters(count + 1);
}

// The parameters a projection-file name implies.
void ApplyPrjName(CTULMProjection& projection, PrjAddition addition) {
    switch (addition) {
    case PrjAddition::None:
        break;
    case PrjAddition::NorthPole:
    case PrjAddition::SouthPole:
        AddParameter(projection, L"latitude_of_origin", addition == PrjAddition::NorthPole ? 90.0 : -90.0);
        break;
    case PrjAddition::GridAngleFromAzimuth:
        // An azimuth of 30 gives a rectified_grid_angle of 30 as well. Without an azimuth nothing
        // is added.
        if (const CS_ProjectionParameter* azimuth = projection.GetParameter(L"azimuth"))
            AddParameter(projection, L"rectified_grid_angle", azimuth->Value);
        break;
    case PrjAddition::PoleFromParallel:
        // PROJ and GDAL write the variant given by its standard parallel (EPSG 3031) with that
        // parallel as latitude_of_origin; the pole on its side is the origin.
        if (projection.GetParameter(L"scale_factor") == nullptr &&
            projection.GetParameter(L"standard_parallel_1") == nullptr) {
            for (int i = 0; i < projection.GetNumParameters(); ++i) {
                // GetParameter returns a const record, so the change is made on a copy and written
                // back to the same slot.
                CS_ProjectionParameter parameter = *projection.GetParameter(i);
                // Latitude 0 has no side to choose a pole from, and 90 or -90 is a pole already;
                // both stay as they are.
                if (tulm::EqualNoCase(parameter.Name, L"latitude_of_origin") && parameter.Value != 0.0 &&
                    std::fabs(parameter.Value) < 90.0) {
                    // For a file with latitude_of_origin -71, the slot becomes standard_parallel_1
                    // = -71 and a new latitude_of_origin of -90 is added.
                    const double pole = parameter.Value > 0.0 ? 90.0 : -90.0;
                    // The old slot has to be renamed before the pole is added, because
                    // AddParameter does nothing while a latitude_of_origin is stored.
                    TULMCopyText(parameter.Name, L"standard_parallel_1");
                    projection.SetParameter(i, &parameter);
                    AddParameter(projection, L"latitude_of_origin", pole);
                    break;
                }
            }
        }
        break;
    case PrjAddition::GridAngleFromRotation:
        for (int i = 0; i < projection.GetNumParameters(); ++i) {
            CS_ProjectionParameter parameter = *projection.GetParameter(i);
            if (tulm::EqualNoCase(parameter.Name, L"XY_Plane_Rotation")) {
                // Only the name changes; slot, value and count stay. SetLinearUnit of the
                // projected system treats the new name as an angle just like the old one.
                TULMCopyText(parameter.Name, L"rectified_grid_angle");
                projection.SetParameter(i, &parameter);
            }
        }
        break;
    }
}

} // namespace

void CTULMProjection::SetClassName(const wchar_t* className) {
    const wchar_t* stored = className;
    if (IsPrjLoading() && className != nullptr) {
        // Projection files name some classes more loosely than the transformation library does.
        if (tulm::EqualNoCase(className, L"Lambert_Conformal_Conic")) {
            // The second parallel is tested first, so a file that gives both it and a scale_factor
            // becomes the 2SP kind. With neither, the name is kept and GetType returns EPT_UNKNOWN
            // for it.
            if (GetParameter(L"standard_parallel_2") != nullptr)
                stored = L"Lambert_Conformal_Conic_2SP";
            else if (GetParameter(L"scale_factor") != nullptr)
                stored = L"Lambert_Conformal_Conic_1SP";
        }
        // The search uses the name as passed in, not the translated one, so at most one row
        // applies and its parameters are added once per call.
        for (const PrjName& name : kPrjNames) {
            if (tulm::EqualNoCase(className, name.fileName)) {
                stored = name.className;
                ApplyPrjName(*this, name.addition);
                break;
            }
        }
    }
    TULMCopyText(m_ClassName, stored);
}

EProjectionType CTULMProjection::GetType() const {
    for (const ProjectionKind& kind : kProjectionKinds)
        if (tulm::EqualNoCase(m_ClassName, kind.className))
            return kind.type;
    return EPT_UNKNOWN;
}

// Changing the count does not touch the slots: going from 3 to 2 and back to 3 brings the third
// parameter back with its old value.
void CTULMProjection::SetNumParameters(int count) {
    if (count >= 0 && count <= MaxParameters)
        m_NumParameters = count;
}

// The count is left alone, so a caller filling new slots must also call SetNumParameters.
void CTULMProjection::SetParameter(int index, const CS_ProjectionParameter* parameter) {
    if (index >= 0 && index < MaxParameters)
        CopyProjectionParameter(m_Parameters[index], parameter);
}

const wchar_t* CTULMProjection::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_ProjectionWKT, tulm::WktBufferSize);
}

wchar_t* CTULMProjection::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    // The class name is written here, not the object's own name, so two projections that differ in
    // name alone give the same text.
    wkt.Text(L"PROJECTION[\"").Text(m_ClassName).Text(L"\"]");
    // Each parameter's GetWKT overwrites one shared buffer, so its text must be appended before
    // the next is asked for. Parameters appear in slot order, which means that two projections
    // equal under operator== can still print differently.
    for (int i = 0; i < m_NumParameters; ++i)
        wkt.Text(L",").Text(m_Parameters[i].GetWKT());
    return wkt.Finish(buffer, limit);
}
