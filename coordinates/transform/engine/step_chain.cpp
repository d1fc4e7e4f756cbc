/*
 * Builds and runs the chain that carries a geocentric position from a source frame and epoch into
 * the current WGS 84 realisation and back. Create picks the steps but does not prepare them;
 * Initialize must succeed before a position is sent through. Going in, the steps run first to
 * last, each feeding the next; going back, they run last to first, each reversed. Frame steps hold
 * similarity records worked out once for a fixed epoch, while epoch steps rotate with a plate or
 * ask the HTDP model.
 */
#include "coordinates/transform/engine/step_chain.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/reference_frame.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
// Epochs closer than this count as one (about a minute).
constexpr double kSameEpoch = 1.9e-6;

bool SameEpoch(double a, double b) {
    return std::fabs(a - b) < kSameEpoch;
}

// The published no-net-rotation plate model NNR-NUVEL1A (DeMets et al. 1994), rad per Myr.
const CPlate kPlates[] = {
    {"PCFC", -0.00151, 0.00484, -0.00997},    {"AFRC", 0.000891, -0.003099, 0.003922},
    {"ANTA", -0.000821, -0.001701, 0.003706}, {"ARAB", 0.006685, -0.000521, 0.00676},
    {"AUST", 0.007839, 0.005124, 0.006282},   {"CARB", -0.000178, -0.003385, 0.001581},
    {"COCO", -0.010425, -0.021605, 0.010925}, {"EURA", -0.000981, -0.002395, 0.003153},
    {"INDI", 0.00667, 0.00004, 0.00679},      {"NAZC", -0.001532, -0.008577, 0.009609},
    {"NOAM", 0.000258, -0.003599, -0.000153}, {"SOAM", -0.001038, -0.001515, -0.00087},
    {"JUFU", 0.0052, 0.00861, -0.00582},      {"PHIL", 0.01009, -0.00716, -0.00967},
    {"RIVR", -0.00939, -0.03096, -0.01205},   {"SCOT", -0.00041, -0.00266, -0.00127},
};
} // namespace

// The input is read into locals before any output is written, because the steps pass the same
// object as in and out; otherwise the new x would leak into the y and z rows.
void CKRAVMatrixParameters::Forward(const CKRAVGeoPos& in, CKRAVGeoPos& out) const {
    const double x = in.x, y = in.y, z = in.z;
    out.x = k * (m00 * x + m01 * y + m02 * z) + tx;
    out.y = k * (m10 * x + m11 * y + m12 * z) + ty;
    out.z = k * (m20 * x + m21 * y + m22 * z) + tz;
}

// Undoes Forward in reverse order: shift, scale, then rotation. The transpose is the inverse only
// while the m fields hold a pure rotation, as SetRotation leaves them.
void CKRAVMatrixParameters::Backward(const CKRAVGeoPos& in, CKRAVGeoPos& out) const {
    double x = in.x - tx, y = in.y - ty, z = in.z - tz;
    // A scale of exactly 1 (no ppm) divides by one, which changes no bit.
    if (k != 1.0) {
        x /= k;
        y /= k;
        z /= k;
    }
    out.x = m00 * x + m10 * y + m20 * z;
    out.y = m01 * x + m11 * y + m21 * z;
    out.z = m02 * x + m12 * y + m22 * z;
}

// Zero angles give exactly the identity. A positive g turns x towards y: with a = b = 0 the first
// row is (cos g, -sin g, 0).
void CKRAVMatrixParameters::SetRotation(double a, double b, double g) {
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cg = std::cos(g), sg = std::sin(g);
    m00 = cg * cb;
    m01 = cg * sb * sa - sg * ca;
    m02 = cg * sb * ca + sg * sa;
    m10 = sg * cb;
    m11 = sg * sb * sa + cg * ca;
    m12 = sg * sb * ca - cg * sa;
    m20 = -sb;
    m21 = cb * sa;
    m22 = cb * ca;
}

void CKRAVMatrixParametersList::ClearAll() {
    for (CKRAVMatrixParameters* record : m_records)
        delete record;
    // Emptying the vector keeps the destructor's own ClearAll from deleting the same records
    // again.
    m_records.clear();
}

int CKRAVNuvel::Initialize() {
    m_plate = GetPlate(m_plateName);
    return m_plate != nullptr ? 1 : 0;
}

const CPlate* CKRAVNuvel::GetPlate(const std::string& name) {
    if (name.empty())
        return nullptr;
    for (const CPlate& plate : kPlates)
        if (name == plate.code)
            return &plate;
    return nullptr;
}

// Adds the cross product of angular velocity and position, times the elapsed time: a first-order
// move, not a full rotation. For EURA at (6378137, 0, 0) over ten years, s is 1e-5, so y grows by
// 0.003153 * 6378137 * 1e-5, about 0.20 m, and z by about 0.15 m. The inputs come by value, so the
// outputs may overwrite the caller's own variables.
int CKRAVNuvel::DoChangeEpoch(double x, double y, double z, double t1, double& ox, double& oy, double& oz,
                              double t2) const {
    if (m_plate == nullptr) {
        ox = x;
        oy = y;
        oz = z;
        return 0;
    }
    const double s = (t2 - t1) * 1e-6;
    ox = x + (m_plate->wy * z - m_plate->wz * y) * s;
    oy = y + (m_plate->wz * x - m_plate->wx * z) * s;
    oz = z + (m_plate->wx * y - m_plate->wy * x) * s;
    return 1;
}

KRAV_IMPLEMENT_DYNAMIC(CKRAVGeocentricProjStep, CKRAVObject)
KRAV_IMPLEMENT_DYNAMIC(CKRAVGeocentricProjStepTrf, CKRAVGeocentricProjStep)
KRAV_IMPLEMENT_DYNAMIC(CKRAVGeocentricProjStepNuvel, CKRAVGeocentricProjStep)
KRAV_IMPLEMENT_DYNAMIC(CKRAVGeocentricProjStepHtdp, CKRAVGeocentricProjStep)

int CKRAVGeocentricProjStepTrf::Initialize() {
    CKRAVTerrestrialReferenceFrameList* list = CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
    CKRAVTerrestrialReferenceFrame* common = list->GetReferenceTrfPath(m_source, m_target);
    if (common == nullptr)
        return 0;
    // Old records go first because InitializeMatrix only appends. The source's walk must precede
    // the target's: the list climbs from the source to the common frame, then descends to the
    // target.
    m_records.ClearAll();
    InitializeMatrix(m_source, common, false);
    InitializeMatrix(m_target, common, true);
    return 1;
}

// With source A directly below the common frame R, and target B below C below R, the two calls
// leave the records in the order A, C, B. A frame that is itself the common one adds nothing.
void CKRAVGeocentricProjStepTrf::InitializeMatrix(CKRAVTerrestrialReferenceFrame* frame,
                                                  CKRAVTerrestrialReferenceFrame* common, bool invert) {
    const double c = krav::ArcSecondToRadian();
    std::vector<CKRAVMatrixParameters*> walk;
    for (CKRAVTerrestrialReferenceFrame* f = frame; f != nullptr && f != common; f = f->GetReference()) {
        // Layout as read here: p[0] is the reference epoch, p[1..3] shifts, p[4..6] rotations in
        // thousandths of an arc second, p[7] the scale change as a plain ratio, and p[8..14] the
        // yearly rates of those seven in the same order.
        const double* p = f->GetParameters();
        const double dt = m_epoch - p[0];
        double t[3], r[3];
        for (int i = 0; i < 3; ++i) {
            // Brought to the step's epoch, then negated: a shift of 1.0 with a rate of 0.01 and a
            // dt of 5 gives -1.05.
            t[i] = -(p[1 + i] + p[8 + i] * dt);
            r[i] = -0.001 * (p[4 + i] + p[11 + i] * dt);
            // The record undoes the frame's own transformation; with position-vector rotations the
            // inverse turns the other way than with coordinate-frame ones.
            if (f->IsPositionVector())
                r[i] = -r[i];
        }
        double d = p[7] + p[14] * dt;
        // Descending to the target needs the frame's transformation as given, so the undoing signs
        // are flipped back.
        if (invert) {
            for (int i = 0; i < 3; ++i) {
                t[i] = -t[i];
                r[i] = -r[i];
            }
            d = -d;
        }
        auto* record = new CKRAVMatrixParameters;
        record->tx = t[0];
        record->ty = t[1];
        record->tz = t[2];
        // Dividing by 1 + d undoes the scale. On the inverted walk d is already negated, so an
        // original d of 1e-8 gives 1 / (1 - 1e-8), about 1.00000001.
        record->k = 1.0 / (1.0 + d);
        record->SetRotation(-c * r[0], -c * r[1], -c * r[2]);
        walk.push_back(record);
    }
    // Inverted records lead from the common frame down to the frame: nearest the common frame first.
    if (invert)
        for (auto it = walk.rbegin(); it != walk.rend(); ++it)
            m_records.Add(*it);
    else
        for (CKRAVMatrixParameters* record : walk)
            m_records.Add(record);
}

void CKRAVGeocentricProjStepTrf::TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    CKRAVGeoPos p = in;
    for (int i = 0; i < m_records.GetCount(); ++i)
        m_records.Get(i)->Forward(p, p);
    out = p;
}

void CKRAVGeocentricProjStepTrf::TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    CKRAVGeoPos p = in;
    for (int i = m_records.GetCount() - 1; i >= 0; --i)
        m_records.Get(i)->Backward(p, p);
    out = p;
}

// The result code is dropped, so without a plate found by Initialize the position passes through
// unmoved.
void CKRAVGeocentricProjStepNuvel::TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    m_nuvel.DoChangeEpoch(in.x, in.y, in.z, m_sourceEpoch, out.x, out.y, out.z, m_targetEpoch);
}

void CKRAVGeocentricProjStepNuvel::TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    // Swapping the epochs negates the elapsed time, which cancels TransInto to first order.
    m_nuvel.DoChangeEpoch(in.x, in.y, in.z, m_targetEpoch, out.x, out.y, out.z, m_sourceEpoch);
}

CKRAVGeocentricProjStepHtdp::CKRAVGeocentricProjStepHtdp(double sourceEpoch, double targetEpoch)
    : m_sameEpoch(SameEpoch(sourceEpoch, targetEpoch) ? 1 : 0), m_htdp(sourceEpoch, targetEpoch) {}

int CKRAVGeocentricProjStepHtdp::Initialize() {
    // Equal epochs leave the model unprepared, which is why both conversions test m_sameEpoch
    // before calling it.
    return m_sameEpoch ? 1 : m_htdp.Initialize();
}

void CKRAVGeocentricProjStepHtdp::TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    double x, y, z;
    // The model writes to locals, so when it fails the step hands on the unchanged input rather
    // than a partial result.
    if (!m_sameEpoch && m_htdp.TransInto(in.x, in.y, in.z, x, y, z))
        out = CKRAVGeoPos(x, y, z);
    else
        out = in;
}

void CKRAVGeocentricProjStepHtdp::TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    double x, y, z;
    if (!m_sameEpoch && m_htdp.TransFrom(in.x, in.y, in.z, x, y, z))
        out = CKRAVGeoPos(x, y, z);
    else
        out = in;
}

CKRAVGeocentricProjStep* CKRAVGeocentricProjStepList::GetStep(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_steps[static_cast<size_t>(index)];
}

void CKRAVGeocentricProjStepList::ClearAll() {
    for (CKRAVGeocentricProjStep* step : m_steps)
        delete step;
    m_steps.clear();
}

// An empty chain counts as ready and acts as the identity. Null steps are caught here; the
// conversions call each step untested.
int CKRAVGeocentricProjStepList::Initialize() {
    for (CKRAVGeocentricProjStep* step : m_steps)
        if (step == nullptr || !step->Initialize())
            return 0;
    return 1;
}

void CKRAVGeocentricProjStepList::TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    CKRAVGeoPos p = in;
    for (CKRAVGeocentricProjStep* step : m_steps)
        step->TransInto(p, p);
    out = p;
}

void CKRAVGeocentricProjStepList::TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) {
    CKRAVGeoPos p = in;
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        (*it)->TransFrom(p, p);
    out = p;
}

CKRAVGeocentricProjStepList* CKRAVGeocentricProjStepList::Create(CKRAVTerrestrialReferenceFrame* sourceFrame,
                                                                 double sourceEpoch, int motionModel,
                                                                 const std::string& plateName) {
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    CKRAVTerrestrialReferenceFrameList* list = CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
    const krav::Wgs84Realisation realisation = krav::CurrentRealisation();
    const bool same = SameEpoch(sourceEpoch, realisation.epoch);

    auto* chain = new (std::nothrow) CKRAVGeocentricProjStepList;
    if (chain == nullptr)
        return nullptr;
    // An empty chain means nothing needs doing, which callers must tell apart from null, the sign
    // of failure.
    if (same && sourceFrame == realisation.frame)
        return chain;
    if (motionModel == -1 && !same) {
        delete chain;
        return nullptr;
    }
    CKRAVTerrestrialReferenceFrame* cors96 = list->GetNAD83_CORS96();
    // The HTDP step works on NAD83_CORS96 positions, so a source in another frame is brought there
    // at its own epoch, moved in time, then taken on at the realisation's epoch. The detour does
    // not depend on the epochs differing.
    const bool throughCors96 = motionModel == 0 && !(sourceFrame != nullptr && sourceFrame->GetName().size() == 12 &&
                                                     krav::EqualsNoCase(sourceFrame->GetName(), L"NAD83_CORS96"));
    if (throughCors96)
        chain->AddStep(new CKRAVGeocentricProjStepTrf(sourceFrame, cors96, sourceEpoch));
    if (!same) {
        if (motionModel == 0) {
            chain->AddStep(new CKRAVGeocentricProjStepHtdp(sourceEpoch, realisation.epoch));
        } else if (motionModel == 1) {
            // Only an empty name is refused here; a code absent from the table shows up later, as
            // 0 from Initialize.
            if (plateName.empty()) {
                delete chain;
                return nullptr;
            }
            chain->AddStep(new CKRAVGeocentricProjStepNuvel(sourceEpoch, realisation.epoch, plateName));
        }
    }
    CKRAVTerrestrialReferenceFrame* start = throughCors96 ? cors96 : sourceFrame;
    if (start != realisation.frame)
        chain->AddStep(new CKRAVGeocentricProjStepTrf(start, realisation.frame, realisation.epoch));
    return chain;
}
