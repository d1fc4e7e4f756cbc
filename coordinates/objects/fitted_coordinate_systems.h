// Fitted systems, the result of a localisation: a local grid (fitted horizontal) or a height
// correction (fitted vertical) over a base system. The transformation runtime applies the
// numbers; this library stores, compares and writes them. Callers may overwrite them in place.
#pragma once

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"

// Local_Grid: E0, N0, K, DE, DN and Beta (radians). Equal when both point to the same base and the
// six numbers agree within 1e-12; names are not compared. System type 2003, height type 0;
// dimension, envelope, axes and units are the base's; the azimuth is the base's plus Beta.
class TULM_API CTULMFittedHorizontalCoordinateSystem : public CTULMInfoBase<CS_FittedCoordinateSystem> {
public:
    CTULMFittedHorizontalCoordinateSystem();
    CTULMFittedHorizontalCoordinateSystem(const CTULMFittedHorizontalCoordinateSystem& other);
    virtual ~CTULMFittedHorizontalCoordinateSystem();
    CTULMFittedHorizontalCoordinateSystem& operator=(const CTULMFittedHorizontalCoordinateSystem& other);
    unsigned char operator==(const CTULMFittedHorizontalCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMFittedHorizontalCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_FITTED_HORIZONTAL_CS; }
    int GetDimension() const override;
    const PT_Envelope* GetDefaultEnvelope() const override;
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override;
    int GetSystemType() const override { return TULM_ST_FITTED_HORIZONTAL; }
    int GetHeightType() const override { return TULM_HT_NONE; }
    double GetAzimuth() const override;
    const CS_CoordinateSystem* GetBaseCoordinateSystem() const override { return m_Base; }
    const wchar_t* GetToBase() const override { return nullptr; }

    double GetE0() const { return m_E0; }
    double GetN0() const { return m_N0; }
    double GetK() const { return m_K; }
    double GetDE() const { return m_DE; }
    double GetDN() const { return m_DN; }
    double GetBeta() const { return m_Beta; }
    void SetE0(double v) { m_E0 = v; }
    void SetN0(double v) { m_N0 = v; }
    void SetK(double v) { m_K = v; }
    void SetDE(double v) { m_DE = v; }
    void SetDN(double v) { m_DN = v; }
    void SetBeta(double radians) { m_Beta = radians; }
    void SetBaseCoordinateSystem(const CS_CoordinateSystem* base) { m_Base = base; }
    // Index 0 stores the system's own axis (kept and copied, never written); others change nothing.
    void SetAxis(int index, const CS_AxisInfo* axis);

    // FITTED_CS["name",PARAM_MT["Local_Grid",...],base].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

protected:
    // PARAM_MT["Local_Grid",...] with Beta in degrees.
    wchar_t* GetLocalGridTransformation(wchar_t* buffer, int limit) const;

private:
    double m_E0 = 0.0, m_N0 = 0.0, m_K = 0.0, m_DE = 0.0, m_DN = 0.0, m_Beta = 0.0;
    const CS_CoordinateSystem* m_Base = nullptr;
    CTULMAxisInfo m_Axis;
};

// Linear_Correction: dH, Gl, Gg, L0 and G0 (L0, G0 in radians). Equal when both point to the same
// base and the five numbers agree within 1e-12; names are not compared. System type 1001, height
// type 3, azimuth 0; dimension, envelope, axes and units are the base's.
class TULM_API CTULMFittedVerticalCoordinateSystem : public CTULMInfoBase<CS_FittedCoordinateSystem> {
public:
    CTULMFittedVerticalCoordinateSystem();
    CTULMFittedVerticalCoordinateSystem(const CTULMFittedVerticalCoordinateSystem& other);
    virtual ~CTULMFittedVerticalCoordinateSystem();
    CTULMFittedVerticalCoordinateSystem& operator=(const CTULMFittedVerticalCoordinateSystem& other);
    unsigned char operator==(const CTULMFittedVerticalCoordinateSystem& other) const;
    unsigned char operator!=(const CTULMFittedVerticalCoordinateSystem& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_FITTED_VERTICAL_CS; }
    int GetDimension() const override;
    const PT_Envelope* GetDefaultEnvelope() const override;
    const CS_AxisInfo* GetAxis(int index) const override;
    const CS_Unit* GetUnits(int index) const override;
    int GetSystemType() const override { return TULM_ST_FITTED_VERTICAL; }
    int GetHeightType() const override { return TULM_HT_FITTED; }
    const CS_CoordinateSystem* GetBaseCoordinateSystem() const override { return m_Base; }
    const wchar_t* GetToBase() const override { return nullptr; }

    double GetdH() const { return m_dH; }
    double GetGl() const { return m_Gl; }
    double GetGg() const { return m_Gg; }
    double GetL0() const { return m_L0; }
    double GetG0() const { return m_G0; }
    void SetdH(double v) { m_dH = v; }
    void SetGl(double v) { m_Gl = v; }
    void SetGg(double v) { m_Gg = v; }
    void SetL0(double radians) { m_L0 = radians; }
    void SetG0(double radians) { m_G0 = radians; }
    void SetBaseCoordinateSystem(const CS_CoordinateSystem* base) { m_Base = base; }
    // Index 0 stores the system's own axis (kept and copied, never written); others change nothing.
    void SetAxis(int index, const CS_AxisInfo* axis);

    // FITTED_CS["name",PARAM_MT["Linear_Correction",...],base].
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

protected:
    // PARAM_MT["Linear_Correction",...] with L0 and G0 in degrees.
    wchar_t* GetLinearCorrectionTransformation(wchar_t* buffer, int limit) const;

private:
    double m_dH = 0.0, m_Gl = 0.0, m_Gg = 0.0, m_L0 = 0.0, m_G0 = 0.0;
    const CS_CoordinateSystem* m_Base = nullptr;
    CTULMAxisInfo m_Axis;
};
