// Terrestrial reference frames (ITRF realisations, NAD83(CORS96), RGF93) and the process-wide list
// of them, with the 14-parameter transformations that tie each frame to its reference frame.
// The list comes from "ITRF.txt" in the device root when that file yields a frame, else from the
// built-in table of published IERS and NGS values.
#pragma once

#include "krav_export.h"

#include <string>
#include <vector>

// One frame. Parameters carry coordinates from the reference frame into this frame: epoch,
// translations (m), rotations (mas), scale difference, then the rates of the seven per year.
class KRAV_API CKRAVTerrestrialReferenceFrame {
public:
    enum { PARAMETER_COUNT = 15, FRAME_NAME_COUNT = 13 };

    explicit CKRAVTerrestrialReferenceFrame(const wchar_t* name = nullptr);
    CKRAVTerrestrialReferenceFrame(const CKRAVTerrestrialReferenceFrame&) = default;
    CKRAVTerrestrialReferenceFrame& operator=(const CKRAVTerrestrialReferenceFrame&) = default;
    virtual ~CKRAVTerrestrialReferenceFrame() {}

    // 0 for a null name or one outside the frame-name table (nothing changes); else stores it, 1.
    int SetName(const wchar_t* name);
    const std::wstring& GetName() const { return m_name; }
    int GetId() const { return m_id; }
    CKRAVTerrestrialReferenceFrame* GetReference() const { return m_reference; }
    void SetReference(CKRAVTerrestrialReferenceFrame* reference) { m_reference = reference; }
    CKRAVTerrestrialReferenceFrame* GetChain() const { return m_chain; }
    void SetChain(CKRAVTerrestrialReferenceFrame* chain) { m_chain = chain; }
    double* GetParameters() { return m_parameters; }
    const double* GetParameters() const { return m_parameters; }
    void SetParameters(const double* parameters);
    void Reset();

    // True when the rotations follow the position-vector convention (the IERS tables); false for
    // the coordinate-frame convention (the NGS NAD83(CORS96) set, and frames read from a file).
    bool IsPositionVector() const { return m_positionVector; }
    void SetPositionVector(bool positionVector) { m_positionVector = positionVector; }

    // Index of the name in the frame-name table ("ITRF00" ...) or in the motion-model table
    // ("HTDP", "NUVEL1A"); -1 when absent. Case-sensitive.
    static int GetTRF_ID(const wchar_t* name);
    static int GetECM_ID(const wchar_t* name);

    std::wstring m_name;
    std::string m_ansiName; // made when the list is saved
    int m_id;
    double m_parameters[PARAMETER_COUNT];
    CKRAVTerrestrialReferenceFrame* m_reference;
    CKRAVTerrestrialReferenceFrame* m_chain;
    bool m_positionVector;
};

// The frames of the process; owns them. Created on first use and kept for the life of the process.
// Frames handed out stay valid as long as the list: a cleared table's frames are retired, not freed,
// since systems and the WGS 84 realisation may still hold them.
class KRAV_API CKRAVTerrestrialReferenceFrameList {
public:
    CKRAVTerrestrialReferenceFrameList() = default;
    CKRAVTerrestrialReferenceFrameList(const CKRAVTerrestrialReferenceFrameList&) = delete;
    CKRAVTerrestrialReferenceFrameList& operator=(const CKRAVTerrestrialReferenceFrameList&) = delete;
    virtual ~CKRAVTerrestrialReferenceFrameList();

    // The process's list: loads "ITRF.txt" (device root) on the first call, else the built-in table.
    static CKRAVTerrestrialReferenceFrameList* GetInstanceTRFList();

    // Reads a table file (8-bit device path); 1 when the list then holds a frame. A file with a line
    // that does not read (not fifteen numbers, or a name outside the frame-name table) is refused
    // whole, each such line reported in the error log, and the list is left as it was.
    virtual int Load(const char* path, int clearFirst);
    // Writes the list to a device path through a temporary file, keeping a ".bak" of the old one.
    virtual int Save(const wchar_t* path);

    CKRAVTerrestrialReferenceFrame* GetITRF00() const { return m_itrf00; }
    CKRAVTerrestrialReferenceFrame* GetITRF05() const { return m_itrf05; }
    CKRAVTerrestrialReferenceFrame* GetIGS05() const { return m_igs05; }
    CKRAVTerrestrialReferenceFrame* GetNAD83_CORS96() const { return m_nad83Cors96; }

    // The first frame whose name equals the argument ignoring case; null when none.
    CKRAVTerrestrialReferenceFrame* GetTRFByName(const wchar_t* name) const;
    CKRAVTerrestrialReferenceFrame* GetTRF(int index) const;
    int GetCount() const { return static_cast<int>(m_frames.size()); }
    CKRAVTerrestrialReferenceFrame* GetReferenceTrfFromReferenceArray(int index) const;

    // Empties the list and installs the built-in table.
    void Initialize();
    // Empties the list, the reference array and the shortcuts; a WGS 84 realisation on one of its
    // frames goes back to none.
    void ClearAll();
    void ClearTrfChain();
    // Links the chain pointers from `from` along its references up to `to`; 1 when reached.
    int FillTrfChain(CKRAVTerrestrialReferenceFrame* from, CKRAVTerrestrialReferenceFrame* to);
    // The common frame through which a and b are joined; null when they share none.
    CKRAVTerrestrialReferenceFrame* GetReferenceTrfPath(CKRAVTerrestrialReferenceFrame* a,
                                                        CKRAVTerrestrialReferenceFrame* b) const;

private:
    int ReferenceIndex(CKRAVTerrestrialReferenceFrame* frame) const;
    bool Contains(const CKRAVTerrestrialReferenceFrame* frame) const;

    std::vector<CKRAVTerrestrialReferenceFrame*> m_frames;
    std::vector<CKRAVTerrestrialReferenceFrame*> m_retired; // cleared frames, freed with the list
    std::vector<CKRAVTerrestrialReferenceFrame*> m_referenceArray;
    CKRAVTerrestrialReferenceFrame* m_itrf00 = nullptr;
    CKRAVTerrestrialReferenceFrame* m_itrf05 = nullptr;
    CKRAVTerrestrialReferenceFrame* m_igs05 = nullptr;
    CKRAVTerrestrialReferenceFrame* m_nad83Cors96 = nullptr;
};

extern "C" {
// Sets the WGS 84 realisation (frame by name and epoch in decimal years) used by systems started
// afterwards; 0 with nothing changed when the frame is unknown.
KRAV_API int SetWGS84As(const wchar_t* frameName, double epoch);
// Back to no frame and epoch 1980.0; returns 0 (callers do not test it).
KRAV_API int SetWGS84AsDefault();
}
