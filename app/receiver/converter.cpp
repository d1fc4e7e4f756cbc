/*
 * Converts single positions between two coordinate systems, with WGS 84 as the hub.
 * CreateConverter parses both systems through one factory and hands that factory to the converter
 * class that fits the pair, or returns null when there is nothing to convert. Convert puts
 * geographic input into the runtime's order, latitude before longitude, runs the transformation
 * and returns longitude first in degrees; projected coordinates pass through unswapped. The
 * runtimes are started on systems the factory made, so the destructors discard them before
 * deleting the factory.
 */
#include "app/receiver/converter.h"

#include "app/receiver/position/job_coord_system.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/coordinate_system.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// The input position of a system's side: geographic sides take (latitude, longitude) in the
// system's own angular unit, which the runtime's non-IUnit conversions expect.
CKRAVGeoPos SourcePosition(const CKRAVCoordinateSystem& runtime, double x, double y, double z) {
    if (!IsGeographicRuntime(runtime))
        return CKRAVGeoPos(x, y, z);
    const double factor = IsRadianRuntime(runtime) ? kDegToRad : 1.0;
    // With a radian system, x = 8.5 and y = 47.4 become (0.8273, 0.1484, z). Without a horizontal
    // system the factor is 1, so the two are only swapped.
    return CKRAVGeoPos(y * factor, x * factor, z);
}

// The output of a system's side, longitude first and in degrees for a geographic one.
void TargetOutput(const CKRAVCoordinateSystem& runtime, const CKRAVGeoPos& result, double& x, double& y, double& z) {
    x = result.x;
    y = result.y;
    z = result.z;
    if (IsGeographicRuntime(runtime)) {
        const double factor = IsRadianRuntime(runtime) ? kRadToDeg : 1.0;
        // Reads from result, since x and y were already overwritten above; swapping them in place
        // would lose one value.
        x = result.y * factor;
        y = result.x * factor;
    }
}

void Fail(double& x, double& y, double& z) {
    // NaN compares unequal even to itself, so a caller has to test for it with std::isnan.
    x = y = z = std::numeric_limits<double>::quiet_NaN();
}

// The caller owns the runtime and gives it back through Discard.
CKRAVCoordinateSystem* StartedOn(const CS_CoordinateSystem* system) {
    auto* runtime = new CKRAVCoordinateSystem;
    // A failed start is kept: the runtime then converts nothing and Convert reports NaN.
    runtime->StartTransfo(system);
    return runtime;
}

// Runs for runtimes whose start failed as well, because StartedOn keeps those.
void Discard(CKRAVCoordinateSystem* runtime) {
    runtime->StopTransfo();
    delete runtime;
}

} // namespace

// A missing horizontal system counts as geographic here but not as radian in IsRadianRuntime, so
// its coordinates are swapped and never scaled.
bool IsGeographicRuntime(const CKRAVCoordinateSystem& runtime) {
    const CS_CoordinateSystem* horizontal = runtime.GetHorizontalSystem();
    return horizontal == nullptr || horizontal->GetSystemType() == TULM_ST_GEOGRAPHIC;
}

bool IsRadianRuntime(const CKRAVCoordinateSystem& runtime) {
    const CS_CoordinateSystem* horizontal = runtime.GetHorizontalSystem();
    if (horizontal == nullptr || horizontal->GetSystemType() != TULM_ST_GEOGRAPHIC)
        return false;
    // The unit at index 0 decides for both angles.
    const CS_Unit* unit = horizontal->GetUnits(0);
    if (unit == nullptr)
        return false;
    const double perUnit = unit->GetIUnitsPerUnit();
    // Doubles next to 1 lie more than 1e-16 away, so the first test passes for exactly 1 only. The
    // second also takes a factor of zero or below as radians; a degree, at about 0.01745, fails
    // both.
    return std::fabs(perUnit - 1.0) < 1e-16 || perUnit < 1e-16;
}

FromWgs::FromWgs(CTULMCoordinateSystemFactory* factory, const CS_CoordinateSystem* target)
    : m_factory(factory), m_target(target), m_runtime(StartedOn(target)) {}

FromWgs::~FromWgs() {
    Discard(m_runtime);
    delete m_factory;
}

void FromWgs::Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) {
    // The WGS 84 side is in radians with latitude first, whatever the target's unit is.
    CKRAVGeoPos wgs(y * kDegToRad, x * kDegToRad, z);
    CKRAVGeoPosTrans result;
    if (!m_runtime->TransFromLGWGS84(wgs, result))
        return Fail(xOut, yOut, zOut);
    TargetOutput(*m_runtime, result, xOut, yOut, zOut);
}

ToWgs::ToWgs(CTULMCoordinateSystemFactory* factory, const CS_CoordinateSystem* source)
    : m_factory(factory), m_source(source), m_runtime(StartedOn(source)) {}

ToWgs::~ToWgs() {
    Discard(m_runtime);
    delete m_factory;
}

void ToWgs::Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) {
    CKRAVGeoPos position = SourcePosition(*m_runtime, x, y, z);
    CKRAVGeoPos wgs;
    if (!m_runtime->TransIntoLGWGS84(position, wgs))
        return Fail(xOut, yOut, zOut);
    xOut = wgs.y * kRadToDeg;
    yOut = wgs.x * kRadToDeg;
    zOut = wgs.z;
}

ThroughWgs::ThroughWgs(CTULMCoordinateSystemFactory* factory, const CS_CoordinateSystem* source,
                       const CS_CoordinateSystem* target)
    : m_factory(factory), m_source(source), m_target(target), m_sourceRuntime(StartedOn(source)),
      m_targetRuntime(StartedOn(target)) {}

ThroughWgs::~ThroughWgs() {
    Discard(m_sourceRuntime);
    Discard(m_targetRuntime);
    delete m_factory;
}

void ThroughWgs::Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) {
    CKRAVGeoPos position = SourcePosition(*m_sourceRuntime, x, y, z);
    CKRAVGeoPosTrans wgs;
    CKRAVGeoPosTrans result;
    if (!m_sourceRuntime->TransIntoLGWGS84(position, wgs))
        return Fail(xOut, yOut, zOut);
    // Both runtimes share the same WGS 84 form, so the position goes across without a swap or a
    // change of unit.
    CKRAVGeoPos between(wgs.x, wgs.y, wgs.z);
    if (!m_targetRuntime->TransFromLGWGS84(between, result))
        return Fail(xOut, yOut, zOut);
    TargetOutput(*m_targetRuntime, result, xOut, yOut, zOut);
}

Converter* CreateConverter(const std::wstring& sourceWkt, const std::wstring& targetWkt) {
    auto* factory = new CTULMCoordinateSystemFactory;
    const CS_CoordinateSystem* wgs84 = nullptr;
    const CS_CoordinateSystem* source = nullptr;
    const CS_CoordinateSystem* target = nullptr;
    {
        // The projection-file switch is library-wide: hold the library's lock while it is off for
        // these parses, so that a parse on another thread keeps its own mode.
        CTULMLibraryLock lock;
        // The previous mode is put back after the parses, not simply switched on, as it may have
        // been off already.
        const bool wasLoading = IsPrjLoading();
        SetPrjLoading(false);
        // WGS 84 first, so that a WGS 84 source or target is the same object or its "~1" twin.
        wgs84 = factory->CreateFromWKT(GetWgs84Wkt().c_str());
        source = factory->CreateFromWKT(sourceWkt.c_str());
        target = factory->CreateFromWKT(targetWkt.c_str());
        SetPrjLoading(wasLoading);
    }
    // Equality is tested before the WGS 84 cases, so two WGS 84 texts give null and not a FromWgs.
    if (source == nullptr || target == nullptr || IsSameCoordinateSystem(source, target)) {
        // No converter has taken the factory yet, so it is deleted here; on the returns below the
        // converter's destructor does it.
        delete factory;
        return nullptr;
    }
    if (IsSameCoordinateSystem(wgs84, source))
        return new FromWgs(factory, target);
    if (IsSameCoordinateSystem(wgs84, target))
        return new ToWgs(factory, source);
    return new ThroughWgs(factory, source, target);
}
