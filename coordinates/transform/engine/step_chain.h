// Geocentric step chains: the steps that carry a datum given in a terrestrial reference frame at
// an epoch into the WGS 84 realisation in force, and back. A frame step changes the frame at a
// fixed epoch (14-parameter Helmert through the frames' references); an epoch step moves a
// position in time within a frame (an NNR-NUVEL1A plate rotation or the HTDP velocity model).
// All positions are geocentric X, Y, Z in metres; epochs are decimal years.
#pragma once

#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/runtime_class.h"
#include "coordinates/transform/grids/htdp.h"
#include "krav_export.h"

#include <string>
#include <vector>

class CKRAVTerrestrialReferenceFrame;

// A similarity: forward X' = k (M X) + t, backward X = M^T ((X' - t) / k). New records are the identity.
class KRAV_API CKRAVMatrixParameters {
public:
    CKRAVMatrixParameters() = default;
    virtual ~CKRAVMatrixParameters() {}

    void Forward(const CKRAVGeoPos& in, CKRAVGeoPos& out) const;
    void Backward(const CKRAVGeoPos& in, CKRAVGeoPos& out) const;
    // M = Rz(g) Ry(b) Rx(a) with full trigonometry; angles in radians.
    void SetRotation(double a, double b, double g);

    double tx = 0.0, ty = 0.0, tz = 0.0;
    double k = 1.0;
    double m00 = 1.0, m01 = 0.0, m02 = 0.0;
    double m10 = 0.0, m11 = 1.0, m12 = 0.0;
    double m20 = 0.0, m21 = 0.0, m22 = 1.0;
};

// Owns its records.
class KRAV_API CKRAVMatrixParametersList {
public:
    CKRAVMatrixParametersList() = default;
    CKRAVMatrixParametersList(const CKRAVMatrixParametersList&) = delete;
    CKRAVMatrixParametersList& operator=(const CKRAVMatrixParametersList&) = delete;
    ~CKRAVMatrixParametersList() { ClearAll(); }
    void Add(CKRAVMatrixParameters* record) { m_records.push_back(record); }
    void ClearAll();
    int GetCount() const { return static_cast<int>(m_records.size()); }
    const CKRAVMatrixParameters* Get(int index) const { return m_records[static_cast<size_t>(index)]; }

private:
    std::vector<CKRAVMatrixParameters*> m_records;
};

// One plate of NNR-NUVEL1A: code and angular velocity in radians per million years.
struct CPlate {
    const char* code;
    double wx, wy, wz;
};

// The NNR-NUVEL1A rotation of one plate.
class KRAV_API CKRAVNuvel {
public:
    explicit CKRAVNuvel(const std::string& plateName = std::string()) : m_plateName(plateName) {}
    // 1 when the plate is in the table.
    int Initialize();
    // The plate's record or null (null for an empty name); codes compare exactly.
    static const CPlate* GetPlate(const std::string& name);
    // Moves (x, y, z) from epoch t1 to epoch t2; the plate must have been found.
    int DoChangeEpoch(double x, double y, double z, double t1, double& ox, double& oy, double& oz, double t2) const;

    std::string m_plateName;
    const CPlate* m_plate = nullptr;
};

// A step of a chain. TransInto goes towards WGS 84, TransFrom away from it.
class KRAV_API CKRAVGeocentricProjStep : public CKRAVObject {
    KRAV_DECLARE_DYNAMIC(CKRAVGeocentricProjStep)
public:
    virtual int Initialize() = 0;
    virtual void TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) = 0;
    virtual void TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) = 0;
};

// A change of frame at a fixed epoch.
class KRAV_API CKRAVGeocentricProjStepTrf : public CKRAVGeocentricProjStep {
    KRAV_DECLARE_DYNAMIC(CKRAVGeocentricProjStepTrf)
public:
    CKRAVGeocentricProjStepTrf(CKRAVTerrestrialReferenceFrame* source, CKRAVTerrestrialReferenceFrame* target,
                               double epoch)
        : m_source(source), m_target(target), m_epoch(epoch) {}
    int Initialize() override;
    void TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) override;
    void TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) override;
    // Appends one record per frame on the walk from `frame` up to `common`, inverted when asked.
    void InitializeMatrix(CKRAVTerrestrialReferenceFrame* frame, CKRAVTerrestrialReferenceFrame* common, bool invert);

    CKRAVTerrestrialReferenceFrame* m_source;
    CKRAVTerrestrialReferenceFrame* m_target;
    double m_epoch;
    CKRAVMatrixParametersList m_records;
};

// A change of epoch by the rotation of one NNR-NUVEL1A plate.
class KRAV_API CKRAVGeocentricProjStepNuvel : public CKRAVGeocentricProjStep {
    KRAV_DECLARE_DYNAMIC(CKRAVGeocentricProjStepNuvel)
public:
    CKRAVGeocentricProjStepNuvel(double sourceEpoch, double targetEpoch, const std::string& plateName)
        : m_nuvel(plateName), m_plateName(plateName), m_sourceEpoch(sourceEpoch), m_targetEpoch(targetEpoch) {}
    int Initialize() override { return m_nuvel.Initialize(); }
    void TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) override;
    void TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) override;

    CKRAVNuvel m_nuvel;
    std::string m_plateName;
    double m_sourceEpoch;
    double m_targetEpoch;
};

// A change of epoch by the HTDP velocity model (positions in NAD83_CORS96).
class KRAV_API CKRAVGeocentricProjStepHtdp : public CKRAVGeocentricProjStep {
    KRAV_DECLARE_DYNAMIC(CKRAVGeocentricProjStepHtdp)
public:
    CKRAVGeocentricProjStepHtdp(double sourceEpoch, double targetEpoch);
    int Initialize() override;
    void TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out) override;
    void TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out) override;

    int m_sameEpoch;
    CKRAVHtdp m_htdp;
};

// An ordered chain of steps; owns them.
class KRAV_API CKRAVGeocentricProjStepList {
public:
    CKRAVGeocentricProjStepList() = default;
    CKRAVGeocentricProjStepList(const CKRAVGeocentricProjStepList&) = delete;
    CKRAVGeocentricProjStepList& operator=(const CKRAVGeocentricProjStepList&) = delete;
    ~CKRAVGeocentricProjStepList() { ClearAll(); }

    // The chain from (frame, epoch) into the WGS 84 realisation in force; motion model -1 none,
    // 0 HTDP, 1 NNR-NUVEL1A with the plate. Null when the epochs differ without a usable model.
    // The caller owns the chain.
    static CKRAVGeocentricProjStepList* Create(CKRAVTerrestrialReferenceFrame* sourceFrame, double sourceEpoch,
                                               int motionModel, const std::string& plateName);

    void AddStep(CKRAVGeocentricProjStep* step) { m_steps.push_back(step); }
    CKRAVGeocentricProjStep* GetStep(int index) const;
    int GetCount() const { return static_cast<int>(m_steps.size()); }
    void ClearAll();
    // 1 when every step is ready.
    int Initialize();
    void TransInto(const CKRAVGeoPos& in, CKRAVGeoPos& out);
    void TransFrom(const CKRAVGeoPos& in, CKRAVGeoPos& out);

private:
    std::vector<CKRAVGeocentricProjStep*> m_steps;
};
