/*
 * Converts positions between WGS 84 and the job's coordinates through a transformation started on
 * the job system. SetWkt parses a text, completes it with heights where needed and restarts that
 * transformation; FromWgs84 and ToWgs84 then run through it, swapping axes for a geographic job.
 * With the receiver-local flag on, positions also pass through a second transformation, built on
 * first use from the geographic and vertical parts of the job system, and a new job system marks
 * it for rebuilding. Changing the WGS 84 realisation needs the order stop, set, start. The rest
 * compares two systems by definition and rewrites a job text for ".prj" files.
 */
#include "app/receiver/position/job_coord_system.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "platform/time/device_clock.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// One day of the realisation epoch: 1/365 in every year.
constexpr double kYearPerDay = 0.0027397260273972603;

// SetWkt also takes the vertical part of this text to complete bare horizontal systems, so the
// text has to remain a compound system with a VERT_CS in metres.
const wchar_t* const kWgs84Wkt =
    L"COMPD_CS[\"WGS 84\",GEOGCS[\"\",DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,298.257223563] ,TOWGS84[0, 0, 0, "
    L"0, 0, 0, 0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\",0.0174532925199433],AXIS[\"Long\",East],AXIS[\"Lat\","
    L"North]],VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";

// Radians per unit of the first unit of a system is 1 (or nothing): the system counts in radians.
bool IsRadianUnit(const CS_Unit* unit) {
    if (unit == nullptr)
        return false;
    const double perUnit = unit->GetIUnitsPerUnit();
    // Doubles just below 1 lie about 1.1e-16 apart and those above it 2.2e-16, so the first test
    // accepts exactly 1.0 and nothing near it. A degree, 0.01745 radians per unit, fails both
    // tests.
    return std::fabs(perUnit - 1.0) < 1e-16 || perUnit < 1e-16;
}

// The text between the first and the second double quote: the name of the outermost element.
std::wstring OutermostName(const std::wstring& wkt) {
    const size_t first = wkt.find(L'"');
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t second = wkt.find(L'"', first + 1);
    if (second == std::wstring::npos)
        return std::wstring();
    // For COMPD_CS["WGS 84", the quotes are at 9 and 16, so the six characters from 10 on are
    // returned. A text with fewer than two quotes has given an empty name by now.
    return wkt.substr(first + 1, second - first - 1);
}

// The text is copied into the result while the lock is still held, because the next GetWKT call
// may overwrite the shared buffer. The object must not be null.
std::wstring WktOf(const CS_Info* object) {
    CTULMLibraryLock lock; // GetWKT returns a buffer shared by the whole class
    const wchar_t* text = object->GetWKT(nullptr);
    return text != nullptr ? std::wstring(text) : std::wstring();
}

// Parses with the projection-file switch as asked, then switches it off.
const CS_CoordinateSystem* Parse(CTULMCoordinateSystemFactory& factory, const std::wstring& wkt, bool prjLoading) {
    // The result carries no reference for the caller: code that keeps it, or needs it to last,
    // calls AddRef itself.
    CTULMLibraryLock lock; // keeps the switch to this one parse
    SetPrjLoading(prjLoading);
    // A job file's first line comes with its line end, which is no part of the WKT.
    const size_t end = wkt.find_last_not_of(L"\r\n");
    // Only trailing line ends go; those inside the text stay. A text that is empty or consists of
    // line ends alone is parsed as an empty string.
    const std::wstring text = end == std::wstring::npos ? std::wstring() : wkt.substr(0, end + 1);
    const CS_CoordinateSystem* system = factory.CreateFromWKT(text.c_str());
    SetPrjLoading(false);
    return system;
}

bool EqualIgnoringCase(const wchar_t* a, const wchar_t* b) {
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    // The loop stops at the end of the shorter text, so this holds only when both ended together:
    // a prefix does not equal the longer text. Null equals nothing, not even another null.
    return *a == *b;
}

} // namespace

// UseRealisation takes a position in this list, so reordering the entries would change the frame
// that an index selects. The order is not chronological.
const wchar_t* const JobCoordSystem::WgsRealisationFrames[kRealisationFrameCount] = {
    L"ITRF00", L"ITRF05", L"NAD83_CORS96", L"RGF93",  L"ITRF88", L"ITRF89", L"ITRF90",
    L"ITRF91", L"ITRF92", L"ITRF93",       L"ITRF94", L"ITRF96", L"ITRF97"};

std::wstring GetWgs84Wkt() {
    return kWgs84Wkt;
}

JobCoordSystem::JobCoordSystem()
    : transformation_(std::make_unique<CKRAVCoordinateSystem>()),
      factory_(std::make_unique<CTULMCoordinateSystemFactory>()) {
    const CS_CoordinateSystem* wgs84 = Parse(*factory_, kWgs84Wkt, false);
    // A start that fails leaves no job system: conversions then fail rather than pass through.
    if (wgs84 != nullptr && transformation_->StartTransfo(wgs84) != 0) {
        // This is the holder's own reference; ReleaseJobSystem gives it back.
        wgs84->AddRef();
        jobSystem_ = wgs84;
    }
    SetWGS84AsDefault();
}

JobCoordSystem::~JobCoordSystem() {
    // The job system came from the factory, so its reference is returned while the factory still
    // exists.
    ReleaseJobSystem();
    // The runtimes go before the factory whose objects they were started on.
    receiverLocalTransformation_.StopTransfo();
    transformation_.reset();
    factory_.reset();
}

void JobCoordSystem::ReleaseJobSystem() {
    if (jobSystem_ != nullptr)
        jobSystem_->Release();
    // Clearing the pointer makes a second call harmless and makes HasSystem and the conversions
    // report that there is no job system.
    jobSystem_ = nullptr;
}

bool JobCoordSystem::SetWkt(const std::wstring& wkt, bool prjLoading) {
    // Parsing and completion work on local pointers only. A failure before ReleaseJobSystem
    // therefore leaves the former job system in place with its transformation running.
    const CS_CoordinateSystem* system = Parse(*factory_, wkt, prjLoading);
    if (system == nullptr)
        return false;
    const int objectType = system->GetObjectType();
    // Other kinds, compound ones included, are started as they were parsed.
    if (objectType == TULM_PROJECTED_CS || objectType == TULM_GEOGRAPHIC_CS) {
        // Complete a bare horizontal system with ellipsoidal heights, in the grid unit for a
        // projected one.
        const auto* wgs84 = static_cast<const CS_CompoundCoordinateSystem*>(Parse(*factory_, kWgs84Wkt, false));
        // The static cast to a compound system relies on the default text being a COMPD_CS.
        if (wgs84 == nullptr)
            return false;
        const CS_CoordinateSystem* vertical = wgs84->GetTailCS();
        // A geographic system keeps the vertical part in metres. For a projected one the part is
        // rebuilt with the same name, datum and axis but the grid's linear unit, so a job in feet
        // of 0.3048 m has its heights in those feet too.
        if (objectType == TULM_PROJECTED_CS && vertical != nullptr) {
            const auto* projected = static_cast<const CS_ProjectedCoordinateSystem*>(system);
            const auto* ellipsoid = static_cast<const CS_VerticalCoordinateSystem*>(vertical);
            const CS_AxisInfo* axis = ellipsoid->GetAxis(0);
            if (projected->GetLinearUnit() != nullptr && axis != nullptr)
                vertical = factory_->CreateVerticalCoordinateSystem(ellipsoid->GetName(), ellipsoid->GetVerticalDatum(),
                                                                    projected->GetLinearUnit(), *axis);
        }
        // The compound system takes over the name of the bare one, so the job keeps its name after
        // completion.
        const std::wstring name = OutermostName(wkt);
        system = factory_->CreateCompoundCoordinateSystem(name.c_str(), system, vertical);
        if (system == nullptr)
            return false;
    }
    ReleaseJobSystem();
    transformation_->StopTransfo();
    if (transformation_->StartTransfo(system) == 0)
        return false; // no job system now: conversions fail until the next success
    // The reference is taken only once the start has succeeded, so the holder never owns a system
    // that its transformation does not serve.
    system->AddRef();
    jobSystem_ = system;
    receiverLocalBuilt_ = 0; // the "Local RTCM" system follows the job's on its next use
    return true;
}

std::wstring JobCoordSystem::GetWkt() const {
    return jobSystem_ != nullptr ? WktOf(jobSystem_) : std::wstring();
}

bool JobCoordSystem::IsGeographic() const {
    const CS_CoordinateSystem* horizontal = transformation_->GetHorizontalSystem();
    return horizontal == nullptr || horizontal->GetSystemType() == TULM_ST_GEOGRAPHIC;
}

bool JobCoordSystem::IsGeographicInRadians() const {
    const CS_CoordinateSystem* horizontal = transformation_->GetHorizontalSystem();
    // Without a horizontal system this is false while IsGeographic is true, so the conversions
    // then swap axes but apply no angle factor.
    return horizontal != nullptr && horizontal->GetSystemType() == TULM_ST_GEOGRAPHIC &&
           IsRadianUnit(horizontal->GetUnits(0));
}

bool JobCoordSystem::FromWgs84(double latitude, double longitude, double height, double& x, double& y, double& z) {
    if (jobSystem_ == nullptr)
        return false;
    // On its WGS 84 side the engine takes radians, with latitude as x and longitude as y.
    CKRAVGeoPos input(latitude * kDegToRad, longitude * kDegToRad, height);
    // In this mode the arguments are degrees in the local system. The call overwrites input with
    // the WGS 84 position in radians, so the step below is the same in both modes.
    if (receiverLocal_ && !ReceiverLocalToWgs84(latitude, longitude, height, input))
        return false;
    CKRAVGeoPosTrans result;
    if (transformation_->TransFromLGWGS84(input, result) == 0)
        return false;
    if (IsGeographic()) {
        // The engine answers in the angular unit of the job system, latitude first. A result of
        // (48, 11) in degrees becomes x = 11 and y = 48; for a system in radians both are first
        // multiplied by 57.29578. The height takes no factor.
        const double factor = IsGeographicInRadians() ? kRadToDeg : 1.0;
        x = result.y * factor;
        y = result.x * factor;
    } else {
        x = result.x;
        y = result.y;
    }
    z = result.z;
    return true;
}

bool JobCoordSystem::ToWgs84(double x, double y, double z, double& latitude, double& longitude, double& height) {
    if (jobSystem_ == nullptr)
        return false;
    CKRAVGeoPos input(x, y, z);
    if (IsGeographic()) {
        const double factor = IsGeographicInRadians() ? kDegToRad : 1.0;
        // This undoes the swap and the factor of FromWgs84: x = 11, y = 48 goes in as (48, 11), or
        // as (0.8378, 0.1920) when the system counts in radians.
        input = CKRAVGeoPos(y * factor, x * factor, z);
    }
    CKRAVGeoPos result;
    if (transformation_->TransIntoLGWGS84(input, result) == 0)
        return false;
    // The result is passed on in radians, as the engine gave it; the helper does its own
    // conversion to degrees.
    if (receiverLocal_)
        return Wgs84ToReceiverLocal(result, latitude, longitude, height);
    latitude = result.x * kRadToDeg;
    longitude = result.y * kRadToDeg;
    height = result.z;
    return true;
}

// Built on demand by both receiver-local conversions. The flag is set only after a successful
// start, so a build that fails is tried again on the next use and the conversion that asked for it
// returns false.
void JobCoordSystem::BuildReceiverLocalSystem() {
    if (receiverLocalBuilt_)
        return;
    // A transformation started on an earlier job system may still be running here, since a change
    // of job system only clears the flag.
    receiverLocalTransformation_.StopTransfo();
    const CS_CoordinateSystem* horizontal = transformation_->GetHorizontalSystem();
    if (horizontal == nullptr || jobSystem_ == nullptr)
        return;
    const CS_CoordinateSystem* geographic = nullptr;
    // The local system needs latitude and longitude on the job's datum, so the geographic part is
    // dug out: the system itself, the one under a projection, or the one under the projected base
    // of a fitted system. A fitted system on another kind of base yields none.
    switch (horizontal->GetSystemType()) {
    case TULM_ST_GEOGRAPHIC:
        geographic = horizontal;
        break;
    case TULM_ST_PROJECTED:
        geographic = static_cast<const CS_ProjectedCoordinateSystem*>(horizontal)->GetGeographicCoordinateSystem();
        break;
    case TULM_ST_FITTED_HORIZONTAL: {
        const CS_CoordinateSystem* base =
            static_cast<const CS_FittedCoordinateSystem*>(horizontal)->GetBaseCoordinateSystem();
        if (base != nullptr && base->GetSystemType() == TULM_ST_PROJECTED)
            geographic = static_cast<const CS_ProjectedCoordinateSystem*>(base)->GetGeographicCoordinateSystem();
        break;
    }
    default:
        break;
    }
    // Only a compound system has the vertical part needed next; SetWkt makes bare projected and
    // geographic systems compound for this reason too.
    if (geographic == nullptr || jobSystem_->GetObjectType() != TULM_COMPOUND_CS)
        return;
    const CS_CoordinateSystem* vertical = static_cast<const CS_CompoundCoordinateSystem*>(jobSystem_)->GetTailCS();
    if (vertical == nullptr)
        return;
    const CS_CoordinateSystem* local = factory_->CreateCompoundCoordinateSystem(L"Local RTCM", geographic, vertical);
    if (local == nullptr || receiverLocalTransformation_.StartTransfo(local) == 0)
        return;
    receiverLocalBuilt_ = 1;
    if (local->GetUnits(0) != nullptr)
        receiverLocalInRadians_ = IsRadianUnit(local->GetUnits(0)) ? 1 : 0;
}

bool JobCoordSystem::ReceiverLocalToWgs84(double latitude, double longitude, double height, CKRAVGeoPos& wgs) {
    BuildReceiverLocalSystem();
    if (!receiverLocalBuilt_)
        return false;
    const double factor = receiverLocalInRadians_ ? kDegToRad : 1.0;
    CKRAVGeoPos input(latitude * factor, longitude * factor, height);
    CKRAVGeoPos result;
    if (receiverLocalTransformation_.TransIntoLGWGS84(input, result) == 0)
        return false;
    // The caller's position is replaced only after success, and it is in radians, ready for the
    // job transformation.
    wgs = result;
    return true;
}

bool JobCoordSystem::Wgs84ToReceiverLocal(const CKRAVGeoPos& wgs, double& latitude, double& longitude, double& height) {
    BuildReceiverLocalSystem();
    if (!receiverLocalBuilt_)
        return false;
    CKRAVGeoPos input = wgs;
    CKRAVGeoPosTrans result;
    if (receiverLocalTransformation_.TransFromLGWGS84(input, result) == 0)
        return false;
    const double factor = receiverLocalInRadians_ ? kRadToDeg : 1.0;
    // No axis swap here: the local system gives latitude as x, which is also the order of the
    // outputs.
    latitude = result.x * factor;
    longitude = result.y * factor;
    height = result.z;
    return true;
}

double JobCoordSystem::MetresToLinearUnit(double metres) const {
    const CS_CoordinateSystem* horizontal = transformation_->GetHorizontalSystem();
    if (horizontal == nullptr)
        return metres;
    const CS_Unit* unit = nullptr;
    switch (horizontal->GetSystemType()) {
    // The horizontal unit of a geographic job is an angle, so lengths follow the unit of the
    // heights instead.
    case TULM_ST_GEOGRAPHIC: {
        const CS_CoordinateSystem* vertical = transformation_->GetVerticalSystem();
        unit = vertical != nullptr ? vertical->GetUnits(0) : nullptr;
        break;
    }
    case TULM_ST_PROJECTED:
        unit = horizontal->GetUnits(0);
        break;
    case TULM_ST_FITTED_HORIZONTAL: {
        // A fitted system is measured in the unit of the system it is fitted to.
        const CS_CoordinateSystem* base =
            static_cast<const CS_FittedCoordinateSystem*>(horizontal)->GetBaseCoordinateSystem();
        unit = base != nullptr ? base->GetUnits(0) : nullptr;
        break;
    }
    default:
        break;
    }
    // The cast yields null for a missing unit as well as for an angular one, and both leave the
    // length in metres.
    const auto* linear = dynamic_cast<const CS_LinearUnit*>(unit);
    if (linear == nullptr || linear->GetMetersPerUnit() == 0.0)
        return metres;
    // With a foot of 0.3048 m, 10 m become 32.808. The zero test above keeps this from dividing by
    // zero.
    return metres / linear->GetMetersPerUnit();
}

bool JobCoordSystem::UseDefaultWgs84() {
    transformation_->StopTransfo();
    SetWGS84AsDefault();
    // Without a job system the realisation is still changed, but nothing is started and the result
    // is false.
    return jobSystem_ != nullptr && transformation_->StartTransfo(jobSystem_) != 0;
}

bool JobCoordSystem::UseRealisation(int index) {
    // Checked before the stop, so a bad index leaves the running transformation untouched.
    if (index < 0 || index >= kRealisationFrameCount)
        return false;
    transformation_->StopTransfo();
    const devclock::SystemTime now = devclock::GetLocalTime();
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (now.year % 4 == 0 && now.year % 100 != 0) || now.year % 400 == 0;
    // The table holds the days before each month of a common year, and the month index wraps so
    // that it stays within the twelve entries. For 1 March 2024 the sum is 59 + 1 + 1 = 61, the
    // last 1 for the leap day, and the epoch is 2024 + 61/365 = 2024.1671. 1 January counts as day
    // 1.
    const int dayOfYear = kBefore[(now.month + 11) % 12] + now.day + (leap && now.month > 2 ? 1 : 0);
    const double epoch = now.year + dayOfYear * kYearPerDay;
    const int result = SetWGS84As(WgsRealisationFrames[index], epoch);
    // Restarted even when the frame was refused, since otherwise the conversions would stay
    // stopped.
    if (jobSystem_ != nullptr)
        transformation_->StartTransfo(jobSystem_);
    return result != 0;
}

bool JobCoordSystem::IsSameSystem(const std::wstring& wkt) {
    const CS_CoordinateSystem* other = Parse(*factory_, wkt, true);
    if (other == nullptr || jobSystem_ == nullptr)
        return false;
    // The reference keeps the parsed system alive during the comparison; the Release below pairs
    // with it.
    other->AddRef();
    bool same;
    // SetWkt completes a bare system with heights, so the bare text it came from would never match
    // the whole job system. Such a text is compared with the horizontal part alone.
    if (jobSystem_->GetSystemType() == TULM_ST_COMPOUND && other->GetSystemType() != TULM_ST_COMPOUND) {
        const CS_CoordinateSystem* horizontal = transformation_->GetHorizontalSystem();
        same = horizontal != nullptr && IsSameCoordinateSystem(horizontal, other);
    } else {
        same = IsSameCoordinateSystem(jobSystem_, other);
    }
    other->Release();
    return same;
}

namespace {

// Two systems of different names (an EPSG name and an ESRI one) define the same system when their
// ellipsoid, datum shift, prime meridian, units, projection class and parameters agree.
bool Close(double a, double b) {
    // The tolerance is relative above 1 and absolute below: an axis of 6378137 m may differ by
    // 0.0006 m, a scale factor of 0.9996 by 1e-10.
    return std::fabs(a - b) <= 1e-10 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

bool SameShift(const CS_WGS84ConversionInfo* a, const CS_WGS84ConversionInfo* b) {
    // A datum without shift parameters counts as one with seven zeros, so a system that omits
    // TOWGS84 can equal one that spells out zeros.
    const CS_WGS84ConversionInfo none{};
    a = a != nullptr ? a : &none;
    b = b != nullptr ? b : &none;
    return Close(a->Dx, b->Dx) && Close(a->Dy, b->Dy) && Close(a->Dz, b->Dz) && Close(a->Ex, b->Ex) &&
           Close(a->Ey, b->Ey) && Close(a->Ez, b->Ez) && Close(a->Ppm, b->Ppm);
}

bool SameGridFiles(const CS_3DIMInfo* a, const CS_3DIMInfo* b) {
    // Missing parameters count as empty file names. Unlike the projection names, file names are
    // compared with case.
    const CS_3DIMInfo none{};
    a = a != nullptr ? a : &none;
    b = b != nullptr ? b : &none;
    return std::wcscmp(a->LBFFileName, b->LBFFileName) == 0 && std::wcscmp(a->COPFileName, b->COPFileName) == 0;
}

bool SameDatum(const CS_HorizontalDatum* a, const CS_HorizontalDatum* b) {
    // The null tests come first because the later terms read through both pointers. Names play no
    // part; two datums with equal figures but different grid files still differ.
    if (a == nullptr || b == nullptr || a->GetDatumType() != b->GetDatumType() ||
        !SameGridFiles(a->Get3DIMParameters(), b->Get3DIMParameters()))
        return false;
    const CS_Ellipsoid* ea = a->GetEllipsoid();
    const CS_Ellipsoid* eb = b->GetEllipsoid();
    return ea != nullptr && eb != nullptr && Close(ea->GetSemiMajorAxis(), eb->GetSemiMajorAxis()) &&
           Close(ea->GetInverseFlattening(), eb->GetInverseFlattening()) &&
           SameShift(a->GetWGS84Parameters(), b->GetWGS84Parameters());
}

bool SameGeographic(const CS_GeographicCoordinateSystem* a, const CS_GeographicCoordinateSystem* b) {
    // Also catches the null that SameDefinition passes on when the second system is not
    // geographic.
    if (a == nullptr || b == nullptr || a->GetAngularUnit() == nullptr || b->GetAngularUnit() == nullptr ||
        a->GetPrimeMeridian() == nullptr || b->GetPrimeMeridian() == nullptr)
        return false;
    return Close(a->GetAngularUnit()->GetRadiansPerUnit(), b->GetAngularUnit()->GetRadiansPerUnit()) &&
           Close(a->GetPrimeMeridian()->GetLongitude(), b->GetPrimeMeridian()->GetLongitude()) &&
           SameDatum(a->GetHorizontalDatum(), b->GetHorizontalDatum());
}

bool SameText(const wchar_t* a, const wchar_t* b) {
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    return *a == *b;
}

bool SameProjection(const CS_Projection* a, const CS_Projection* b) {
    // Only the parameters of the first projection are walked below, so the equal count is what
    // rejects a second one with extra parameters.
    if (a == nullptr || b == nullptr || !SameText(a->GetClassNameW(), b->GetClassNameW()) ||
        a->GetNumParameters() != b->GetNumParameters())
        return false;
    for (int i = 0; i < a->GetNumParameters(); ++i) {
        const CS_ProjectionParameter* mine = a->GetParameter(i);
        if (mine == nullptr || mine->Name[0] == 0)
            continue;
        // Looked up by name, so the order in which two texts list their parameters does not
        // matter.
        const CS_ProjectionParameter* theirs = b->GetParameter(mine->Name);
        if (theirs == nullptr || !Close(mine->Value, theirs->Value))
            return false;
    }
    return true;
}

bool SameDefinition(const CS_CoordinateSystem* a, const CS_CoordinateSystem* b) {
    if (const auto* pa = dynamic_cast<const CS_ProjectedCoordinateSystem*>(a)) {
        const auto* pb = dynamic_cast<const CS_ProjectedCoordinateSystem*>(b);
        return pb != nullptr && pa->GetLinearUnit() != nullptr && pb->GetLinearUnit() != nullptr &&
               Close(pa->GetLinearUnit()->GetMetersPerUnit(), pb->GetLinearUnit()->GetMetersPerUnit()) &&
               SameProjection(pa->GetProjection(), pb->GetProjection()) &&
               SameGeographic(pa->GetGeographicCoordinateSystem(), pb->GetGeographicCoordinateSystem());
    }
    if (const auto* ga = dynamic_cast<const CS_GeographicCoordinateSystem*>(a))
        return SameGeographic(ga, dynamic_cast<const CS_GeographicCoordinateSystem*>(b));
    // Compound and geocentric systems end here, so for them the operator and the text comparison
    // in IsSameCoordinateSystem decide.
    return false;
}

} // namespace

// Tries three tests in turn: the library's own equality on the concrete classes, then the numeric
// definition, then the texts. Objects of different types are never equal, so a compound system has
// to be taken apart by the caller before it can match a bare one.
bool IsSameCoordinateSystem(const CS_CoordinateSystem* a, const CS_CoordinateSystem* b) {
    if (a == nullptr || b == nullptr || a->GetObjectType() != b->GetObjectType())
        return false;
    auto equal = [](auto* x, auto* y) { return x != nullptr && y != nullptr && (*x == *y); };
    bool same = false;
    switch (a->GetObjectType()) {
    case TULM_COMPOUND_CS:
        same = equal(dynamic_cast<const CTULMCompoundCoordinateSystem*>(a),
                     dynamic_cast<const CTULMCompoundCoordinateSystem*>(b));
        break;
    case TULM_PROJECTED_CS:
        same = equal(dynamic_cast<const CTULMProjectedCoordinateSystem*>(a),
                     dynamic_cast<const CTULMProjectedCoordinateSystem*>(b));
        break;
    case TULM_GEOGRAPHIC_CS:
        same = equal(dynamic_cast<const CTULMGeographicCoordinateSystem*>(a),
                     dynamic_cast<const CTULMGeographicCoordinateSystem*>(b));
        break;
    case TULM_GEOCENTRIC_CS:
        same = equal(dynamic_cast<const CTULMGeocentricCoordinateSystem*>(a),
                     dynamic_cast<const CTULMGeocentricCoordinateSystem*>(b));
        break;
    // A type without a case, such as a fitted system, is unequal at once, without a look at its
    // text.
    default:
        return false;
    }
    if (same || SameDefinition(a, b))
        return true;
    // Up to the "~1" that a factory appends to the second object of one name.
    auto strip = [](std::wstring text) {
        // Each one found is cut out wherever it stands in the text, so a nested name such as "WGS
        // 84~1" becomes "WGS 84" as well. Both texts are treated alike.
        for (size_t at = text.find(L"~1"); at != std::wstring::npos; at = text.find(L"~1", at))
            text.erase(at, 2);
        return text;
    };
    return strip(WktOf(a)) == strip(WktOf(b));
}

namespace {

void NormalizeLinearUnitName(CTULMLinearUnit& unit) {
    const double m = unit.GetMetersPerUnit();
    // The two feet differ by about 6.1e-7 m, far more than the tolerance, so they cannot be
    // confused. Only the name changes; a unit of another length keeps its own.
    if (std::fabs(m - 0.304800609601219) < 1e-12)
        unit.SetName(L"Foot_US");
    else if (std::fabs(m - 0.3048) < 1e-12)
        unit.SetName(L"Foot");
    else if (std::fabs(m - 1.0) < 1e-12)
        unit.SetName(L"Meter");
}

} // namespace

bool NormalizePrjWkt(std::wstring& wkt) {
    // The objects below belong to this temporary holder's factory alone; they are changed in
    // place to give the file's form and go with the holder.
    JobCoordSystem holder;
    // Going through a holder accepts only a text on which a transformation can start, and
    // completes a bare system on the way.
    if (!holder.SetWkt(wkt, false))
        return false;
    // Held to the end, as the final text lies in the shared buffer until it is copied into wkt.
    // GetWkt takes the same lock again inside, which needs a lock that its own thread may
    // re-enter.
    CTULMLibraryLock lock;
    const std::wstring whole = holder.GetWkt();
    // Reparse what the holder holds so that the parts can be reached and adjusted.
    CTULMCoordinateSystemFactory factory;
    // The objects altered below come from this second factory, so the holder's started system is
    // not changed under its transformation.
    const CS_CoordinateSystem* system = factory.CreateFromWKT(whole.c_str());
    if (system == nullptr)
        return false;

    const CS_CoordinateSystem* head = nullptr;
    const CS_CoordinateSystem* projected = nullptr;
    const CS_CoordinateSystem* geographic = nullptr;
    // Finds the part to write. A compound system is reduced to its head, and a fitted one to its
    // projected base, so neither heights nor the fitting reach the file.
    switch (system->GetObjectType()) {
    case TULM_COMPOUND_CS: {
        head = static_cast<const CS_CompoundCoordinateSystem*>(system)->GetHeadCS();
        const CS_CoordinateSystem* horizontal = head;
        if (horizontal != nullptr && horizontal->GetSystemType() == TULM_ST_FITTED_HORIZONTAL)
            horizontal = static_cast<const CS_FittedCoordinateSystem*>(horizontal)->GetBaseCoordinateSystem();
        if (horizontal != nullptr && horizontal->GetSystemType() == TULM_ST_PROJECTED)
            projected = horizontal;
        break;
    }
    case TULM_FITTED_HORIZONTAL_CS: {
        const CS_CoordinateSystem* base =
            static_cast<const CS_FittedCoordinateSystem*>(system)->GetBaseCoordinateSystem();
        if (base != nullptr && base->GetSystemType() == TULM_ST_PROJECTED)
            projected = base;
        break;
    }
    case TULM_PROJECTED_CS:
        projected = system;
        break;
    case TULM_GEOGRAPHIC_CS:
        geographic = system;
        break;
    default:
        break;
    }

    if (projected != nullptr) {
        auto* pcs =
            const_cast<CTULMProjectedCoordinateSystem*>(dynamic_cast<const CTULMProjectedCoordinateSystem*>(projected));
        auto* projection =
            pcs != nullptr ? const_cast<CTULMProjection*>(dynamic_cast<const CTULMProjection*>(pcs->GetProjection()))
                           : nullptr;
        if (pcs != nullptr && projection != nullptr) {
            // The ".prj" form has the Lambert projection with two standard parallels under the
            // shorter name.
            if (EqualIgnoringCase(projection->GetClassNameW(), L"Lambert_Conformal_Conic_2SP"))
                projection->SetClassName(L"Lambert_Conformal_Conic");
            const auto* unit = dynamic_cast<const CTULMLinearUnit*>(pcs->GetLinearUnit());
            double metresPerUnit = 1.0;
            if (unit != nullptr) {
                auto* named = const_cast<CTULMLinearUnit*>(unit);
                NormalizeLinearUnitName(*named);
                // Stays 1.0 when the unit is missing or of another class, which leaves the false
                // origin values as they are.
                metresPerUnit = unit->GetMetersPerUnit();
            }
            for (int i = 0; i < projection->GetNumParameters(); ++i) {
                const CS_ProjectionParameter* parameter = projection->GetParameter(i);
                if (parameter == nullptr || metresPerUnit == 0.0)
                    continue;
                if (EqualIgnoringCase(parameter->Name, L"false_easting") ||
                    EqualIgnoringCase(parameter->Name, L"false_northing")) {
                    CS_ProjectionParameter scaled = *parameter;
                    // The value is taken as metres and expressed in the grid unit: 500000 with the
                    // US survey foot of 0.304800609601219 m becomes about 1640416.67. A copy is
                    // changed and stored at the same index because the parameter is read-only
                    // here.
                    scaled.Value = parameter->Value / metresPerUnit;
                    projection->SetParameter(i, &scaled);
                }
            }
            // Passes the geographic part on, so that the angular unit beneath a projection is put
            // into degrees as well.
            geographic = pcs->GetGeographicCoordinateSystem();
        }
    }
    if (geographic != nullptr) {
        const auto* gcs = static_cast<const CS_GeographicCoordinateSystem*>(geographic);
        auto* unit = const_cast<CTULMAngularUnit*>(dynamic_cast<const CTULMAngularUnit*>(gcs->GetAngularUnit()));
        if (unit != nullptr && std::fabs(unit->GetRadiansPerUnit() - 1.0) < 1e-16) {
            // Job coordinates are always in degrees, so layer files are too.
            unit->SetName(L"Degree");
            // The name alone would leave the text declaring a degree of one radian, so name and
            // size change together.
            unit->SetRadiansPerUnit(0.017453292519943295);
        }
    }
    // The innermost part found wins; the whole system is written only when no part was found.
    const CS_CoordinateSystem* written = projected != nullptr    ? projected
                                         : geographic != nullptr ? geographic
                                         : head != nullptr       ? head
                                                                 : system;
    // A part inside a compound system may have no name of its own, like the GEOGCS[""] of the
    // default text. It then takes the name of the whole, here "WGS 84".
    if (written != system && (written->GetName() == nullptr || written->GetName()[0] == 0))
        const_cast<CS_CoordinateSystem*>(written)->SetName(system->GetName());
    const wchar_t* text = written->GetWKT(nullptr);
    if (text != nullptr)
        wkt = text;
    return true;
}
