// The axis record wrapper: orientation code and name, compared by orientation only.
#pragma once

#include "coordinates/objects/cs_records.h"
#include "tulm_export.h"

class TULM_API CTULMAxisInfo {
public:
    CTULMAxisInfo();
    // The name is cut to 254 characters.
    CTULMAxisInfo(const wchar_t* name, int orientation);
    CTULMAxisInfo(const CS_AxisInfo& source);
    CTULMAxisInfo(const CS_AxisInfo* source);
    CTULMAxisInfo(const CTULMAxisInfo& other);
    virtual ~CTULMAxisInfo();
    // AXIS["name",word] in the class-wide buffer, valid until the next axis is written.
    virtual const wchar_t* GetWKT() const;

    CTULMAxisInfo& operator=(const CTULMAxisInfo& other);
    // Through CopyAxisInfo: a null pointer leaves the axis unchanged.
    CTULMAxisInfo& operator=(const CS_AxisInfo& source);
    CTULMAxisInfo& operator=(const CS_AxisInfo* source);
    unsigned char operator==(const CS_AxisInfo& other) const;
    unsigned char operator==(const CS_AxisInfo* other) const;
    unsigned char operator!=(const CS_AxisInfo& other) const;
    unsigned char operator!=(const CS_AxisInfo* other) const;

    operator CS_AxisInfo*() { return &m_Info; }
    operator const CS_AxisInfo*() const { return &m_Info; }

    int GetOrientation() const { return m_Info.Orientation; }
    void SetOrientation(int orientation) { m_Info.Orientation = orientation; }
    const wchar_t* GetName() const { return m_Info.Name; }
    void SetName(const wchar_t* name);

    // AXIS["name",word] with OTHER, North, South, East, West, Up or Down; a code outside 0 to 6
    // writes OTHER.
    wchar_t* FormatWKT(wchar_t* buffer, int limit) const;

private:
    CS_AxisInfo m_Info;
};
