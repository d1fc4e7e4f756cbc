/*
 * Creates coordinate system objects and their parts, and owns them in one list for each object
 * type. A Create method goes through Build, which makes, names and fills an object, and then
 * through Register, which returns an equal object already held or files the new one under a free
 * name. Callers therefore get shared pointers that belong to the factory and end with it. Text
 * input goes to a reader that is given this factory. While a projection file is loading, some
 * Create methods also adjust names, shifts or projections. The library mutex is taken again in
 * nested calls, so it must allow that.
 */
#include "coordinates/objects/coordinate_system_factory.h"

#include <cmath>
#include <cwchar>
#include <new>
#include <type_traits>

#include "coordinates/objects/tulm.h"
#include "coordinates/objects/tulm_internal.h"
#include "coordinates/objects/wkt_reader.h"

namespace {

// The library-wide result of GetUniqueName.
wchar_t s_UniqueName[512];

// Upper-cases A-Z only: the datum names of the table below are plain ASCII.
std::wstring UpperAscii(const wchar_t* text) {
    // The text must not be null; CreateHorizontalDatum tests the name before it gets here.
    std::wstring upper(text);
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

// A plain substring test, so a part is also found in the middle of a longer word.
bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

// The first occurrence of part ends the text.
bool FirstEnds(const std::wstring& text, const wchar_t* part) {
    // Only the first occurrence counts. D_CAPE passes, since 2 + 4 is its length of 6;
    // CAPE_TO_CAPE fails, because the first CAPE is at 0 and 0 + 4 is not 12.
    const size_t at = text.find(part);
    return at != std::wstring::npos && at + std::wcslen(part) == text.size();
}

// The rows of the table fill these members by position, so their order must match the order of the
// numbers there.
struct DatumShift {
    double dx, dy, dz, ex, ey, ez, ppm;
};

// TOWGS84 values that ESRI projection files leave out, by datum name. Tried in order; the values
// are stored exactly as written (rows with long fractions included), in the record's sign
// convention.
bool ShiftFromDatumName(const wchar_t* name, DatumShift& shift) {
    // The caller's shift is written only when a row matches; on false it stays as it was.
    const std::wstring n = UpperAscii(name);
    // The parts given must all occur, in whatever order and place; a part left out counts as
    // found. D_Hong_Kong_1980 becomes D_HONG_KONG_1980 and matches HONG, KONG and 80.
    auto has = [&n](const wchar_t* a, const wchar_t* b = nullptr, const wchar_t* c = nullptr) {
        return Contains(n, a) && (b == nullptr || Contains(n, b)) && (c == nullptr || Contains(n, c));
    };
    // The first matching row wins, so a narrow row must stand before a wider one: AMERSFOORT with
    // 04 comes before AMERSFOORT alone, which would otherwise catch both. A new row with a short
    // part can also take names from the rows below it.
    if (has(L"HARN"))
        shift = {-0.9991, 1.9048, 0.519, -0.02625, -0.005641, -0.011344, -0.00028};
    else if (has(L"AUSTRALIAN", L"66"))
        shift = {-129.193, -41.212, 130.73, -0.246, -0.374, -0.329, -2.955};
    else if (has(L"AUSTRALIAN", L"84"))
        shift = {-117.763, -51.51, 139.061, -0.292, -0.443, -0.277, -0.191};
    else if (has(L"MGI"))
        shift = {586, 89, 468, -5.1, -1.4, -5.4, 1.1};
    else if (has(L"BELGE", L"72"))
        shift = {-99.059, 53.322, -112.486, -0.419, 0.83, -1.885, -1.00000000002876};
    else if (has(L"HERMANNSKOGEL"))
        shift = {472.8677, 187.8769, 544.7084, -5.76198422, -5.3222842, 12.80666941, 1.54517287};
    else if (has(L"BEIJING", L"54"))
        shift = {22, -118, -30.5, 0, 0, 0, 0};
    else if (has(L"ESTONIA", L"92"))
        shift = {0.055, -0.541, -0.185, -0.0183, 0.0003, 0.007, -0.014};
    else if (has(L"KKJ"))
        shift = {-90.7, -106.1, -119.2, -4.09, -0.218, 1.05, 1.37};
    else if (has(L"NTF"))
        shift = {-168, -60, 320, 0, 0, 0, 0};
    else if (has(L"HAUPTDREIECKSNETZ"))
        shift = {582, 105, 414, -1.04, -0.35, 3.08, 8.3};
    else if (has(L"GGRS", L"87"))
        shift = {-199.723, 74.03, 246.018, 0, 0, 0, 0};
    else if (has(L"HONG", L"KONG", L"80"))
        shift = {-162.619, -276.959, -161.764, -0.067753, 2.243649, 1.158827, -1.094246};
    else if (has(L"HUNGARIAN", L"72"))
        shift = {56, -75.77, -15.31, 0.37, 0.2, 0.21, 1.01};
    else if (has(L"ISRAEL"))
        shift = {-48, 55, 52, 0, 0, 0, 0};
    else if (has(L"PALESTINE", L"23"))
        shift = {-230, -71, 273, 0, 0, 0, 0};
    else if (has(L"MONTE", L"MARIO"))
        shift = {-225, -65, 9, 0, 0, 0, 0};
    else if (has(L"TOKYO"))
        shift = {-148, 507, 685, 0, 0, 0, 0};
    else if (has(L"KOREAN", L"85"))
        shift = {125.905, -478.377, -658.757, -2.166, -2.284, 1.866, -1.844};
    else if (has(L"MERCHICH"))
        shift = {31, 146, 47, 0, 0, 0, 0};
    else if (has(L"AMERSFOORT", L"04"))
        shift = {565.2334, 50.0127, 465.6571, 0.40685733, -0.350732677, 1.870347384, 4.0812};
    else if (has(L"AMERSFOORT"))
        shift = {565.04, 49.91, 465.84, 0.409394, -0.35971, 1.868491, 4.07720000006329};
    else if (has(L"NEW", L"ZEALAND", L"49"))
        shift = {54.4, -20.1, 183.1, 0, 0, 0, 0};
    else if (has(L"NGO", L"48"))
        shift = {278.3, 93, 474.5, -7.889, -0.05, 6.61, 6.21};
    else if (has(L"DATUM", L"73"))
        shift = {-239.749, 88.181, 30.488, -0.26, -0.08, -1.21, 2.22999999999196};
    else if (has(L"LISBOA", L"HAYFORD"))
        shift = {-288.885, -91.744, 126.244, 1.69, -0.41, 0.21, -4.60000000002125};
    else if (FirstEnds(n, L"CAPE"))
        shift = {-136, -108, -292, 0, 0, 0, 0};
    else if (has(L"RT", L"90"))
        shift = {419.3836, 99.3335, 591.3451, -0.850389, -1.817277, 7.862238, -0.99496};
    else if (has(L"CH1903"))
        shift = {674.374, 15.056, 405.346, 0, 0, 0, 0};
    else if (has(L"CARTHAGE"))
        shift = {-266.112, 7.984, 443.699, 0, 0, 0, 0};
    else if (has(L"NAHRWAN", L"67"))
        shift = {-247, -148, 369, 0, 0, 0, 0};
    else if (has(L"EUROPEAN") && FirstEnds(n, L"50"))
        shift = {-87, -98, -121, 0, 0, 0, 0};
    else if (has(L"OSGB", L"36"))
        shift = {375, -111, 431, 0, 0, 0, 0};
    else if (has(L"PULKOVO", L"42"))
        shift = {28, -130, -95, 0, 0, 0, 0};
    else
        return false;
    return true;
}

// Frees an object through its own class: the interfaces have no virtual destructor.
void DestroyObject(CS_Info* object) {
    // The type code decides the class that is deleted, so an object must report the code of its
    // own class. A code without a case frees nothing, so a new kind of object needs its case here.
    switch (object->GetObjectType()) {
    case TULM_COMPOUND_CS:
        delete static_cast<CTULMCompoundCoordinateSystem*>(object);
        break;
    case TULM_FITTED_HORIZONTAL_CS:
        delete static_cast<CTULMFittedHorizontalCoordinateSystem*>(object);
        break;
    case TULM_FITTED_VERTICAL_CS:
        delete static_cast<CTULMFittedVerticalCoordinateSystem*>(object);
        break;
    case TULM_PROJECTED_CS:
        delete static_cast<CTULMProjectedCoordinateSystem*>(object);
        break;
    case TULM_GEOGRAPHIC_CS:
        delete static_cast<CTULMGeographicCoordinateSystem*>(object);
        break;
    case TULM_GEOCENTRIC_CS:
        delete static_cast<CTULMGeocentricCoordinateSystem*>(object);
        break;
    case TULM_VERTICAL_CS:
        delete static_cast<CTULMVerticalCoordinateSystem*>(object);
        break;
    case TULM_LOCAL_CS:
        delete static_cast<CTULMLocalCoordinateSystem*>(object);
        break;
    case TULM_PRIME_MERIDIAN:
        delete static_cast<CTULMPrimeMeridian*>(object);
        break;
    case TULM_ELLIPSOID:
        delete static_cast<CTULMEllipsoid*>(object);
        break;
    case TULM_PROJECTION:
        delete static_cast<CTULMProjection*>(object);
        break;
    case TULM_HORIZONTAL_DATUM:
        delete static_cast<CTULMHorizontalDatum*>(object);
        break;
    case TULM_VERTICAL_DATUM:
        delete static_cast<CTULMVerticalDatum*>(object);
        break;
    case TULM_LOCAL_DATUM:
        delete static_cast<CTULMLocalDatum*>(object);
        break;
    case TULM_LINEAR_UNIT:
        delete static_cast<CTULMLinearUnit*>(object);
        break;
    case TULM_ANGULAR_UNIT:
        delete static_cast<CTULMAngularUnit*>(object);
        break;
    default:
        break;
    }
}

// Tells whether a code can be used as an index into m_Lists.
bool ValidType(int objectType) {
    return objectType >= 0 && objectType < TULM_OBJECT_TYPE_COUNT;
}

} // namespace

CTULMInfoArray::CTULMInfoArray() = default;

// Drops the pointers and not the objects behind them; those are freed by the factory in DeleteItem
// and RemoveAll.
CTULMInfoArray::~CTULMInfoArray() = default;

// Takes the pointer as it is, with no test for null or duplicates; AddItem tests for null before
// it calls this. The result is the index of the new entry, 0 for the first.
int CTULMInfoArray::Add(CS_Info* object) {
    m_Items.push_back(object);
    return GetSize() - 1;
}

// An index out of range is ignored. The entries behind the removed one move down by one, and the
// object itself is not freed.
void CTULMInfoArray::RemoveAt(int i) {
    if (i >= 0 && i < GetSize())
        m_Items.erase(m_Items.begin() + i);
}

// Ignores case and returns the earliest entry with the name. An empty name is not found even when
// an object has one, so GetUniqueName lets empty names repeat.
CS_Info* CTULMInfoArray::Find(const wchar_t* name) const {
    if (name == nullptr || name[0] == 0)
        return nullptr;
    for (CS_Info* object : m_Items)
        if (tulm::EqualNoCase(object->GetName(), name))
            return object;
    return nullptr;
}

// Returns the name itself when it is free, otherwise its base with the first free number. With
// Datum and Datum~1 held, both Datum and Datum~1 give Datum~2. The answer lies in a buffer shared
// by the library and is overwritten by the next call, so copy it at once.
const wchar_t* CTULMInfoArray::GetUniqueName(const wchar_t* name) const {
    // Covers both the search and the shared buffer.
    tulm::Guard guard(tulm::LibraryMutex());
    // Cut first, as the object will store it: a longer name could otherwise pass as free.
    wchar_t wanted[255];
    TULMCopyText(wanted, name);
    if (Find(wanted) == nullptr) {
        std::wcscpy(s_UniqueName, wanted);
        return s_UniqueName;
    }
    // The base ends at the first tilde, so a name that already has a number gets a new one instead
    // of a second suffix such as Datum~1~1.
    const wchar_t* tilde = std::wcschr(wanted, L'~');
    const size_t baseLength = tilde != nullptr ? static_cast<size_t>(tilde - wanted) : std::wcslen(wanted);
    // Each number gives a different name and the list is finite, so a free one is found.
    for (int n = 1;; ++n) {
        wchar_t suffix[16];
        const int suffixLength = std::swprintf(suffix, 16, L"~%d", n);
        // Keep the suffix inside the 254 characters a name holds, or it would be cut off again.
        const size_t keep = baseLength + suffixLength > 254 ? 254 - suffixLength : baseLength;
        // This copy writes no terminator; the suffix copied behind it brings one. A base of 254
        // characters with ~1 keeps 252, so the result is again 254 long.
        std::wmemcpy(s_UniqueName, wanted, keep);
        std::wcscpy(s_UniqueName + keep, suffix);
        if (Find(s_UniqueName) == nullptr)
            return s_UniqueName;
    }
}

// The reader belongs to the factory and holds a pointer back to it, so it must not outlive it.
CTULMCoordinateSystemFactory::CTULMCoordinateSystemFactory() : m_Reader(new CTULMWktReader(this)) {}

CTULMCoordinateSystemFactory::~CTULMCoordinateSystemFactory() {
    // The lists hold bare pointers and would not free the objects themselves. Pointers handed out
    // earlier are invalid from here on.
    RemoveAll();
    delete m_Reader;
}

// The object is filled before Register sees it, because Register compares complete objects; filed
// earlier, it would be compared half empty. Register takes over the object and may delete it in
// favour of an equal one, so only the returned pointer may be used. The result is null when memory
// runs out.
template <class T, class Fill> const T* CTULMCoordinateSystemFactory::Build(const wchar_t* name, Fill fill) {
    auto* object = new (std::nothrow) T;
    if (object == nullptr)
        return nullptr;
    object->SetName(name);
    fill(*object);
    return Register(object);
}

// Keeps equal objects from being stored twice. It takes ownership of the object passed in and
// returns the one that stays in the list.
template <class T> const T* CTULMCoordinateSystemFactory::Register(T* object) {
    // Held over both the search and the filing; otherwise two threads could each miss the other's
    // equal object and file both.
    tulm::Guard guard(tulm::LibraryMutex());
    // The list holds one type code, since AddItem refuses others, and that is what makes the cast
    // to T below valid.
    const CTULMInfoArray& list = m_Lists[object->GetObjectType()];
    for (int i = 0; i < list.GetSize(); ++i) {
        T* existing = static_cast<T*>(list.GetAt(i));
        // What counts as equal is up to the class. For a compound system it is the name up to a
        // tilde suffix and the same two parts, so a system filed as Site~1 is found again when
        // Site is asked for with those parts.
        if (*existing == *object) {
            // A projected system found again takes the name asked for; every other kind keeps its own.
            if constexpr (std::is_same_v<T, CTULMProjectedCoordinateSystem>)
                existing->SetName(object->GetName());
            // The new object's name has been read by now; after this line its pointer is dead.
            delete object;
            return existing;
        }
    }
    // AddItem may put a number behind the name, so the object returned can be called other than
    // the caller asked.
    AddItem(object->GetObjectType(), object);
    return object;
}

const CS_CoordinateSystem* CTULMCoordinateSystemFactory::CreateFromXML(const wchar_t*) {
    return nullptr;
}

// A null text gives null. Otherwise the answer is what the reader holds after parsing.
const CS_CoordinateSystem* CTULMCoordinateSystemFactory::CreateFromWKT(const wchar_t* wkt) {
    if (wkt == nullptr)
        return nullptr;
    // The reader keeps its input and result between these calls, so the lock must span the three
    // of them; a second thread could otherwise replace the text before it is parsed or the result
    // before it is fetched.
    tulm::Guard guard(tulm::LibraryMutex());
    m_Reader->SetInput(wkt);
    m_Reader->Parse();
    return m_Reader->GetResult();
}

// The head and tail are kept as pointers and must live as long as the compound system. Equality
// compares these pointers, so an existing system is found again only when the very same parts are
// passed, as the factory returns them for equal input.
const CS_CompoundCoordinateSystem*
CTULMCoordinateSystemFactory::CreateCompoundCoordinateSystem(const wchar_t* name, const CS_CoordinateSystem* head,
                                                             const CS_CoordinateSystem* tail) {
    return Build<CTULMCompoundCoordinateSystem>(name, [&](CTULMCompoundCoordinateSystem& object) {
        object.SetHeadCS(head);
        object.SetTailCS(tail);
    });
}

// Gives the vertical fitted kind, like CreateFittedVerticalCoordinateSystem, but sets only the
// base and the axes; the numeric parameters stay as the constructor leaves them. The third
// argument has no influence on the result.
const CS_FittedCoordinateSystem*
CTULMCoordinateSystemFactory::CreateFittedCoordinateSystem(const wchar_t* name, const CS_CoordinateSystem* base,
                                                           const wchar_t*, const CBASEAxisSequence& axes) {
    return Build<CTULMFittedVerticalCoordinateSystem>(name, [&](CTULMFittedVerticalCoordinateSystem& object) {
        object.SetBaseCoordinateSystem(base);
        for (int i = 0; i < axes.GetSize(); ++i)
            object.SetAxis(i, &axes[i]);
    });
}

const CS_LocalCoordinateSystem*
CTULMCoordinateSystemFactory::CreateLocalCoordinateSystem(const wchar_t* name, const CS_LocalDatum* datum,
                                                          const CS_LinearUnit* unit, const CBASEAxisSequence& axes) {
    return Build<CTULMLocalCoordinateSystem>(name, [&](CTULMLocalCoordinateSystem& object) {
        object.SetLocalDatum(datum);
        object.SetLinearUnit(unit);
        // At most three axes are taken: five give dimension 3 and the last two are dropped, while
        // an empty sequence gives dimension 0 and sets no axis.
        const int dimension = axes.GetSize() < 3 ? axes.GetSize() : 3;
        object.SetDimension(dimension);
        for (int i = 0; i < dimension; ++i)
            object.SetAxis(i, &axes[i]);
    });
}

// Stores the shape as semi-major axis and inverse flattening, so the minor axis serves only to
// derive the latter. Lengths of 300 and 299 give 300 / (300 - 299) = 300.
const CS_Ellipsoid* CTULMCoordinateSystemFactory::CreateEllipsoid(const wchar_t* name, double semiMajorAxis,
                                                                  double semiMinorAxis, const CS_LinearUnit* unit) {
    return Build<CTULMEllipsoid>(name, [&](CTULMEllipsoid& object) {
        // Without a unit the lengths are taken as metres. Both axes must be scaled, or their
        // difference below would mix units.
        if (unit != nullptr) {
            semiMajorAxis *= unit->GetMetersPerUnit();
            semiMinorAxis *= unit->GetMetersPerUnit();
        }
        object.SetSemiMajorAxis(semiMajorAxis);
        // Equal axes (a sphere) give an infinite inverse flattening.
        object.SetInverseFlattening(semiMajorAxis / (semiMajorAxis - semiMinorAxis));
    });
}

const CS_Ellipsoid* CTULMCoordinateSystemFactory::CreateFlattenedSphere(const wchar_t* name, double semiMajorAxis,
                                                                        double inverseFlattening,
                                                                        const CS_LinearUnit* unit) {
    return Build<CTULMEllipsoid>(name, [&](CTULMEllipsoid& object) {
        // Only the axis is a length; the inverse flattening is a ratio and needs no scaling.
        if (unit != nullptr)
            semiMajorAxis *= unit->GetMetersPerUnit();
        object.SetSemiMajorAxis(semiMajorAxis);
        object.SetInverseFlattening(inverseFlattening);
    });
}

const CS_ProjectedCoordinateSystem* CTULMCoordinateSystemFactory::CreateProjectedCoordinateSystem(
    const wchar_t* name, const CS_GeographicCoordinateSystem* geographic, const CS_Projection* projection,
    const CS_LinearUnit* unit, const CS_AxisInfo& axis0, const CS_AxisInfo& axis1) {
    // Taken here and not left to Register, because the fill step already searches the shared
    // projection list.
    tulm::Guard guard(tulm::LibraryMutex());
    return Build<CTULMProjectedCoordinateSystem>(name, [&](CTULMProjectedCoordinateSystem& object) {
        object.SetGeographicCoordinateSystem(geographic);
        // Must come before the units: setting the first one rescales values of the projection,
        // which has to be in place by then.
        object.SetProjection(projection);
        // The first setting rescales false easting and northing in projection-file mode.
        object.SetUnits(0, unit);
        object.SetUnits(1, unit);
        const CTULMAxisInfo first(axis0), second(axis1);
        object.SetAxis(0, &first);
        object.SetAxis(1, &second);
        // A projection rescaled just now may equal one rescaled by an earlier read of the same file.
        if (IsPrjLoading() && projection != nullptr)
            if (const CS_Projection* equal = FindEqualProjection(projection))
                object.SetProjection(equal);
    });
}

const CS_Projection* CTULMCoordinateSystemFactory::CreateProjection(const wchar_t* name, const wchar_t* className,
                                                                    const CBASEParameterSequence& parameters) {
    // The parameters are completed inside the fill step, so Register compares the projection with
    // the added one included.
    return Build<CTULMProjection>(name, [&](CTULMProjection& object) {
        // Parameters beyond MaxParameters are dropped without notice.
        int count = parameters.GetSize() < CTULMProjection::MaxParameters ? parameters.GetSize()
                                                                          : CTULMProjection::MaxParameters;
        for (int i = 0; i < count; ++i)
            object.SetParameter(i, &parameters[i]);
        object.SetNumParameters(count);
        // This class is given a negative_easting of 0 when the caller names none. With n
        // parameters it goes to index n and the count becomes n + 1. The class name is compared
        // without regard to case.
        if (className != nullptr && tulm::EqualNoCase(className, L"Transverse_Mercator_34") &&
            object.GetParameter(L"negative_easting") == nullptr && count < CTULMProjection::MaxParameters) {
            // A full projection has no slot left for it and stays as given.
            CS_ProjectionParameter negativeEasting{L"negative_easting", 0.0};
            object.SetParameter(count, &negativeEasting);
            object.SetNumParameters(count + 1);
        }
        object.SetClassName(className);
    });
}

const CS_HorizontalDatum* CTULMCoordinateSystemFactory::CreateHorizontalDatum(const wchar_t* name, int datumType,
                                                                              const CS_Ellipsoid* ellipsoid,
                                                                              const CS_WGS84ConversionInfo& toWGS84,
                                                                              const CS_3DIMInfo& threeDim) {
    // Held from the test of the loading mode until the datum is filed.
    tulm::Guard guard(tulm::LibraryMutex());
    return Build<CTULMHorizontalDatum>(name, [&](CTULMHorizontalDatum& object) {
        object.SetDatumType(datumType);
        object.SetEllipsoid(ellipsoid);
        // Starts from the caller's values. A match in the table replaces just the seven numbers,
        // so the area of use stays as it came.
        CTULMWGS84ConversionInfo conversion(toWGS84);
        // Absolute values keep opposite signs from cancelling: 5 and -5 add up to 10, not to 0. A
        // sum under 1e-6 is taken to mean that no shift was given.
        const double sum = std::fabs(toWGS84.Dx) + std::fabs(toWGS84.Dy) + std::fabs(toWGS84.Dz) +
                           std::fabs(toWGS84.Ex) + std::fabs(toWGS84.Ey) + std::fabs(toWGS84.Ez) +
                           std::fabs(toWGS84.Ppm);
        // Has no values until the table finds a match, so it may be read only inside the branch
        // below.
        DatumShift shift;
        // The name is tested before ShiftFromDatumName, which builds a string from it and cannot
        // take null. In this mode D_Tokyo with seven zeros gets -148, 507, 685 and four zeros;
        // outside it the zeros stay, and a shift that was given is kept in both.
        if (IsPrjLoading() && name != nullptr && name[0] != 0 && sum < 1e-6 && ShiftFromDatumName(name, shift)) {
            conversion.SetDx(shift.dx);
            conversion.SetDy(shift.dy);
            conversion.SetDz(shift.dz);
            conversion.SetEx(shift.ex);
            conversion.SetEy(shift.ey);
            conversion.SetEz(shift.ez);
            conversion.SetPpm(shift.ppm);
        }
        object.SetWGS84Parameters(&conversion);
        object.Set3DIMParameters(&threeDim);
    });
}

const CS_PrimeMeridian*
CTULMCoordinateSystemFactory::CreatePrimeMeridian(const wchar_t* name, const CS_AngularUnit* unit, double longitude) {
    return Build<CTULMPrimeMeridian>(name, [&](CTULMPrimeMeridian& object) {
        // The longitude is stored in radians: 180 with a degree unit of about 0.0174533 becomes
        // about 3.14159. Without a unit the number is taken as radians already.
        object.SetLongitude(unit != nullptr ? longitude * unit->GetRadiansPerUnit() : longitude);
    });
}

// The unit, datum and prime meridian have to exist first, normally as results of the matching
// Create methods, so that equal input leads to the same parts.
const CS_GeographicCoordinateSystem* CTULMCoordinateSystemFactory::CreateGeographicCoordinateSystem(
    const wchar_t* name, const CS_AngularUnit* unit, const CS_HorizontalDatum* datum,
    const CS_PrimeMeridian* primeMeridian, const CS_AxisInfo& axis0, const CS_AxisInfo& axis1) {
    return Build<CTULMGeographicCoordinateSystem>(name, [&](CTULMGeographicCoordinateSystem& object) {
        object.SetAngularUnit(unit);
        object.SetHorizontalDatum(datum);
        object.SetPrimeMeridian(primeMeridian);
        object.SetAxis(0, &axis0);
        object.SetAxis(1, &axis1);
    });
}

const CS_LocalDatum* CTULMCoordinateSystemFactory::CreateLocalDatum(const wchar_t* name, int datumType) {
    return Build<CTULMLocalDatum>(name, [&](CTULMLocalDatum& object) { object.SetDatumType(datumType); });
}

const CS_VerticalDatum* CTULMCoordinateSystemFactory::CreateVerticalDatum(const wchar_t* name, int datumType) {
    return Build<CTULMVerticalDatum>(name, [&](CTULMVerticalDatum& object) { object.SetDatumType(datumType); });
}

const CS_VerticalCoordinateSystem*
CTULMCoordinateSystemFactory::CreateVerticalCoordinateSystem(const wchar_t* name, const CS_VerticalDatum* datum,
                                                             const CS_LinearUnit* unit, const CS_AxisInfo& axis) {
    // The single axis and the unit are the ones a compound system reads from its tail, as its own
    // axis 2 and unit 2.
    return Build<CTULMVerticalCoordinateSystem>(name, [&](CTULMVerticalCoordinateSystem& object) {
        object.SetVerticalDatum(datum);
        object.SetVerticalUnit(unit);
        const CTULMAxisInfo copy(axis);
        object.SetAxis(0, &copy);
    });
}

// The method has no unit argument, so the numbers are stored as given, unlike the lengths in
// CreateEllipsoid.
const CS_FittedCoordinateSystem* CTULMCoordinateSystemFactory::CreateFittedHorizontalCoordinateSystem(
    const wchar_t* name, const CS_CoordinateSystem* base, double E0, double N0, double K, double DE, double DN,
    double Beta) {
    return Build<CTULMFittedHorizontalCoordinateSystem>(name, [&](CTULMFittedHorizontalCoordinateSystem& object) {
        object.SetBaseCoordinateSystem(base);
        object.SetE0(E0);
        object.SetN0(N0);
        object.SetK(K);
        object.SetDE(DE);
        object.SetDN(DN);
        object.SetBeta(Beta);
    });
}

// The five numbers are stored unscaled here too. No axes are set, in contrast to
// CreateFittedCoordinateSystem, which makes the same class.
const CS_FittedCoordinateSystem* CTULMCoordinateSystemFactory::CreateFittedVerticalCoordinateSystem(
    const wchar_t* name, const CS_CoordinateSystem* base, double dH, double Gl, double Gg, double L0, double G0) {
    return Build<CTULMFittedVerticalCoordinateSystem>(name, [&](CTULMFittedVerticalCoordinateSystem& object) {
        object.SetBaseCoordinateSystem(base);
        object.SetdH(dH);
        object.SetGl(Gl);
        object.SetGg(Gg);
        object.SetL0(L0);
        object.SetG0(G0);
    });
}

// The factor turns a length in this unit into metres, 0.3048 for the international foot;
// CreateEllipsoid multiplies by it.
const CS_LinearUnit* CTULMCoordinateSystemFactory::CreateLinearUnit(const wchar_t* name, double metersPerUnit) {
    return Build<CTULMLinearUnit>(name, [&](CTULMLinearUnit& object) { object.SetMetersPerUnit(metersPerUnit); });
}

const CS_AngularUnit* CTULMCoordinateSystemFactory::CreateAngularUnit(const wchar_t* name, double radiansPerUnit) {
    // Keeps the loading mode and the filing of the unit under one lock.
    tulm::Guard guard(tulm::LibraryMutex());
    // Projection files write "Degree" where the program's own texts say "Degrees".
    const bool renamed = IsPrjLoading() && name != nullptr && std::wcscmp(name, L"Degree") == 0;
    // The name is replaced before Build, so Register compares the unit under the name the program
    // uses. The match is exact: degree in lower case stays as it is.
    return Build<CTULMAngularUnit>(renamed ? L"Degrees" : name,
                                   [&](CTULMAngularUnit& object) { object.SetRadiansPerUnit(radiansPerUnit); });
}

// On success the factory owns the object and will delete it. On -1 nothing has been stored or
// renamed, and the object stays with the caller.
int CTULMCoordinateSystemFactory::AddItem(int objectType, CS_Info* object) {
    // The lists are freed by each object's own class, so an object filed under another kind's
    // code is refused.
    if (object == nullptr || !ValidType(objectType) || object->GetObjectType() != objectType)
        return -1;
    // Must last until SetName is done, because GetUniqueName answers in the shared buffer.
    tulm::Guard guard(tulm::LibraryMutex());
    CTULMInfoArray& list = m_Lists[objectType];
    // Projections keep their names, so several may have the same one. For the other kinds the name
    // is settled before the object joins the list; afterwards the search would meet the object
    // itself and number it without need.
    if (objectType != TULM_PROJECTION)
        object->SetName(list.GetUniqueName(object->GetName()));
    // The index holds until an entry before it is removed.
    return list.Add(object);
}

// Proposes a name without reserving it; another object may take it in the meantime, so AddItem
// asks again when it files one.
const wchar_t* CTULMCoordinateSystemFactory::GetUniqueName(int objectType, const wchar_t* name) {
    tulm::Guard guard(tulm::LibraryMutex());
    // There is no list to search for such a code, so the name comes back merely cut to length, in
    // the same shared buffer.
    if (!ValidType(objectType)) {
        wchar_t copy[255];
        TULMCopyText(copy, name);
        std::wcscpy(s_UniqueName, copy);
        return s_UniqueName;
    }
    return m_Lists[objectType].GetUniqueName(name);
}

const CS_GeocentricCoordinateSystem* CTULMCoordinateSystemFactory::CreateGeocentricCoordinateSystem(
    const wchar_t* name, const CS_LinearUnit* unit, const CS_HorizontalDatum* datum,
    const CS_PrimeMeridian* primeMeridian, const CS_AxisInfo& axis0, const CS_AxisInfo& axis1,
    const CS_AxisInfo& axis2) {
    return Build<CTULMGeocentricCoordinateSystem>(name, [&](CTULMGeocentricCoordinateSystem& object) {
        object.SetLinearUnit(unit);
        object.SetHorizontalDatum(datum);
        object.SetPrimeMeridian(primeMeridian);
        object.SetAxis(0, &axis0);
        object.SetAxis(1, &axis1);
        object.SetAxis(2, &axis2);
    });
}

// The reference is to the live list, so objects created or deleted later show in it.
const CTULMInfoArray& CTULMCoordinateSystemFactory::GetProductLine(int objectType) const {
    // Gives an unknown code something to refer to: callers see a list of size 0 and need no test.
    static const CTULMInfoArray empty;
    return ValidType(objectType) ? m_Lists[objectType] : empty;
}

// Deletes an object only if its list holds that very address; others are left alone. The type is
// asked of the object first, so the pointer must still be valid. Systems that refer to the object
// are not updated, so delete them before their parts.
void CTULMCoordinateSystemFactory::DeleteItem(const CS_Info* object) {
    if (object == nullptr || !ValidType(object->GetObjectType()))
        return;
    CTULMInfoArray& list = m_Lists[object->GetObjectType()];
    for (int i = list.GetSize() - 1; i >= 0; --i)
        if (list.GetAt(i) == object) {
            // The entry leaves the list before the object is freed, so the list does not hold a
            // dead pointer.
            list.RemoveAt(i);
            DestroyObject(const_cast<CS_Info*>(object));
            return;
        }
}

// Goes through the lists by type code, so a part may be freed before a system that points to it.
// The destructors of these classes must therefore not reach into their parts.
void CTULMCoordinateSystemFactory::RemoveAll() {
    for (CTULMInfoArray& list : m_Lists) {
        for (int i = 0; i < list.GetSize(); ++i)
            DestroyObject(list.GetAt(i));
        // The list is emptied after its objects are freed, which leaves the factory ready for new
        // ones.
        list.RemoveAll();
    }
}

// Finds another held projection with equal contents, the earliest filed, or null.
// CreateProjectedCoordinateSystem uses it so that repeated reads of one file end up sharing a
// projection.
const CS_Projection* CTULMCoordinateSystemFactory::FindEqualProjection(const CS_Projection* projection) const {
    if (projection == nullptr)
        return nullptr;
    // The cast relies on the projection being a CTULMProjection, the class CreateProjection makes.
    const auto& wanted = *static_cast<const CTULMProjection*>(projection);
    const CTULMInfoArray& list = m_Lists[TULM_PROJECTION];
    for (int i = 0; i < list.GetSize(); ++i) {
        const auto* held = static_cast<const CTULMProjection*>(list.GetAt(i));
        // The projection asked about is normally in the list too and equals itself, so its own
        // address is skipped.
        if (held != projection && *held == wanted)
            return held;
    }
    return nullptr;
}
