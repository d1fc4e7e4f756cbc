// Wrappers of the two datum parameter records: the TOWGS84 seven parameters and the 3DIM file
// names.
#pragma once

#include "coordinates/objects/cs_records.h"
#include "tulm_export.h"

// Holds one record of datum shift parameters by value, so a copy of the wrapper is independent of
// its source. The getters and setters pass the numbers through without conversion or range check.
// The virtual destructor means that the object is not laid out like the bare record: reach the
// record through the conversion operators, not by casting the wrapper's address.
class TULM_API CTULMWGS84ConversionInfo {
public:
    CTULMWGS84ConversionInfo();
    CTULMWGS84ConversionInfo(double dx, double dy, double dz, double ex, double ey, double ez, double ppm);
    CTULMWGS84ConversionInfo(const CS_WGS84ConversionInfo& source);
    CTULMWGS84ConversionInfo(const CS_WGS84ConversionInfo* source);
    CTULMWGS84ConversionInfo(const CTULMWGS84ConversionInfo& other);
    virtual ~CTULMWGS84ConversionInfo();

    double GetDx() const { return m_Info.Dx; }
    double GetDy() const { return m_Info.Dy; }
    double GetDz() const { return m_Info.Dz; }
    double GetEx() const { return m_Info.Ex; }
    double GetEy() const { return m_Info.Ey; }
    double GetEz() const { return m_Info.Ez; }
    double GetPpm() const { return m_Info.Ppm; }
    void SetDx(double v) { m_Info.Dx = v; }
    void SetDy(double v) { m_Info.Dy = v; }
    void SetDz(double v) { m_Info.Dz = v; }
    void SetEx(double v) { m_Info.Ex = v; }
    void SetEy(double v) { m_Info.Ey = v; }
    void SetEz(double v) { m_Info.Ez = v; }
    void SetPpm(double v) { m_Info.Ppm = v; }
    // Points into the object itself: SetName overwrites the text in place, and the pointer ends
    // with the object.
    const wchar_t* GetAreaOfUse() const { return m_Info.AreaOfUse; }
    // Sets the area of use, cut to 254 characters.
    void SetName(const wchar_t* areaOfUse);

    // Gives direct access to the held record, so a function that takes a record pointer can change
    // this object. The pointer is valid while the object lives.
    operator CS_WGS84ConversionInfo*() { return &m_Info; }
    // A const wrapper hands out its record for reading only.
    operator const CS_WGS84ConversionInfo*() const { return &m_Info; }

    CTULMWGS84ConversionInfo& operator=(const CTULMWGS84ConversionInfo& other);
    CTULMWGS84ConversionInfo& operator=(const CS_WGS84ConversionInfo& source);
    CTULMWGS84ConversionInfo& operator=(const CS_WGS84ConversionInfo* source);
    // The comparisons answer 1 or 0 as an unsigned char rather than a bool.
    unsigned char operator==(const CTULMWGS84ConversionInfo& other) const;
    unsigned char operator==(const CS_WGS84ConversionInfo& other) const;
    unsigned char operator==(const CS_WGS84ConversionInfo* other) const;
    unsigned char operator!=(const CTULMWGS84ConversionInfo& other) const;
    unsigned char operator!=(const CS_WGS84ConversionInfo& other) const;
    unsigned char operator!=(const CS_WGS84ConversionInfo* other) const;

private:
    CS_WGS84ConversionInfo m_Info;
};

// Holds the two file names by value, in the same pattern as CTULMWGS84ConversionInfo. It stores
// the names as text and opens no file.
class TULM_API CTULM3DIMInfo {
public:
    CTULM3DIMInfo();
    // Each name is cut to 254 characters.
    CTULM3DIMInfo(const wchar_t* lbfFileName, const wchar_t* copFileName);
    CTULM3DIMInfo(const CS_3DIMInfo& source);
    CTULM3DIMInfo(const CS_3DIMInfo* source);
    CTULM3DIMInfo(const CTULM3DIMInfo& other);
    virtual ~CTULM3DIMInfo();

    // The text lies inside the object, so a later SetLBFFileName changes what this pointer shows.
    const wchar_t* GetLBFFileName() const { return m_Info.LBFFileName; }
    void SetLBFFileName(const wchar_t* name);
    const wchar_t* GetCOPFileName() const { return m_Info.COPFileName; }
    void SetCOPFileName(const wchar_t* name);

    // Writing through this pointer changes the wrapper and bypasses the cutting of names that the
    // setters do.
    operator CS_3DIMInfo*() { return &m_Info; }
    operator const CS_3DIMInfo*() const { return &m_Info; }

    CTULM3DIMInfo& operator=(const CTULM3DIMInfo& other);
    CTULM3DIMInfo& operator=(const CS_3DIMInfo& source);
    CTULM3DIMInfo& operator=(const CS_3DIMInfo* source);
    unsigned char operator==(const CTULM3DIMInfo& other) const;
    unsigned char operator==(const CS_3DIMInfo& other) const;
    unsigned char operator==(const CS_3DIMInfo* other) const;
    unsigned char operator!=(const CTULM3DIMInfo& other) const;
    unsigned char operator!=(const CS_3DIMInfo& other) const;
    unsigned char operator!=(const CS_3DIMInfo* other) const;

private:
    CS_3DIMInfo m_Info;
};
