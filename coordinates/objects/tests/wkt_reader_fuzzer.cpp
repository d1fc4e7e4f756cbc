// Fuzz target of the WKT reader: any bytes (one character each) go through CreateFromWKT; inputs
// that start with a lower-case letter are read in projection-file mode. A result must be a complete
// system owned by the factory, and its text must be writable and read back to the same text;
// everything is freed with the factory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coordinates/objects/tulm.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void IgnoreMessage(const wchar_t*) {}

void RequireHorizontalDatum(const CS_HorizontalDatum* datum) {
    Require(datum != nullptr && datum->GetEllipsoid() != nullptr && datum->GetWGS84Parameters() != nullptr);
}

void RequireComplete(const CS_CoordinateSystem* system) {
    Require(system != nullptr);
    switch (system->GetObjectType()) {
    case TULM_COMPOUND_CS: {
        auto* compound = static_cast<const CS_CompoundCoordinateSystem*>(system);
        RequireComplete(compound->GetHeadCS());
        RequireComplete(compound->GetTailCS());
        Require(compound->GetTailCS()->GetDimension() == 1);
        break;
    }
    case TULM_FITTED_HORIZONTAL_CS:
    case TULM_FITTED_VERTICAL_CS:
        RequireComplete(static_cast<const CS_FittedCoordinateSystem*>(system)->GetBaseCoordinateSystem());
        break;
    case TULM_PROJECTED_CS: {
        auto* projected = static_cast<const CS_ProjectedCoordinateSystem*>(system);
        RequireComplete(projected->GetGeographicCoordinateSystem());
        Require(projected->GetProjection() != nullptr && projected->GetLinearUnit() != nullptr);
        Require(projected->GetProjection()->GetNumParameters() <= 11);
        break;
    }
    case TULM_GEOGRAPHIC_CS: {
        auto* geographic = static_cast<const CS_GeographicCoordinateSystem*>(system);
        RequireHorizontalDatum(geographic->GetHorizontalDatum());
        Require(geographic->GetPrimeMeridian() != nullptr && geographic->GetAngularUnit() != nullptr);
        break;
    }
    case TULM_GEOCENTRIC_CS: {
        auto* geocentric = static_cast<const CS_GeocentricCoordinateSystem*>(system);
        RequireHorizontalDatum(geocentric->GetHorizontalDatum());
        Require(geocentric->GetPrimeMeridian() != nullptr && geocentric->GetLinearUnit() != nullptr);
        break;
    }
    case TULM_VERTICAL_CS: {
        auto* vertical = static_cast<const CS_VerticalCoordinateSystem*>(system);
        Require(vertical->GetVerticalDatum() != nullptr && vertical->GetVerticalUnit() != nullptr);
        break;
    }
    case TULM_LOCAL_CS: {
        auto* local = static_cast<const CS_LocalCoordinateSystem*>(system);
        Require(local->GetLocalDatum() != nullptr && local->GetUnits(0) != nullptr);
        Require(local->GetDimension() >= 1 && local->GetDimension() <= 3);
        break;
    }
    default:
        Require(false);
    }
    for (int i = 0; i < system->GetDimension(); ++i)
        Require(system->GetAxis(i) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (SetTULMMessageSink(IgnoreMessage), true);
    (void)quiet;
    const std::wstring text(data, data + size);
    const bool prj = size > 0 && data[0] >= 'a' && data[0] <= 'z';
    CTULMCoordinateSystemFactory factory;
    SetPrjLoading(prj);
    const CS_CoordinateSystem* system = factory.CreateFromWKT(text.c_str());
    SetPrjLoading(false);
    if (system != nullptr) {
        RequireComplete(system);
        const CTULMInfoArray& owned = factory.GetProductLine(system->GetObjectType());
        bool found = false;
        for (int i = 0; i < owned.GetSize() && !found; ++i)
            found = owned.GetAt(i) == system;
        Require(found);
        const std::wstring written = system->GetWKT();
        Require(written.size() < 2048);
        // What the library writes it reads back to the same text, so systems compared by their
        // text do not change across a save and a load.
        CTULMCoordinateSystemFactory again;
        const CS_CoordinateSystem* reread = again.CreateFromWKT(written.c_str());
        Require(reread != nullptr && written == reread->GetWKT());
    }
    return 0;
}
