// The projection of a projected system: a class name and up to eleven named parameters.
#pragma once

#include "coordinates/objects/info_base.h"

// Wrapper of one CS_ProjectionParameter.
class TULM_API CTULMProjectionParameter {
public:
    CTULMProjectionParameter();
    CTULMProjectionParameter(const CS_ProjectionParameter& source);
    CTULMProjectionParameter(const CS_ProjectionParameter* source);
    CTULMProjectionParameter(const CTULMProjectionParameter& other);
    virtual ~CTULMProjectionParameter();
    // PARAMETER["name",value] in the class-wide buffer.
    virtual const wchar_t* GetWKT() const;

    double GetValue() const { return m_Info.Value; }
    void SetValue(double value) { m_Info.Value = value; }
    const wchar_t* GetName() const { return m_Info.Name; }
    void SetName(const wchar_t* name);

    operator CS_ProjectionParameter*() { return &m_Info; }
    operator const CS_ProjectionParameter*() const { return &m_Info; }

    CTULMProjectionParameter& operator=(const CTULMProjectionParameter& other);
    CTULMProjectionParameter& operator=(const CS_ProjectionParameter& source);
    CTULMProjectionParameter& operator=(const CS_ProjectionParameter* source);
    unsigned char operator==(const CS_ProjectionParameter& other) const;
    unsigned char operator==(const CS_ProjectionParameter* other) const;
    unsigned char operator!=(const CS_ProjectionParameter& other) const;
    unsigned char operator!=(const CS_ProjectionParameter* other) const;

    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CS_ProjectionParameter m_Info;
};

// Equal to another projection when the class names are equal without regard to case, the numbers
// of parameters are equal and each of this projection's parameters has an equal one, at any
// position, in the other. Names and authorities are not compared.
class TULM_API CTULMProjection : public CTULMInfoBase<CS_Projection> {
public:
    static constexpr int MaxParameters = 11;

    CTULMProjection();
    CTULMProjection(const CTULMProjection& other);
    virtual ~CTULMProjection();
    CTULMProjection& operator=(const CTULMProjection& other);
    unsigned char operator==(const CTULMProjection& other) const;
    unsigned char operator!=(const CTULMProjection& other) const;

    const wchar_t* GetWKT(const CS_Unit* unit = nullptr) const override;
    int GetObjectType() const override { return TULM_PROJECTION; }
    const wchar_t* GetClassNameW() const override { return m_ClassName; }
    int GetNumParameters() const override { return m_NumParameters; }
    const CS_ProjectionParameter* GetParameter(const wchar_t* name) const override;
    const CS_ProjectionParameter* GetParameter(int index) const override;
    // Outside projection-file mode the text is stored as given. In that mode "Lambert_Conformal_Conic"
    // (any case) becomes "Lambert_Conformal_Conic_2SP" when a standard_parallel_2 parameter is
    // stored, else "Lambert_Conformal_Conic_1SP" when a scale_factor is, and the projection-file
    // names of the other families become the library's ("Gauss_Kruger" "Transverse_Mercator",
    // "Double_Stereographic" "Oblique_Stereographic", the polar stereographic names "Stereographic"
    // with the pole as latitude_of_origin, the Hotine and rectified skew orthomorphic names
    // "Hotine_Oblique_Mercator" from the natural origin and "Oblique_Mercator" from the centre with
    // their rectified_grid_angle, "Cassini" "Cassini_Soldner"); so the parameters are set first.
    void SetClassName(const wchar_t* className) override;
    EProjectionType GetType() const override;

    // 0 to 11; other values are refused and leave the count unchanged.
    void SetNumParameters(int count);
    // Copies the record into slot 0 to 10; other slots and a null record are refused.
    void SetParameter(int index, const CS_ProjectionParameter* parameter);

    // PROJECTION["class name"] followed by ",PARAMETER[...]" for each parameter in use.
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    wchar_t m_ClassName[255] = {};
    int m_NumParameters = 0;
    CTULMProjectionParameter m_Parameters[MaxParameters];
};
