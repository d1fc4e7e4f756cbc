/*
 * Shifts geocentric positions between a datum and WGS 84. Initialize takes the datum from a
 * coordinate system and hands its name and parameters to SetShift, which must run before
 * conversions because it chooses between a reference-frame chain and the seven-parameter shift.
 * Both conversion directions try the GR3DF97A grid first if the datum uses it, then the chain,
 * then the seven parameters. The queries at the end tell callers what the chosen shift depends on.
 */
#include "coordinates/transform/engine/geocentric_proj.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/c_locale.h"
#include "coordinates/transform/engine/datum_description.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "coordinates/transform/grids/library_data_folder.h"

#include <cmath>
#include <cstdlib>

// Gives the class the run-time class record that ConvertsWithoutLibraryState compares against.
KRAV_IMPLEMENT_DYNCREATE(CKRAVGeocentricProj, CKRAVProjection)

CKRAVGeocentricProj::~CKRAVGeocentricProj() {
    // The step chain is owned here, while m_chainFrame belongs to the shared frame list and is not
    // deleted.
    delete m_stepChain;
}

// Accepts geographic and geocentric systems that have a datum and answers 0 for anything else. An
// unusable chain in the datum name is no failure, since SetShift then falls back and still answers
// 1.
int CKRAVGeocentricProj::Initialize(const CS_CoordinateSystem* system) {
    if (system == nullptr)
        return 0;
    const CS_HorizontalDatum* datum = nullptr;
    if (system->GetSystemType() == TULM_ST_GEOGRAPHIC)
        datum = static_cast<const CS_HorizontalCoordinateSystem*>(system)->GetHorizontalDatum();
    else if (system->GetSystemType() == TULM_ST_GEOCENTRIC)
        datum = static_cast<const CS_GeocentricCoordinateSystem*>(system)->GetHorizontalDatum();
    else
        return 0;
    if (datum == nullptr)
        return 0;
    const CS_WGS84ConversionInfo* p = datum->GetWGS84Parameters();
    return SetShift(datum->GetName(), p->Dx, p->Dy, p->Dz, p->Ex, p->Ey, p->Ez, p->Ppm);
}

// Reads frame, epoch and an optional plate: "X=ITRF00,2005.0,EURA" gives epoch 2005.0, plate kind
// 1 and plate name EURA. The members are written only after every check has passed, so a false
// answer leaves them as they were.
bool CKRAVGeocentricProj::ReadChain(const std::string& ansiName) {
    const std::vector<std::string> tokens = krav::ShiftDescriptionTokens(ansiName);
    if (tokens.size() < 2)
        return false;
    CKRAVTerrestrialReferenceFrameList* list = CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
    CKRAVTerrestrialReferenceFrame* frame = list->GetTRFByName(krav::FromAnsi(tokens[0]).c_str());
    if (frame == nullptr)
        return false;
    double epoch;
    {
        // strtod follows the locale's decimal separator; where that is a comma, "2005.5" would be
        // read as 2005.
        krav::CLocaleScope cLocale;
        char* end = nullptr;
        // strtod also accepts "nan". The range test below is written as a negation so that NaN,
        // for which both comparisons are false, is rejected too.
        epoch = std::strtod(tokens[1].c_str(), &end);
        // Text that is no number is no epoch.
        if (end == tokens[1].c_str())
            return false;
    }
    // An epoch is a calendar date in decimal years: "1E999" (infinity) or "1E300" is none, and plate
    // motion over such a span takes positions beyond what a double holds.
    if (!(epoch >= 1980.0 && epoch < 10000.0))
        return false;
    // -1 means no plate was named, 0 stands for HTDP and 1 for a plate found by CKRAVNuvel.
    int plateKind = -1;
    std::wstring plateName;
    if (tokens.size() >= 3) {
        if (krav::UpperAscii(tokens[2]) == "HTDP") {
            plateKind = 0;
        } else {
            if (CKRAVNuvel::GetPlate(tokens[2]) == nullptr)
                return false;
            plateKind = 1;
            plateName = krav::FromAnsi(tokens[2]);
        }
    }
    m_chainFrame = frame;
    m_chainEpoch = epoch;
    m_plateKind = plateKind;
    m_plateName = plateName;
    return true;
}

// Chooses the method from the name, then stores the seven parameters whatever was chosen, so they
// are ready when a chain or grid cannot be used.
int CKRAVGeocentricProj::SetShift(const wchar_t* datumName, double dx, double dy, double dz, double ex, double ey,
                                  double ez, double ppm) {
    // Held throughout, as the frame list and the current realisation are shared by the library.
    // The mutex is recursive, so a thread already holding it can enter.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    const std::string ansiName = krav::ToAnsi(datumName != nullptr ? datumName : L"");
    // Once a chain has fallen back, or NTv2 is set, the name is not examined again and the method
    // stays.
    if (m_chainFallback != 1 && m_shiftMethod != KRAV_SHIFT_NTV2) {
        m_shiftMethod = krav::ShiftMethodOf(ansiName);
        if (m_shiftMethod == KRAV_SHIFT_CHAIN) {
            if (krav::CurrentRealisation().frame == nullptr) {
                m_chainFallback = 1;
                m_shiftMethod = KRAV_SHIFT_SEVEN_PARAMETERS;
            } else if (!ReadChain(ansiName)) {
                // ReadChain leaves the members untouched on failure, so values of an earlier chain
                // are cleared here.
                m_chainFrame = nullptr;
                m_chainEpoch = 0.0;
                m_plateKind = -1;
                m_plateName.clear();
                m_shiftMethod = KRAV_SHIFT_SEVEN_PARAMETERS;
                m_chainFallback = 1;
            } else {
                delete m_stepChain;
                m_stepChain = CKRAVGeocentricProjStepList::Create(m_chainFrame, m_chainEpoch, m_plateKind,
                                                                  krav::ToAnsi(m_plateName));
                // Create may give null or the chain may fail to initialise; both end in the
                // seven-parameter shift, and deleting null does nothing.
                if (m_stepChain == nullptr || !m_stepChain->Initialize()) {
                    delete m_stepChain;
                    m_stepChain = nullptr;
                    m_chainFallback = 1;
                    m_shiftMethod = KRAV_SHIFT_SEVEN_PARAMETERS;
                }
            }
        }
    }
    m_shift.tx = dx;
    m_shift.ty = dy;
    m_shift.tz = dz;
    // Parts per million become a factor near one: a ppm of 2.5 gives 1.0000025.
    m_shift.k = 1.0 + ppm * 0.000001;
    const double k = krav::ArcSecondToRadian();
    // The angles arrive in arc seconds and are stored in radians with the opposite sign.
    m_shift.SetRotation(-ex * k, -ey * k, -ez * k);
    return 1;
}

void CKRAVGeocentricProj::TransIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) {
    if (m_datumGridKind == KRAV_GRID_GR3DF97A) {
        double x, y, z;
        if (krav::Gr3df97aGrid().LocalToWGS84(local.x, local.y, local.z, x, y, z)) {
            wgs84 = CKRAVGeoPos(x, y, z);
            return;
        }
        // A point the grid cannot convert is still shifted by the chain or the seven parameters;
        // this result lets the caller know.
        SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
    }
    if (m_shiftMethod == KRAV_SHIFT_CHAIN && m_stepChain != nullptr) {
        m_stepChain->TransInto(local, wgs84);
        return;
    }
    m_shift.Forward(local, wgs84);
}

// Tries the methods in the same order as TransIntoWGS84, so that both directions rest on the same
// model.
void CKRAVGeocentricProj::TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) {
    bool done = false;
    if (m_datumGridKind == KRAV_GRID_GR3DF97A) {
        double x, y, z;
        if (krav::Gr3df97aGrid().WGS84ToLocal(wgs84.x, wgs84.y, wgs84.z, x, y, z)) {
            local = CKRAVGeoPos(x, y, z);
            done = true;
        } else {
            SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
        }
    }
    if (!done) {
        if (m_shiftMethod == KRAV_SHIFT_CHAIN && m_stepChain != nullptr)
            m_stepChain->TransFrom(wgs84, local);
        else
            m_shift.Backward(wgs84, local);
    }
    // Recorded after the branches join, so the local position is reported whichever method
    // produced it.
    SetResult(KRAV_LOCAL_X, local.x);
    SetResult(KRAV_LOCAL_Y, local.y);
    SetResult(KRAV_LOCAL_Z, local.z);
}

// False when the shift needs a datum grid or NTv2, or when any step of the chain is an HTDP step;
// the seven-parameter shift and other chains give true.
bool CKRAVGeocentricProj::DatumIsSelfContained() const {
    if (m_datumGridKind != KRAV_GRID_NONE || m_shiftMethod == KRAV_SHIFT_NTV2)
        return false;
    if (m_shiftMethod == KRAV_SHIFT_CHAIN && m_stepChain != nullptr)
        for (int i = 0; i < m_stepChain->GetCount(); ++i)
            if (m_stepChain->GetStep(i)->IsKindOf(KRAV_RUNTIME_CLASS(CKRAVGeocentricProjStepHtdp)))
                return false;
    return true;
}

bool CKRAVGeocentricProj::ShiftIsZero() const {
    const CKRAVMatrixParameters& t = m_shift;
    // Exact comparison works here because zero parameters give a scale of exactly 1.0, and a zero
    // angle negated to -0.0 still equals 0.0.
    return m_datumGridKind == KRAV_GRID_NONE && m_shiftMethod != KRAV_SHIFT_CHAIN && m_shiftMethod != KRAV_SHIFT_NTV2 &&
           t.tx == 0.0 && t.ty == 0.0 && t.tz == 0.0 && t.k == 1.0 && t.m00 == 1.0 && t.m11 == 1.0 && t.m22 == 1.0 &&
           t.m01 == 0.0 && t.m02 == 0.0 && t.m10 == 0.0 && t.m12 == 0.0 && t.m20 == 0.0 && t.m21 == 0.0;
}

bool CKRAVGeocentricProj::ConvertsWithoutLibraryState() const {
    // Compares the exact class rather than using IsKindOf, so a derived class, which may convert
    // differently, answers false.
    return GetRuntimeClass() == KRAV_RUNTIME_CLASS(CKRAVGeocentricProj) && DatumIsSelfContained();
}
