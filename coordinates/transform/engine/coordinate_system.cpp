/*
 * Converts positions between WGS 84 and a geographic, projected, geocentric, fitted local or
 * compound coordinate system. StartTransfo must come first: it picks the projection object and,
 * where the vertical datum asks for one, a geoid grid; without a projection object the conversions
 * return 0. The public Trans methods take the library lock if it is needed, scale between the
 * system's units and metres and radians, and leave the work to the Held methods, which expect the
 * guard to be in place already. The IUnit variants skip the scaling. Earth-centred positions pass
 * through geographic ones, and heights are added around the horizontal conversion by a model read
 * from the vertical datum.
 */
#include "coordinates/transform/engine/coordinate_system.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/objects/fitted_coordinate_systems.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/objects/units.h"
#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/projection_factory.h"
#include "coordinates/transform/engine/wgs84.h"
#include "coordinates/transform/engine/zero_stores.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "platform/files/file_find.h"
#include "platform/files/storage_cards.h"

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace {

// Holds the library lock for a conversion unless the started system needs none.
class ConversionGuard {
public:
    // The library is started after the lock is taken, so two threads cannot both be starting it
    // from here.
    explicit ConversionGuard(bool lockFree) {
        if (!lockFree) {
            krav::LibraryMutex().lock();
            m_locked = true;
            krav::EnsureLibraryStarted();
        }
    }
    ~ConversionGuard() {
        if (m_locked)
            krav::LibraryMutex().unlock();
    }
    // A copy would unlock the mutex a second time.
    ConversionGuard(const ConversionGuard&) = delete;
    ConversionGuard& operator=(const ConversionGuard&) = delete;

private:
    bool m_locked = false;
};

// The type test is what makes the static_cast valid. Null is accepted and gives null, so callers
// can pass m_horizontal without a check.
const CTULMFittedHorizontalCoordinateSystem* FittedHorizontal(const CS_CoordinateSystem* system) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_FITTED_HORIZONTAL)
        return nullptr;
    return static_cast<const CTULMFittedHorizontalCoordinateSystem*>(system);
}

const CTULMFittedVerticalCoordinateSystem* FittedVertical(const CS_CoordinateSystem* system) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_FITTED_VERTICAL)
        return nullptr;
    return static_cast<const CTULMFittedVerticalCoordinateSystem*>(system);
}

// The vertical base of a vertical part: the system itself, or the base of a fitted vertical one.
const CS_VerticalCoordinateSystem* VerticalBase(const CS_CoordinateSystem* vertical) {
    if (vertical == nullptr)
        return nullptr;
    if (vertical->GetSystemType() == TULM_ST_VERTICAL)
        return static_cast<const CS_VerticalCoordinateSystem*>(vertical);
    // One level of fitting is followed: a fitted system whose base is itself fitted gives null,
    // which Start refuses.
    if (const CTULMFittedVerticalCoordinateSystem* fitted = FittedVertical(vertical)) {
        const CS_CoordinateSystem* base = fitted->GetBaseCoordinateSystem();
        if (base != nullptr && base->GetSystemType() == TULM_ST_VERTICAL)
            return static_cast<const CS_VerticalCoordinateSystem*>(base);
    }
    return nullptr;
}

// One line for the message sink saying what stopped a start; always 0, the start's result.
int Refuse(const std::wstring& line) {
    ShowTULMMessage(line.c_str());
    return 0;
}

std::wstring NameOf(const CS_Info* object) {
    const wchar_t* name = object != nullptr ? object->GetName() : nullptr;
    return name != nullptr ? name : L"";
}

// A null name matches nothing, so an unnamed datum falls through to the last case of its caller.
bool NameIs(const wchar_t* name, const wchar_t* wanted) {
    return name != nullptr && krav::EqualsNoCase(name, wanted);
}

// ResetIntermediateResults with plain vector stores.
void ZeroResults(CKRAVGeoPosTrans& record) {
    krav::ZeroArray(record.got);
    krav::ZeroArray(record.value);
}

} // namespace

CKRAVCoordinateSystem::CKRAVCoordinateSystem()
    : m_system(nullptr), m_horizontal(nullptr), m_vertical(nullptr), m_projection(nullptr), m_geoidLoaded(0),
      m_systemType(0), m_dimension(0), m_units{nullptr, nullptr, nullptr}, m_horizontalType(0), m_lockFree(false) {
    // The current system name is library state shared between objects, so it is changed under the
    // lock.
    krav::LibraryGuard guard;
    m_geoid.Clear();
    krav::CurrentSystemName().clear();
}

CKRAVCoordinateSystem::~CKRAVCoordinateSystem() {
    StopTransfo();
}

int CKRAVCoordinateSystem::StartTransfo(const CS_CoordinateSystem* system) {
    krav::LibraryGuard guard;
    m_lockFree = false;
    const int result = Start(system);
    bool fitted = false;
    // Read after Start, which sets m_vertical and m_projection. A start that ends without a
    // projection leaves m_lockFree false.
    const VerticalModel model = GetVerticalModel(fitted);
    // The Romanian geoid is one grid of the library; the other vertical models are this object's own.
    m_lockFree = m_projection != nullptr && m_projection->ConvertsWithoutLibraryState() && model != V_ROMANIAN &&
                 model != V_UNSUPPORTED;
    return result;
}

// Returns 1 when the system is ready and 0 when it is refused. The horizontal part is settled
// first, since the projection needs it; the vertical datum is looked at only once the projection
// has accepted its parameters.
int CKRAVCoordinateSystem::Start(const CS_CoordinateSystem* system) {
    // A started runtime is stopped first, so its projection object is not lost.
    if (m_projection != nullptr || m_geoidLoaded)
        StopTransfo();
    m_system = system;
    m_horizontal = nullptr;
    m_vertical = nullptr;
    m_horizontalType = 0;
    m_factorReaders = {};
    if (system == nullptr)
        return 0;
    krav::CurrentSystemName() = system->GetName() != nullptr ? system->GetName() : L"";
    m_systemType = system->GetSystemType();
    m_dimension = system->GetDimension();
    for (int axis = 0; axis < 3; ++axis)
        m_units[axis] = system->GetUnits(axis);
    // These lines need m_systemType, m_dimension and m_units from above: XAxis and YAxis depend on
    // the type, and AxisUnit on all three. In a geographic system x takes the unit of axis 1 and y
    // that of axis 0.
    m_factorReaders.x = FactorReader::Of(AxisUnit(XAxis()));
    m_factorReaders.y = FactorReader::Of(AxisUnit(YAxis()));
    m_factorReaders.z = FactorReader::Of(AxisUnit(2));

    const std::wstring refused = L"Coordinate system \"" + NameOf(system) + L"\" not started: ";
    switch (system->GetSystemType()) {
    case TULM_ST_GEOGRAPHIC:
    case TULM_ST_PROJECTED:
    case TULM_ST_FITTED_HORIZONTAL:
    case TULM_ST_GEOCENTRIC:
        m_horizontal = system;
        break;
    case TULM_ST_COMPOUND:
        // The head is taken as the horizontal part and the tail as the vertical one. Their types
        // are tested further down; a null tail is accepted and means no vertical part.
        m_horizontal = static_cast<const CS_CompoundCoordinateSystem*>(system)->GetHeadCS();
        m_vertical = static_cast<const CS_CompoundCoordinateSystem*>(system)->GetTailCS();
        break;
    default:
        return Refuse(refused + L"a local or vertical system alone has no conversion to WGS 84");
    }
    if (m_horizontal == nullptr)
        return Refuse(refused + L"the compound system has no horizontal part");
    m_horizontalType = m_horizontal->GetSystemType();

    // The system the projection reads its parameters from. For a local grid this becomes the base,
    // while m_horizontal stays the fitted system so that ENToGrid and GridToEN can find its
    // parameters.
    const CS_CoordinateSystem* initialiseWith = m_horizontal;
    // Stays null for geographic and geocentric systems, which is how the failure message below
    // tells them from projected ones.
    const wchar_t* className = nullptr;
    switch (m_horizontal->GetSystemType()) {
    case TULM_ST_GEOGRAPHIC:
        m_projection = new CKRAVLatLongProj;
        break;
    case TULM_ST_GEOCENTRIC:
        m_projection = new CKRAVGeocentricProj;
        break;
    case TULM_ST_FITTED_HORIZONTAL:
    case TULM_ST_PROJECTED: {
        if (const CTULMFittedHorizontalCoordinateSystem* fitted = FittedHorizontal(m_horizontal))
            initialiseWith = fitted->GetBaseCoordinateSystem();
        // A fitted grid is started through its base, which must be a projected system.
        if (initialiseWith == nullptr || initialiseWith->GetSystemType() != TULM_ST_PROJECTED)
            return Refuse(refused + L"the local grid \"" + NameOf(m_horizontal) + L"\" lies on no projected system");
        const CS_Projection* projection =
            static_cast<const CS_ProjectedCoordinateSystem*>(initialiseWith)->GetProjection();
        if (projection == nullptr)
            return Refuse(refused + L"\"" + NameOf(initialiseWith) + L"\" has no projection");
        className = projection->GetClassNameW() != nullptr ? projection->GetClassNameW() : L"";
        m_projection = krav::CreateProjectionForKind(projection->GetType());
        if (m_projection == nullptr)
            return Refuse(refused + L"projection " + className + L" is not one the library computes");
        break;
    }
    default:
        return Refuse(refused + L"the compound system's horizontal part \"" + NameOf(m_horizontal) +
                      L"\" has no conversion to WGS 84");
    }
    // The reason is put together before the projection is deleted, because m_missingParameter is
    // read from that object. The pointer is then set to null, so that conversions return 0 and
    // StopTransfo does not delete it twice.
    if (!m_projection->Initialize(initialiseWith)) {
        std::wstring why;
        if (className == nullptr)
            why = L"its datum or ellipsoid is missing";
        else if (m_projection->m_missingParameter != nullptr)
            why =
                std::wstring(L"projection ") + className + L" lacks its parameter " + m_projection->m_missingParameter;
        else
            why = std::wstring(L"projection ") + className + L" refuses its parameters or datum";
        delete m_projection;
        m_projection = nullptr;
        return Refuse(refused + why);
    }
    if (m_vertical == nullptr)
        return 1;

    const CS_VerticalCoordinateSystem* base = VerticalBase(m_vertical);
    if (base == nullptr) {
        delete m_projection;
        m_projection = nullptr;
        return Refuse(refused + L"its vertical part \"" + NameOf(m_vertical) + L"\" is no vertical system");
    }
    const CS_VerticalDatum* datum = base->GetVerticalDatum();
    // No geoid is prepared for a missing datum or another type, yet the start succeeds.
    // GetVerticalModel later reads 2002 as V_ELLIPSOIDAL and the remaining cases as V_UNSUPPORTED,
    // for which conversions return 0.
    if (datum == nullptr || datum->GetDatumType() != 2005)
        return 1;
    const wchar_t* name = datum->GetName();
    // This list of names must agree with the one in GetVerticalModel. A name added in one place
    // only would be started with one model and converted with another.
    if (NameIs(name, L"WGS_84") || NameIs(name, L"ICD_200") || NameIs(name, L"EGM84")) {
        krav::RouGeoidGrid().Close();
        return 1;
    }
    if (NameIs(name, L"MN75")) {
        krav::RouGeoidGrid().OpenInMemory(krav::LibraryDataFolder() + L"\\Projection\\ROU\\EGG97_QGRJ.GRD");
        return 1;
    }
    // Any other name is taken as the title of a grid file. Unlike the refusals above, a failure
    // here keeps the projection, so conversions still run although the start returns 0.
    if (OpenGeoidFile(name))
        return 1;
    return Refuse(L"Coordinate system \"" + NameOf(system) + L"\": no geoid grid \"" + NameOf(datum) +
                  L".geo\" for its heights");
}

int CKRAVCoordinateSystem::OpenGeoidFile(const wchar_t* datumName) {
    CKRAVFileUtil util;
    // The geoid folder lies beside the data folder: "\" + the name of the folder holding it.
    std::wstring parent = util.GetDirectory(krav::LibraryDataFolder(), 1);
    while (!parent.empty() && (parent.back() == L'\\' || parent.back() == L'/'))
        parent.pop_back();
    const std::wstring relative = L"\\" + util.GetFileName(parent) + L"\\Geoids Data";
    std::wstring folder;
    // The first folder holding any .geo file is used, whether or not it has the wanted one; a grid
    // missing there is not looked for on the cards. On a card named C, the folder \X\Geoids Data
    // is looked for as \C\X\Geoids Data.
    if (!files::ListFiles(relative + L"\\*.geo").empty()) {
        folder = relative;
    } else {
        files::StorageCardFinder cards;
        std::wstring card;
        bool more = cards.First(card);
        // At most two cards are tried, and the search ends sooner when Next finds no more.
        for (int tried = 0; more && tried < 2; ++tried, more = cards.Next(card)) {
            if (!files::ListFiles(L"\\" + card + relative + L"\\*.geo").empty()) {
                folder = L"\\" + card + relative;
                break;
            }
        }
    }
    if (folder.empty())
        return 0;
    const std::wstring path = util.Join(folder, util.GetFileTitle(datumName != nullptr ? datumName : L"") + L".geo");
    m_geoidLoaded = m_geoid.Open(krav::ToAnsi(path).c_str());
    // The order comes from the header, which can be used only after a successful open.
    if (m_geoidLoaded)
        m_geoid.m_order = static_cast<int>(m_geoid.GetHeader().order);
    return m_geoidLoaded ? 1 : 0;
}

// Can be called repeatedly: deleting null does nothing, and the geoid is cleared only if it was
// loaded. The pointers to the system and its parts stay set; it is the null projection that makes
// later conversions return 0. The Romanian grid is shared by the library and is left as it is.
void CKRAVCoordinateSystem::StopTransfo() {
    krav::LibraryGuard guard;
    m_lockFree = false;
    delete m_projection;
    m_projection = nullptr;
    if (m_geoidLoaded) {
        m_geoid.Clear();
        m_geoidLoaded = 0;
    }
    krav::CurrentSystemName().clear();
}

// 1 only for a local grid lying on a projected system, the same condition under which Start
// accepts one.
int CKRAVCoordinateSystem::GotGrid() const {
    const CTULMFittedHorizontalCoordinateSystem* fitted = FittedHorizontal(m_horizontal);
    if (fitted == nullptr)
        return 0;
    const CS_CoordinateSystem* base = fitted->GetBaseCoordinateSystem();
    return base != nullptr && base->GetSystemType() == TULM_ST_PROJECTED ? 1 : 0;
}

// Shifts the projected position by DE and DN, turns it by beta, divides by the scale and adds the
// local origin. With no shift or turn, K = 2 and E0 = 1000, an easting of 500 becomes 1000 + 500 /
// 2 = 1250. Only x and y are written, so the caller carries z over. A scale below 1e-20, negative
// ones included, is refused before the division.
int CKRAVCoordinateSystem::ENToGrid(CKRAVGeoPos& grid, CKRAVGeoPos& local) {
    const CTULMFittedHorizontalCoordinateSystem* fitted = FittedHorizontal(m_horizontal);
    if (fitted == nullptr || fitted->GetK() < 1e-20)
        return 0;
    const double e = grid.x + fitted->GetDE(), n = grid.y + fitted->GetDN();
    const double c = std::cos(fitted->GetBeta()), s = std::sin(fitted->GetBeta());
    local.x = fitted->GetE0() + (e * c - n * s) / fitted->GetK();
    local.y = fitted->GetN0() + (n * c + e * s) / fitted->GetK();
    return 1;
}

// Undoes ENToGrid in the opposite order: origin off, turned back, times the scale, shift off. In
// the example there, 1250 gives (1250 - 1000) * 2 = 500. The refusal is the same, and z is again
// left alone.
int CKRAVCoordinateSystem::GridToEN(CKRAVGeoPos& local, CKRAVGeoPos& grid) {
    const CTULMFittedHorizontalCoordinateSystem* fitted = FittedHorizontal(m_horizontal);
    if (fitted == nullptr || fitted->GetK() < 1e-20)
        return 0;
    const double dx = local.x - fitted->GetE0(), dy = local.y - fitted->GetN0();
    const double c = std::cos(fitted->GetBeta()), s = std::sin(fitted->GetBeta());
    const double e = (dy * s + dx * c) * fitted->GetK() - fitted->GetDE();
    const double n = (dy * c - dx * s) * fitted->GetK() - fitted->GetDN();
    grid.x = e;
    grid.y = n;
    return 1;
}

double CKRAVCoordinateSystem::LocalCorrection(double latitude, double longitude) {
    const CTULMFittedVerticalCoordinateSystem* fitted = FittedVertical(m_vertical);
    if (fitted == nullptr)
        return 0.0;
    return fitted->GetdH() + fitted->GetGl() * (latitude - fitted->GetL0()) +
           fitted->GetGg() * (longitude - fitted->GetG0());
}

double CKRAVCoordinateSystem::MSL_USER(double latitude, double longitude, int& coarse) {
    // Locked here as well, since a conversion with the V_GRID model may have been let through
    // without the lock.
    krav::LibraryGuard guard;
    coarse = 0;
    int height = 0;
    // The grid answers in whole thousandths: 45210 becomes 45.21. Where it has no answer the
    // coarse model steps in, and coarse tells the caller so.
    if (m_geoid.Height(latitude, longitude, height))
        return height * 0.001;
    coarse = 1;
    return MSL_STANAG(latitude, longitude);
}

double CKRAVCoordinateSystem::MSL_STANAG(double latitude, double longitude) {
    return krav::CoarseGeoidHeight(latitude, longitude);
}

int CKRAVCoordinateSystem::UseDatumGridFile() const {
    return m_projection != nullptr && m_projection->m_datumGridKind != KRAV_GRID_NONE ? 1 : 0;
}

CKRAVCoordinateSystem::FactorReader CKRAVCoordinateSystem::FactorReader::Of(const CS_Unit* unit) {
    FactorReader reader;
    reader.unit = unit;
    // The types are compared exactly. A class derived from one of the two may answer
    // GetIUnitsPerUnit differently, so it goes to kOther and its virtual call.
    if (unit == nullptr)
        reader.kind = kNone;
    else if (typeid(*unit) == typeid(CTULMLinearUnit))
        reader.kind = kLinear;
    else if (typeid(*unit) == typeid(CTULMAngularUnit))
        reader.kind = kAngular;
    else
        reader.kind = kOther;
    return reader;
}

double CKRAVCoordinateSystem::FactorReader::Read() const {
    // The library's own unit classes are read without the two virtual calls; what they answer
    // through GetIUnitsPerUnit is this same member.
    switch (kind) {
    case kLinear:
        // Naming the class in the call bypasses virtual dispatch, which is right only because Of
        // has matched the exact type. The factor is read from the unit object on each call, so the
        // unit must outlive the started runtime.
        return static_cast<const CTULMLinearUnit*>(unit)->CTULMLinearUnit::GetMetersPerUnit();
    case kAngular:
        return static_cast<const CTULMAngularUnit*>(unit)->CTULMAngularUnit::GetRadiansPerUnit();
    case kOther:
        return unit->GetIUnitsPerUnit();
    default:
        return 1.0;
    }
}

const CS_Unit* CKRAVCoordinateSystem::AxisUnit(int axis) const {
    // Null here means a factor of 1 in the callers.
    if (m_system == nullptr || axis < 0 || axis > 2)
        return nullptr;
    // A height of a two-dimensional system that is not geocentric passes unchanged.
    if (axis == 2 && m_systemType != TULM_ST_GEOCENTRIC && m_dimension != 3)
        return nullptr;
    return m_units[axis];
}

// The axis is counted in the system's own order, so in a geographic system axis 0 is the
// longitude, not the x of a position. With a foot of 0.3048, 3.048 metres become 10; a factor of 0
// leaves the value unchanged.
double CKRAVCoordinateSystem::ConvertIUnitToLocal(double value, int axis) {
    const CS_Unit* unit = AxisUnit(axis);
    // Units are read at each call: callers may rescale a unit object in place.
    const double factor = unit != nullptr ? unit->GetIUnitsPerUnit() : 1.0;
    return factor != 0.0 ? value / factor : value;
}

double CKRAVCoordinateSystem::ConvertLocalToIUnit(double value, int axis) {
    const CS_Unit* unit = AxisUnit(axis);
    return unit != nullptr ? value * unit->GetIUnitsPerUnit() : value;
}

// Picks the height model from the type of the vertical part, then the datum type, then the datum
// name. It runs again for each conversion, and it sets fitted before the datum is examined.
CKRAVCoordinateSystem::VerticalModel CKRAVCoordinateSystem::GetVerticalModel(bool& fitted) const {
    fitted = false;
    if (m_vertical == nullptr)
        return V_NONE;
    const int type = m_vertical->GetSystemType();
    if (type != TULM_ST_VERTICAL && type != TULM_ST_FITTED_VERTICAL)
        return V_UNSUPPORTED;
    fitted = type == TULM_ST_FITTED_VERTICAL;
    const CS_VerticalCoordinateSystem* base = VerticalBase(m_vertical);
    const CS_VerticalDatum* datum = base != nullptr ? base->GetVerticalDatum() : nullptr;
    if (datum == nullptr)
        return V_UNSUPPORTED;
    if (datum->GetDatumType() == 2002)
        return V_ELLIPSOIDAL;
    if (datum->GetDatumType() != 2005)
        return V_UNSUPPORTED;
    const wchar_t* name = datum->GetName();
    if (NameIs(name, L"WGS_84"))
        return V_WGS84;
    if (NameIs(name, L"ICD_200") || NameIs(name, L"EGM84"))
        return V_COARSE;
    if (NameIs(name, L"MN75"))
        return V_ROMANIAN;
    // Any other name, a missing one included, stands for a grid file, as in Start.
    return V_GRID;
}

namespace {
double RomanianGeoidHeight(double latitude, double longitude) {
    RouGridFile& grid = krav::RouGeoidGrid();
    // The grid takes degrees and keeps the interpolated value until GetValue fetches it. Another
    // thread between the two calls would change the answer, which is why V_ROMANIAN is excluded
    // from lock-free conversion.
    grid.InterpolateValue(latitude * krav::kRadToDeg, longitude * krav::kRadToDeg);
    return grid.GetValue();
}
} // namespace

// Projects the position, copies the projection's results, applies the local grid and works out the
// height last. Without a projection the record is reset; a later return of 0 can leave it partly
// filled, so callers must check the result.
int CKRAVCoordinateSystem::FromLGWGS84Held(CKRAVGeoPos& wgs, CKRAVGeoPosTrans& out) {
    if (m_projection == nullptr) {
        out.ResetIntermediateResults();
        return 0;
    }
    CKRAVGeoPos p;
    m_projection->TransFromLGWGS84(wgs, p);
    // The projection cleared its results first and sets a value only with its flag, so the record
    // reset and given the results the projection set is as if reset and then merged. Wide copies of
    // the whole arrays would read the values just stored one by one and stall on each.
    ZeroResults(out);
    const int* got = m_projection->m_got;
    const double* value = m_projection->m_value;
    // Each bit of the mask is the index of a result. set & (set - 1) drops the lowest bit, so
    // binary 1010 visits results 1 and 3. The loop ends at 0, for which __builtin_ctz is
    // undefined.
    for (unsigned set = m_projection->ResultsSet(); set != 0; set &= set - 1) {
        const int i = __builtin_ctz(set);
        out.got[i] = got[i];
        out.value[i] = value[i];
    }
    if (m_horizontalType == TULM_ST_FITTED_HORIZONTAL && GotGrid()) {
        if (!ENToGrid(p, out))
            return 0;
        out.Set(KRAV_LOCAL_GRID_X, out.x);
        out.Set(KRAV_LOCAL_GRID_Y, out.y);
        // ENToGrid wrote only x and y, so the projection's height is carried over here.
        out.z = p.z;
    } else {
        static_cast<CKRAVGeoPos&>(out) = p;
    }
    bool fitted = false;
    const VerticalModel model = GetVerticalModel(fitted);
    if (model == V_NONE) {
        // Without a vertical part no height is given out, but in a geocentric system z is a
        // coordinate and must stay.
        if (m_horizontalType != TULM_ST_GEOCENTRIC)
            out.z = 0.0;
        return 1;
    }
    const double c = LocalCorrection(wgs.x, wgs.y);
    double z;
    // wgs.z is the height passed in and p.z the one the projection returned; each model starts
    // from the one its geoid heights are measured against. The result KRAV_GEOID_HEIGHT is set
    // before the local correction is taken off: in V_COARSE a height of 100, a geoid height of 45
    // and a correction of 0.5 record 55 and return 54.5.
    switch (model) {
    case V_ELLIPSOIDAL:
        z = p.z - c;
        break;
    case V_WGS84:
        out.Set(KRAV_GEOID_HEIGHT, wgs.z);
        z = wgs.z - c;
        break;
    case V_COARSE:
        z = wgs.z - MSL_STANAG(wgs.x, wgs.y);
        out.Set(KRAV_GEOID_HEIGHT, z);
        z -= c;
        break;
    case V_ROMANIAN:
        z = p.z - RomanianGeoidHeight(wgs.x, wgs.y);
        out.Set(KRAV_GEOID_HEIGHT, z);
        z -= c;
        break;
    case V_GRID: {
        int coarse = 0;
        const double n = MSL_USER(wgs.x, wgs.y, coarse);
        // The grid's header tells which of the two heights its values belong to. IntoLGWGS84Held
        // tests the same field, and the two must agree.
        z = (m_geoid.GetHeader().heightReference != 1 ? wgs.z : p.z) - n;
        out.Set(KRAV_GEOID_HEIGHT, z);
        out.Set(KRAV_COARSE_GEOID_USED, coarse ? 1.0 : 0.0);
        z -= c;
        break;
    }
    default:
        return 0;
    }
    out.z = z;
    if (fitted)
        out.Set(KRAV_FITTED_HEIGHT, z);
    return 1;
}

// Inverse of FromLGWGS84Held. The vertical model needs a WGS 84 position that is not known yet, so
// a first pass at height 0 finds one, and a second converts with the height derived there.
int CKRAVCoordinateSystem::IntoLGWGS84Held(CKRAVGeoPos& in, CKRAVGeoPos& wgs) {
    if (m_projection == nullptr)
        return 0;
    CKRAVGeoPos g = in;
    if (m_horizontalType == TULM_ST_FITTED_HORIZONTAL && GotGrid()) {
        if (!GridToEN(in, g))
            return 0;
        // Matters only when there is no vertical part, where h keeps this 0; the models below
        // start from in.z instead.
        g.z = 0.0;
    }
    bool fitted = false;
    const VerticalModel model = GetVerticalModel(fitted);
    double h = g.z;
    double c = 0.0;
    if (model != V_NONE) {
        // The first pass finds the WGS 84 position at local height 0, where the vertical model is
        // read; without a vertical part nothing uses it.
        CKRAVGeoPos f;
        m_projection->TransIntoLGWGS84(CKRAVGeoPos(g.x, g.y, 0.0), f);
        c = LocalCorrection(f.x, f.y);
        switch (model) {
        case V_ELLIPSOIDAL:
            h = in.z + c;
            break;
        case V_WGS84:
            // f.z is the WGS 84 height that belongs to height 0 on the system's side. Taking it
            // off turns a WGS 84 height into the one the projection expects: with in.z = 50, no
            // correction and f.z = 40, h is 10, which the second pass brings back to about 50.
            h = in.z + c - f.z;
            break;
        case V_COARSE:
            h = in.z + c + MSL_STANAG(f.x, f.y) - f.z;
            break;
        case V_ROMANIAN:
            // No f.z here, because the forward direction takes this geoid height from p.z, the
            // projection's own height.
            h = in.z + c + RomanianGeoidHeight(f.x, f.y);
            break;
        case V_GRID: {
            int coarse = 0;
            h = in.z + c + MSL_USER(f.x, f.y, coarse);
            if (m_geoid.GetHeader().heightReference != 1)
                h -= f.z;
            break;
        }
        default:
            return 0;
        }
    }
    m_projection->TransIntoLGWGS84(CKRAVGeoPos(g.x, g.y, h), wgs);
    // For models tied to the WGS 84 height, z is set again from in.z at the final position, so
    // that it does not carry the approximation made with f.z. The other models keep the height the
    // projection returned.
    switch (model) {
    case V_WGS84:
        wgs.z = in.z + LocalCorrection(wgs.x, wgs.y);
        break;
    case V_COARSE:
        wgs.z = in.z + c + MSL_STANAG(wgs.x, wgs.y);
        break;
    case V_GRID:
        if (m_geoid.GetHeader().heightReference != 1) {
            int coarse = 0;
            wgs.z = in.z + c + MSL_USER(wgs.x, wgs.y, coarse);
        }
        break;
    default:
        break;
    }
    return 1;
}

// The intermediate results come from converting the found position forward again, since the
// inverse itself gathers none. The caller's record is written only when both directions succeed.
int CKRAVCoordinateSystem::IntoLGWGS84Held(CKRAVGeoPos& in, CKRAVGeoPosTrans& wgs) {
    CKRAVGeoPos w;
    if (!IntoLGWGS84Held(in, w))
        return 0;
    CKRAVGeoPosTrans back;
    if (!FromLGWGS84Held(w, back))
        return 0;
    wgs = w;
    wgs.SetIntermediateResults(back);
    return 1;
}

int CKRAVCoordinateSystem::FromWGS84Held(CKRAVGeoPos& xyz, CKRAVGeoPosTrans& out) {
    // Tested before the change to geographic coordinates, so that the record is reset here as in
    // FromLGWGS84Held.
    if (m_projection == nullptr) {
        out.ResetIntermediateResults();
        return 0;
    }
    CKRAVGeoPos geographic;
    _KRAVWGS84ToLGWGS84(&xyz, &geographic);
    return FromLGWGS84Held(geographic, out);
}

// Goes to geographic WGS 84 first and then to earth-centred coordinates. On failure xyz is left as
// it was.
int CKRAVCoordinateSystem::IntoWGS84Held(CKRAVGeoPos& in, CKRAVGeoPos& xyz) {
    if (m_projection == nullptr)
        return 0;
    CKRAVGeoPos geographic;
    if (!IntoLGWGS84Held(in, geographic))
        return 0;
    _KRAVLGWGS84ToWGS84(&geographic, &xyz);
    return 1;
}

int CKRAVCoordinateSystem::IntoWGS84Held(CKRAVGeoPos& in, CKRAVGeoPosTrans& xyz) {
    CKRAVGeoPos w;
    if (!IntoWGS84Held(in, w))
        return 0;
    CKRAVGeoPosTrans back;
    if (!FromWGS84Held(w, back))
        return 0;
    xyz = w;
    xyz.SetIntermediateResults(back);
    return 1;
}

// Positions hold the latitude in x and the longitude in y, while a geographic system lists its
// longitude first. XAxis and YAxis give the system's axis whose unit belongs to x and to y.
int CKRAVCoordinateSystem::XAxis() const {
    return m_systemType == TULM_ST_GEOGRAPHIC ? 1 : 0;
}

int CKRAVCoordinateSystem::YAxis() const {
    return m_systemType == TULM_ST_GEOGRAPHIC ? 0 : 1;
}

CKRAVCoordinateSystem::AxisFactors CKRAVCoordinateSystem::ReadAxisFactors() const {
    AxisFactors factors;
    // Units are read at each conversion: callers may rescale a unit object in place.
    factors.x = m_factorReaders.x.Read();
    factors.y = m_factorReaders.y.Read();
    factors.z = m_factorReaders.z.Read();
    // A unit of factor 0 counts as 1, which keeps the divisions in ToLocal and ResultsToLocal from
    // dividing by zero.
    if (factors.x == 0.0)
        factors.x = 1.0;
    if (factors.y == 0.0)
        factors.y = 1.0;
    if (factors.z == 0.0)
        factors.z = 1.0;
    return factors;
}

// Scales the position and the results that came with it from metres and radians to the system's
// units. A latitude of 0.872665 with a degree factor of 0.0174533 becomes 50.
void CKRAVCoordinateSystem::ToLocal(CKRAVGeoPosTrans& record, const AxisFactors& f) {
    // Metres and radians on the system's side: dividing by 1 would change no bit.
    if (f.x == 1.0 && f.y == 1.0 && f.z == 1.0)
        return;
    record.x /= f.x;
    record.y /= f.y;
    record.z /= f.z;
    ResultsToLocal(record, f);
}

void CKRAVCoordinateSystem::ResultsToLocal(CKRAVGeoPosTrans& record, const AxisFactors& f) {
    // Metres and radians on the system's side: dividing by 1 would change no bit.
    if (f.x == 1.0 && f.y == 1.0 && f.z == 1.0)
        return;
    // The results follow one another as height, x, y, height, x, y, height, so this order must
    // match the numbering that starts at KRAV_LOCAL_HEIGHT.
    const double factors[7] = {f.z, f.x, f.y, f.z, f.x, f.y, f.z}; // results 11 to 17
    for (int i = 0; i < 7; ++i) {
        const int index = KRAV_LOCAL_HEIGHT + i;
        // Results that were not produced are passed over.
        if (record.Got(index))
            record.value[index] /= factors[i];
    }
}

// Changes the caller's position itself. After a TransInto call without IUnit the input is in
// metres and radians, so passing the same object again would scale it twice.
void CKRAVCoordinateSystem::ToIUnit(CKRAVGeoPos& position, const AxisFactors& f) {
    if (f.x == 1.0 && f.y == 1.0 && f.z == 1.0)
        return;
    position.x *= f.x;
    position.y *= f.y;
    position.z *= f.z;
}

int CKRAVCoordinateSystem::TransFromLGWGS84(CKRAVGeoPos& wgs, CKRAVGeoPosTrans& out) {
    ConversionGuard guard(m_lockFree);
    const int result = FromLGWGS84Held(wgs, out);
    // Runs after a failed conversion too, so the record is in the system's units whatever the
    // result.
    ToLocal(out, ReadAxisFactors());
    return result;
}

int CKRAVCoordinateSystem::TransFromWGS84(CKRAVGeoPos& xyz, CKRAVGeoPosTrans& out) {
    ConversionGuard guard(m_lockFree);
    const int result = FromWGS84Held(xyz, out);
    ToLocal(out, ReadAxisFactors());
    return result;
}

int CKRAVCoordinateSystem::TransIntoLGWGS84(CKRAVGeoPos& in, CKRAVGeoPos& wgs) {
    ConversionGuard guard(m_lockFree);
    ToIUnit(in, ReadAxisFactors());
    return IntoLGWGS84Held(in, wgs);
}

int CKRAVCoordinateSystem::TransIntoLGWGS84(CKRAVGeoPos& in, CKRAVGeoPosTrans& wgs) {
    ConversionGuard guard(m_lockFree);
    const AxisFactors factors = ReadAxisFactors();
    ToIUnit(in, factors);
    const int result = IntoLGWGS84Held(in, wgs);
    // Only the intermediate results are scaled, as they describe the system's side. The position
    // in wgs stays in radians and metres, which is why ToLocal is not used here.
    if (result)
        ResultsToLocal(wgs, factors);
    return result;
}

int CKRAVCoordinateSystem::TransIntoWGS84(CKRAVGeoPos& in, CKRAVGeoPos& xyz) {
    ConversionGuard guard(m_lockFree);
    ToIUnit(in, ReadAxisFactors());
    return IntoWGS84Held(in, xyz);
}

int CKRAVCoordinateSystem::TransIntoWGS84(CKRAVGeoPos& in, CKRAVGeoPosTrans& xyz) {
    ConversionGuard guard(m_lockFree);
    const AxisFactors factors = ReadAxisFactors();
    ToIUnit(in, factors);
    // As in the geographic version, xyz itself is earth-centred and is not scaled, only the
    // results that come with it.
    const int result = IntoWGS84Held(in, xyz);
    if (result)
        ResultsToLocal(xyz, factors);
    return result;
}

// From here on the system's side is in metres and radians as well: no unit is read, and the
// results stay unscaled.
int CKRAVCoordinateSystem::TransFromLGWGS84IUnit(CKRAVGeoPos& wgs, CKRAVGeoPosTrans& out) {
    ConversionGuard guard(m_lockFree);
    return FromLGWGS84Held(wgs, out);
}

// Unlike TransIntoLGWGS84, this leaves the input position unchanged.
int CKRAVCoordinateSystem::TransIntoLGWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPos& wgs) {
    ConversionGuard guard(m_lockFree);
    return IntoLGWGS84Held(in, wgs);
}

int CKRAVCoordinateSystem::TransIntoLGWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPosTrans& wgs) {
    ConversionGuard guard(m_lockFree);
    return IntoLGWGS84Held(in, wgs);
}

int CKRAVCoordinateSystem::TransFromWGS84IUnit(CKRAVGeoPos& xyz, CKRAVGeoPosTrans& out) {
    ConversionGuard guard(m_lockFree);
    return FromWGS84Held(xyz, out);
}

int CKRAVCoordinateSystem::TransIntoWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPos& xyz) {
    ConversionGuard guard(m_lockFree);
    return IntoWGS84Held(in, xyz);
}

// Runs the inverse and then the forward conversion under one guard, so the position and its
// results come from the same library state.
int CKRAVCoordinateSystem::TransIntoWGS84IUnit(CKRAVGeoPos& in, CKRAVGeoPosTrans& xyz) {
    ConversionGuard guard(m_lockFree);
    return IntoWGS84Held(in, xyz);
}
