/*
 * Converts batches of points between two coordinate systems by way of WGS 84 geocentric
 * coordinates, with a null system standing for WGS 84 geocentric itself. Initialise checks the
 * pair and starts one runtime per system that needs one; Transform then sends each point through
 * the reading runtime into geocentric metres and through the writing runtime out of them.
 * Inverting swaps the two system pointers and leaves both runtimes as started, so the direction
 * decides which one reads. The system objects are held by pointer only and must outlive this
 * object.
 */
#include "coordinates/transform/engine/coordinate_transformation.h"

#include "coordinates/objects/cs_interfaces.h"

#include <algorithm>

namespace {

// How a system lays out its point: longitude first for a geographic horizontal part, X, Y, Z for
// geocentric coordinates (also a null system), easting and northing otherwise.
enum class Layout { Geographic, Geocentric, Grid };

Layout LayoutOf(const CS_CoordinateSystem* system) {
    if (system == nullptr)
        return Layout::Geocentric;
    int type = system->GetSystemType();
    // A compound system takes the layout of its head, so geographic plus heights still starts with
    // longitude; the tail only adds the third value.
    if (type == TULM_ST_COMPOUND)
        type = CS_CoordinateSystem::GetSafeSystemType(
            static_cast<const CS_CompoundCoordinateSystem*>(system)->GetHeadCS());
    if (type == TULM_ST_GEOGRAPHIC)
        return Layout::Geographic;
    if (type == TULM_ST_GEOCENTRIC)
        return Layout::Geocentric;
    return Layout::Grid;
}

bool IsHorizontalHead(int type) {
    return type == TULM_ST_GEOGRAPHIC || type == TULM_ST_PROJECTED || type == TULM_ST_FITTED_HORIZONTAL;
}

// The Got test comes first, so a result that was not recorded counts as not missed. The value is
// cut to an integer: 1.0 reports a miss, 0.0 does not.
bool Missed(const CKRAVGeoPosTrans& record, int index) {
    return record.Got(index) && static_cast<int>(record.Get(index)) != 0;
}

} // namespace

CKRAVCoordinateTransformation::CKRAVCoordinateTransformation()
    : m_datumGridMissed(0), m_projectionCorrectionMissed(0), m_geoidGridMissed(0), m_source(nullptr), m_target(nullptr),
      m_valid(0), m_identity(0), m_inverted(0) {}

CKRAVCoordinateTransformation::CKRAVCoordinateTransformation(const CKRAVCoordinateTransformation& other)
    : CKRAVCoordinateTransformation() {
    CopyFrom(other);
}

CKRAVCoordinateTransformation& CKRAVCoordinateTransformation::operator=(const CKRAVCoordinateTransformation& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CKRAVCoordinateTransformation::~CKRAVCoordinateTransformation() {
    m_sourceRuntime.StopTransfo();
    m_targetRuntime.StopTransfo();
}

// The runtimes refuse copying because each owns its projection, so a valid copy starts its own
// pair from the same system objects. Initialise expects the pair in forward order and resets
// direction and flags, which is why both are put back only afterwards.
void CKRAVCoordinateTransformation::CopyFrom(const CKRAVCoordinateTransformation& other) {
    // The first places of the two systems, whatever the other object's direction.
    const CS_CoordinateSystem* source = other.m_inverted ? other.m_target : other.m_source;
    const CS_CoordinateSystem* target = other.m_inverted ? other.m_source : other.m_target;
    if (other.m_valid) {
        Initialise(source, target);
    } else {
        // Not valid: keep it so without starting anything (the systems may be unsupported).
        m_sourceRuntime.StopTransfo();
        m_targetRuntime.StopTransfo();
        m_source = source;
        m_target = target;
        m_valid = 0;
        m_identity = 0;
        m_inverted = 0;
    }
    Invert(other.m_inverted);
    m_datumGridMissed = other.m_datumGridMissed;
    m_projectionCorrectionMissed = other.m_projectionCorrectionMissed;
    m_geoidGridMissed = other.m_geoidGridMissed;
}

unsigned char CKRAVCoordinateTransformation::IsSupported(const CS_CoordinateSystem* system) const {
    if (system == nullptr)
        return 1;
    const int type = system->GetSystemType();
    if (IsHorizontalHead(type) || type == TULM_ST_GEOCENTRIC)
        return 1;
    if (type != TULM_ST_COMPOUND)
        return 0;
    const auto* compound = static_cast<const CS_CompoundCoordinateSystem*>(system);
    const int head = CS_CoordinateSystem::GetSafeSystemType(compound->GetHeadCS());
    const int tail = CS_CoordinateSystem::GetSafeSystemType(compound->GetTailCS());
    // Only a horizontal head with a vertical tail passes: projected plus vertical gives 1, while
    // geocentric plus vertical or a compound inside a compound gives 0.
    return IsHorizontalHead(head) && (tail == TULM_ST_VERTICAL || tail == TULM_ST_FITTED_VERTICAL) ? 1 : 0;
}

unsigned char CKRAVCoordinateTransformation::Initialise(const CS_CoordinateSystem* source,
                                                        const CS_CoordinateSystem* target) {
    m_sourceRuntime.StopTransfo();
    m_targetRuntime.StopTransfo();
    m_valid = 0;
    m_identity = 0;
    m_inverted = 0;
    m_datumGridMissed = 0;
    m_projectionCorrectionMissed = 0;
    m_geoidGridMissed = 0;
    m_source = source;
    m_target = target;

    if (!IsSupported(source) || !IsSupported(target))
        return 0;
    // Identity compares object addresses, not definitions: two separate objects describing the
    // same system take the full conversion. Two null systems also end here, and no runtime is
    // started for an identity.
    if (source == target) {
        m_identity = 1;
    } else if (source != nullptr && source->GetSystemType() == TULM_ST_COMPOUND &&
               static_cast<const CS_CompoundCoordinateSystem*>(source)->GetHeadCS() == target) {
        // The horizontal head of the source: its values are the first ones of the source's points.
        m_identity = 1;
    } else {
        // A null system needs no runtime. StartTransfo also returns 0 when only the geoid file did
        // not open, so that alone leaves the whole transformation invalid.
        if (source != nullptr && !m_sourceRuntime.StartTransfo(source))
            return 0;
        if (target != nullptr && !m_targetRuntime.StartTransfo(target))
            return 0;
    }
    m_valid = 1;
    return m_valid;
}

long CKRAVCoordinateTransformation::Dimension(const CS_CoordinateSystem* system) {
    return system != nullptr ? system->GetDimension() : 3;
}

double CKRAVCoordinateTransformation::IUnitsPerUnit(const CS_CoordinateSystem* system, long axis) {
    if (system == nullptr)
        return 1.0;
    const CS_Unit* unit = system->GetUnits(static_cast<int>(axis));
    const double factor = unit != nullptr ? unit->GetIUnitsPerUnit() : 1.0;
    // A unit without a factor would turn every value into zero or infinity: leave values as they are.
    return factor != 0.0 ? factor : 1.0;
}

// Flags are only raised here and cleared at the start of Transform, so one missed point marks the
// whole batch. Both legs of the conversion report through it.
void CKRAVCoordinateTransformation::NoteMissed(const CKRAVGeoPosTrans& record) {
    if (Missed(record, KRAV_DATUM_GRID_MISSED))
        m_datumGridMissed = 1;
    if (Missed(record, KRAV_PROJECTION_CORRECTION_MISSED))
        m_projectionCorrectionMissed = 1;
    if (Missed(record, KRAV_COARSE_GEOID_USED))
        m_geoidGridMissed = 1;
}

// Returns 1 when all points are converted, also for a count of zero. A failing point ends the
// batch with 0; the points before it are already written to the output, the later ones are
// untouched.
unsigned char CKRAVCoordinateTransformation::Transform(const double* in, double* out, long count) {
    if (!m_valid)
        return 0;
    m_datumGridMissed = 0;
    m_projectionCorrectionMissed = 0;
    m_geoidGridMissed = 0;

    const long sourceDim = GetSourceDim();
    const long targetDim = GetTargetDim();
    if (m_identity) {
        // Going from a compound system to its head drops the height, 3 values to 2. Inverted, 2
        // values are copied and the third is filled with 0.
        const long copied = std::min(sourceDim, targetDim);
        for (long point = 0; point < count; ++point) {
            const double* from = in + point * sourceDim;
            double* to = out + point * targetDim;
            std::copy(from, from + copied, to);
            std::fill(to + copied, to + targetDim, 0.0);
        }
        return 1;
    }

    // The runtimes stay with the systems given to Initialise while m_source and m_target swap, so
    // the inverted direction must cross them over here.
    CKRAVCoordinateSystem& reader = m_inverted ? m_targetRuntime : m_sourceRuntime;
    CKRAVCoordinateSystem& writer = m_inverted ? m_sourceRuntime : m_targetRuntime;
    const Layout sourceLayout = LayoutOf(m_source);
    const Layout targetLayout = LayoutOf(m_target);
    const double s0 = GetSourceIUnitsPerUnit(0), s1 = GetSourceIUnitsPerUnit(1), s2 = GetSourceIUnitsPerUnit(2);
    const double t0 = GetTargetIUnitsPerUnit(0), t1 = GetTargetIUnitsPerUnit(1), t2 = GetTargetIUnitsPerUnit(2);

    for (long point = 0; point < count; ++point) {
        const double* from = in + point * sourceDim;
        double* to = out + point * targetDim;

        CKRAVGeoPos position;
        const double height = sourceDim == 3 ? from[2] * s2 : 0.0;
        if (sourceLayout == Layout::Geographic)
            position = CKRAVGeoPos(from[1] * s1, from[0] * s0, height); // latitude first inside
        else
            position = CKRAVGeoPos(from[0] * s0, from[1] * s1, height);

        CKRAVGeoPosTrans xyz;
        if (m_source != nullptr) {
            if (!reader.TransIntoWGS84IUnit(position, xyz))
                return 0;
            NoteMissed(xyz);
        } else {
            xyz = position;
        }

        CKRAVGeoPosTrans result;
        if (m_target != nullptr) {
            if (!writer.TransFromWGS84IUnit(xyz, result))
                return 0;
            NoteMissed(result);
        } else {
            // The source is not null here, since two null systems are an identity; its geocentric
            // position is the result as it stands.
            result = static_cast<const CKRAVGeoPos&>(xyz);
        }

        // Undoes the inner latitude-first order and divides by the factors that the input side
        // multiplies by.
        if (targetLayout == Layout::Geographic) {
            to[0] = result.y / t0;
            to[1] = result.x / t1;
        } else {
            to[0] = result.x / t0;
            to[1] = result.y / t1;
        }
        if (targetDim == 3)
            to[2] = result.z / t2;
    }
    return 1;
}

// Here the input holds points of the target system and the output receives points of the source
// system. The object is left in the forward direction whether or not the conversion succeeds, even
// if it was inverted before the call.
unsigned char CKRAVCoordinateTransformation::TransformInverse(const double* in, double* out, long count) {
    if (!m_inverted)
        Invert(1);
    const unsigned char done = Transform(in, out, count);
    Invert(0);
    return done;
}

void CKRAVCoordinateTransformation::Invert(unsigned char inverted) {
    const unsigned char state = inverted ? 1 : 0;
    // Without this test, asking twice for the same direction would swap the systems back while the
    // flag stayed set.
    if (state == m_inverted)
        return;
    m_inverted = state;
    std::swap(m_source, m_target);
}
