/*
 * Keeps the terrestrial reference frames, each described by fifteen numbers relative to a
 * reference frame, in one shared list. The list is filled on first use from a table file or,
 * failing that, from built-in values. Reference pointers lead from a frame towards a root, and
 * chain pointers, set on request, lead back down the same route. Clearing the list retires its
 * frames instead of freeing them, so pointers held elsewhere stay valid. The WGS 84 realisation is
 * a frame and an epoch kept in the library state, and it is dropped when its frame leaves the
 * list.
 */
#include "coordinates/transform/engine/reference_frame.h"

#include "coordinates/transform/engine/c_locale.h"
#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/grid_error_log.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// The position in this array is the id that GetTRF_ID returns, so reordering changes ids. It is
// not the position in the list: ITRF00 has id 0 but is the third built-in frame. All
// FRAME_NAME_COUNT entries must be filled, because the search passes each one to wcscmp.
const wchar_t* const kFrameNames[CKRAVTerrestrialReferenceFrame::FRAME_NAME_COUNT] = {
    L"ITRF00", L"ITRF05", L"NAD83_CORS96", L"RGF93",  L"ITRF88", L"ITRF89", L"ITRF90",
    L"ITRF91", L"ITRF92", L"ITRF93",       L"ITRF94", L"ITRF96", L"ITRF97"};

// The position is the id from GetECM_ID: 0 for HTDP, 1 for NUVEL1A.
const wchar_t* const kMotionModelNames[2] = {L"HTDP", L"NUVEL1A"};

} // namespace

// A null or unknown name still gives an object, with an empty name and id -1. Initialize relies on
// this for the nameless IGS05.
CKRAVTerrestrialReferenceFrame::CKRAVTerrestrialReferenceFrame(const wchar_t* name)
    : m_id(-1), m_reference(nullptr), m_chain(nullptr), m_positionVector(false) {
    for (double& p : m_parameters)
        p = 0.0;
    SetName(name);
}

// The lookup comes before both writes, so name and id always change together and a refused name
// leaves the old pair in place.
int CKRAVTerrestrialReferenceFrame::SetName(const wchar_t* name) {
    int id = GetTRF_ID(name);
    if (id < 0)
        return 0;
    m_name = name;
    m_id = id;
    return 1;
}

// Copies PARAMETER_COUNT values without a null check, so the caller must pass at least fifteen.
void CKRAVTerrestrialReferenceFrame::SetParameters(const double* parameters) {
    for (int i = 0; i < PARAMETER_COUNT; ++i)
        m_parameters[i] = parameters[i];
}

// Clears the numbers and the links but keeps the name, the id and the rotation convention.
void CKRAVTerrestrialReferenceFrame::Reset() {
    for (double& p : m_parameters)
        p = 0.0;
    m_reference = nullptr;
    m_chain = nullptr;
}

// The match is exact: "itrf00" gives -1 here, although GetTRFByName would find the ITRF00 frame
// with it.
int CKRAVTerrestrialReferenceFrame::GetTRF_ID(const wchar_t* name) {
    if (name == nullptr)
        return -1;
    for (int id = 0; id < FRAME_NAME_COUNT; ++id)
        if (std::wcscmp(name, kFrameNames[id]) == 0)
            return id;
    return -1;
}

int CKRAVTerrestrialReferenceFrame::GetECM_ID(const wchar_t* name) {
    if (name == nullptr)
        return -1;
    for (int id = 0; id < 2; ++id)
        if (std::wcscmp(name, kMotionModelNames[id]) == 0)
            return id;
    return -1;
}

// ClearAll moves the live frames into m_retired first, so the one loop after it frees both current
// and earlier frames, each once.
CKRAVTerrestrialReferenceFrameList::~CKRAVTerrestrialReferenceFrameList() {
    ClearAll();
    for (CKRAVTerrestrialReferenceFrame* frame : m_retired)
        delete frame;
}

CKRAVTerrestrialReferenceFrameList* CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList() {
    // The lock makes the first-use creation happen once. It has to be recursive, because Load and
    // Initialize lock the same mutex again on this thread through ClearAll.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    // Held by pointer and never deleted, so frames remain valid even while other static objects
    // are being destroyed at exit.
    static CKRAVTerrestrialReferenceFrameList* instance = nullptr;
    if (instance == nullptr) {
        instance = new CKRAVTerrestrialReferenceFrameList;
        // Load gives 0 for a file that is missing, refused or without frames, and the built-in
        // table then fills the list.
        if (!instance->Load("ITRF.txt", 1))
            instance->Initialize();
    }
    return instance;
}

namespace {

struct BuiltInFrame {
    const wchar_t* name; // null for the nameless IGS05
    // Must name an earlier row, because Initialize looks it up among the frames built so far.
    // ITRF00 in row 2 refers to row 1, ITRF05.
    int reference;       // index of the reference row, -1 for none
    // The yearly rate of value i, for i from 1 to 7, stands at i + 7. In the NAD83_CORS96 row the
    // rotation 25.915 is at 4 and its rate 0.067 at 11.
    double parameters[CKRAVTerrestrialReferenceFrame::PARAMETER_COUNT];
    bool positionVector;
};

// Published IERS transformations from ITRF2000 to the older frames and from ITRF2005 to ITRF2000
// (position-vector rotations), and NGS's from ITRF2000 to NAD83(CORS96) (coordinate-frame rotations).
const BuiltInFrame kBuiltIn[] = {
    {nullptr, -1, {2005.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    {L"ITRF05", -1, {2000.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    {L"ITRF00", 1, {2000.0, 0.0001, -0.0008, -0.0058, 0, 0, 0, 4e-10, -0.0002, 0.0001, -0.0018, 0, 0, 0, 8e-11}, true},
    {L"NAD83_CORS96",
     2,
     {1997.0, 0.9956, -1.9013, -0.5215, 25.915, 9.426, 11.599, 6.2e-10, 0.0007, -0.0007, 0.0005, 0.067, -0.757, -0.051,
      -1.8e-10},
     false},
    {L"RGF93", 2, {1993.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    {L"ITRF88",
     2,
     {1988.0, 0.0247, 0.0115, -0.0979, 0.1, 0, -0.18, 8.95e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11},
     true},
    {L"ITRF89",
     2,
     {1988.0, 0.0297, 0.0475, -0.0739, 0, 0, -0.18, 5.85e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11},
     true},
    {L"ITRF90",
     2,
     {1988.0, 0.0247, 0.0235, -0.0359, 0, 0, -0.18, 2.45e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11},
     true},
    {L"ITRF91",
     2,
     {1988.0, 0.0267, 0.0275, -0.0199, 0, 0, -0.18, 2.15e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11},
     true},
    {L"ITRF92",
     2,
     {1988.0, 0.0147, 0.0135, -0.0139, 0, 0, -0.18, 7.5e-10, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11},
     true},
    {L"ITRF93",
     2,
     {1988.0, 0.0127, 0.0065, -0.0209, -0.39, 0.8, -1.14, 1.95e-9, -0.0029, -0.0002, -0.0006, -0.11, -0.19, 0.07,
      1e-11},
     true},
    {L"ITRF94", 2, {1997.0, 0.0067, 0.0061, -0.0185, 0, 0, 0, 1.55e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11}, true},
    {L"ITRF96", 2, {1997.0, 0.0067, 0.0061, -0.0185, 0, 0, 0, 1.55e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11}, true},
    {L"ITRF97", 2, {1997.0, 0.0067, 0.0061, -0.0185, 0, 0, 0, 1.55e-9, 0, -0.0006, -0.0014, 0, 0, 0.02, 1e-11}, true},
};

} // namespace

// Builds the frames in table order, so that each reference already exists when a later row asks
// for it. The frames of the previous table are retired by ClearAll.
void CKRAVTerrestrialReferenceFrameList::Initialize() {
    ClearAll();
    m_referenceArray.clear();
    std::vector<CKRAVTerrestrialReferenceFrame*> rows;
    for (const BuiltInFrame& row : kBuiltIn) {
        auto* frame = new CKRAVTerrestrialReferenceFrame(nullptr);
        frame->SetName(row.name);
        frame->SetParameters(row.parameters);
        frame->SetReference(row.reference >= 0 ? rows[static_cast<size_t>(row.reference)] : nullptr);
        frame->SetPositionVector(row.positionVector);
        rows.push_back(frame);
        m_frames.push_back(frame);
    }
    // IGS05, ITRF05, ITRF00: the roots that frames are joined through.
    m_referenceArray.assign(rows.begin(), rows.begin() + 3);
    // These shortcuts rest on the row order of kBuiltIn. A row inserted among the first four would
    // shift them, the reference array and the reference indexes in the table.
    m_igs05 = rows[0];
    m_itrf05 = rows[1];
    m_itrf00 = rows[2];
    m_nad83Cors96 = rows[3];
}

void CKRAVTerrestrialReferenceFrameList::ClearAll() {
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    // Must run while m_frames is still filled, since Contains searches it. The epoch of the
    // realisation is left as it was.
    if (Contains(krav::CurrentRealisation().frame))
        krav::CurrentRealisation().frame = nullptr;
    m_retired.insert(m_retired.end(), m_frames.begin(), m_frames.end());
    m_frames.clear();
    m_referenceArray.clear();
    m_itrf00 = m_itrf05 = m_igs05 = m_nad83Cors96 = nullptr;
}

void CKRAVTerrestrialReferenceFrameList::ClearTrfChain() {
    for (CKRAVTerrestrialReferenceFrame* frame : m_frames)
        frame->SetChain(nullptr);
}

// Points each reference's chain back at the frame it was reached from, so a caller can walk down
// from `to` to `from`. From NAD83_CORS96 to ITRF05, ITRF00 gets NAD83_CORS96 as its chain and
// ITRF05 gets ITRF00. References must not form a loop, or the walk may not end.
int CKRAVTerrestrialReferenceFrameList::FillTrfChain(CKRAVTerrestrialReferenceFrame* from,
                                                     CKRAVTerrestrialReferenceFrame* to) {
    // Links of an earlier route would otherwise mix with the new one. The pointers live in the
    // shared frames, so one route exists at a time.
    ClearTrfChain();
    if (from == nullptr)
        return 0;
    for (CKRAVTerrestrialReferenceFrame* frame = from; frame != nullptr;) {
        if (frame == to)
            return 1;
        CKRAVTerrestrialReferenceFrame* reference = frame->GetReference();
        // A root was reached. That is success when `to` is null, meaning "as far as the references
        // go"; otherwise `to` is not on the route and the links set so far remain.
        if (reference == nullptr)
            return to == nullptr ? 1 : 0;
        reference->SetChain(frame);
        frame = reference;
    }
    return 0;
}

CKRAVTerrestrialReferenceFrame* CKRAVTerrestrialReferenceFrameList::GetTRFByName(const wchar_t* name) const {
    if (name == nullptr)
        return nullptr;
    // Nameless frames are passed over, so an empty string does not find IGS05.
    for (CKRAVTerrestrialReferenceFrame* frame : m_frames)
        if (!frame->GetName().empty() && krav::EqualsNoCase(frame->GetName(), name))
            return frame;
    return nullptr;
}

CKRAVTerrestrialReferenceFrame* CKRAVTerrestrialReferenceFrameList::GetTRF(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_frames[static_cast<size_t>(index)];
}

CKRAVTerrestrialReferenceFrame* CKRAVTerrestrialReferenceFrameList::GetReferenceTrfFromReferenceArray(int index) const {
    if (index < 0 || index >= static_cast<int>(m_referenceArray.size()))
        return nullptr;
    return m_referenceArray[static_cast<size_t>(index)];
}

bool CKRAVTerrestrialReferenceFrameList::Contains(const CKRAVTerrestrialReferenceFrame* frame) const {
    for (const CKRAVTerrestrialReferenceFrame* f : m_frames)
        if (f == frame)
            return true;
    return false;
}

// Gives the frame's own position in the reference array, else that of its direct reference,
// looking one step up and no further. With the built-in table NAD83_CORS96 gives 2 through ITRF00,
// while ITRF00 gives its own 2 and not the 1 of ITRF05.
int CKRAVTerrestrialReferenceFrameList::ReferenceIndex(CKRAVTerrestrialReferenceFrame* frame) const {
    auto indexOf = [this](const CKRAVTerrestrialReferenceFrame* f) {
        for (size_t i = 0; i < m_referenceArray.size() && m_referenceArray[i] != nullptr; ++i)
            if (m_referenceArray[i] == f)
                return static_cast<int>(i);
        return -1;
    };
    int own = indexOf(frame);
    if (own >= 0)
        return own;
    // Contains compares addresses alone, so a frame outside the current list is turned away before
    // it is dereferenced.
    if (Contains(frame) && frame->GetReference() != nullptr)
        return indexOf(frame->GetReference());
    return -1;
}

CKRAVTerrestrialReferenceFrame*
CKRAVTerrestrialReferenceFrameList::GetReferenceTrfPath(CKRAVTerrestrialReferenceFrame* a,
                                                        CKRAVTerrestrialReferenceFrame* b) const {
    if (a == nullptr || b == nullptr)
        return nullptr;
    int ia = ReferenceIndex(a);
    int ib = ReferenceIndex(b);
    if (ia < 0 || ib < 0)
        return nullptr;
    // The reference array runs from the roots (IGS05, ITRF05) to ITRF00. Both frames' reference
    // walks reach the one nearer the root, so that is where they meet: joining at the other one
    // would drop the ITRF2000-ITRF2005 step, several millimetres.
    return m_referenceArray[static_cast<size_t>(ia < ib ? ia : ib)];
}

namespace {

struct FrameLine {
    std::wstring name;
    double values[CKRAVTerrestrialReferenceFrame::PARAMETER_COUNT];
};

// Skipped lines are harmless and Load goes on; one Refused line makes it reject the whole file.
enum class LineRead { Frame, Skipped, Refused };

// One line of a table: a frame name, a tab and fifteen numbers. A blank line, and a nameless one
// with its numbers (what saving the nameless IGS05 writes), carry nothing.
LineRead ReadFrameLine(const char* line, FrameLine& out) {
    if (line[std::strspn(line, " \t\r\n")] == '\0')
        return LineRead::Skipped;
    const char* tab = std::strchr(line, '\t');
    // The name field holds at most 254 characters.
    if (tab == nullptr || tab - line > 254)
        return LineRead::Refused;
    double* v = out.values;
    char rest = '\0';
    // The trailing %c catches anything left after the fifteenth number. A good line therefore
    // gives exactly 15, a sixteenth field gives 16, and a short line gives less.
    const int fields =
        std::sscanf(tab, "%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf %c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &rest);
    if (fields != CKRAVTerrestrialReferenceFrame::PARAMETER_COUNT)
        return LineRead::Refused;
    // Tested after the numbers, so a nameless line is skipped only if its fifteen values read
    // properly.
    if (tab == line)
        return LineRead::Skipped;
    out.name = krav::FromAnsi(std::string(line, static_cast<size_t>(tab - line)));
    return CKRAVTerrestrialReferenceFrame::GetTRF_ID(out.name.c_str()) >= 0 ? LineRead::Frame : LineRead::Refused;
}

} // namespace

// Parses the whole file into a local vector before touching the list, which is what lets a refused
// file leave the list unchanged.
int CKRAVTerrestrialReferenceFrameList::Load(const char* path, int clearFirst) {
    if (path == nullptr)
        return 0;
    std::string host;
    if (!krav::DeviceToHost(krav::FromAnsi(path), host))
        return 0;
    FILE* file = std::fopen(host.c_str(), "r");
    if (file == nullptr)
        return 0;
    std::vector<FrameLine> read;
    bool refused = false;
    {
        // sscanf takes its decimal separator from the locale; where that is a comma, reading
        // 0.0247 would stop at the point.
        krav::CLocaleScope cLocale;
        char line[650];
        for (int number = 1; std::fgets(line, sizeof line, file) != nullptr; ++number) {
            // A line longer than the buffer reads as several: all but the last are refused.
            FrameLine frame;
            const LineRead result = ReadFrameLine(line, frame);
            if (result == LineRead::Frame)
                read.push_back(frame);
            if (result != LineRead::Refused)
                continue;
            // Reading continues after a bad line, so that one call reports them all.
            refused = true;
            const std::string where = "line " + std::to_string(number);
            ReportGridError(GRID_FILE_INCORRECT, path, where.c_str());
        }
    }
    std::fclose(file);
    // A damaged table must not take the place of exact frames.
    if (refused)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    // A file with nothing but skipped lines also gets here; with clearFirst set it leaves an empty
    // list and the result 0.
    if (clearFirst)
        ClearAll();
    for (const FrameLine& line : read) {
        // A name already present has its fifteen values replaced and keeps its reference and
        // rotation convention. A name repeated within the file thus ends with the values of its
        // last line.
        CKRAVTerrestrialReferenceFrame* frame = GetTRFByName(line.name.c_str());
        if (frame == nullptr) {
            frame = new CKRAVTerrestrialReferenceFrame(line.name.c_str());
            m_frames.push_back(frame);
        }
        frame->SetParameters(line.values);
    }
    return m_frames.empty() ? 0 : 1;
}

// Writes everything to a temporary file and touches the old table only once that file is complete.
// A failure before then leaves the table in place.
int CKRAVTerrestrialReferenceFrameList::Save(const wchar_t* path) {
    if (path == nullptr)
        return 0;
    CKRAVFileUtil util;
    std::wstring folder = util.GetDirectory(path, 1);
    std::wstring title = util.GetFileTitle(path);
    std::wstring backup = folder + title + L".bak";
    std::wstring temporary = folder + L"~" + title + L".tmp";
    if (util.Exists(backup))
        util.Delete(backup);
    if (util.Exists(path))
        util.Copy(path, backup, 10240);

    std::string host;
    if (!krav::DeviceToHost(temporary, host))
        return 0;
    // Binary mode keeps the explicit \r\n as written; text mode on Windows would add a second \r.
    FILE* file = std::fopen(host.c_str(), "wb");
    if (file == nullptr)
        return 0;
    {
        krav::CLocaleScope cLocale;
        for (CKRAVTerrestrialReferenceFrame* frame : m_frames) {
            // Cut to the 254 characters that ReadFrameLine accepts in the name field.
            frame->m_ansiName = krav::ToAnsi(frame->GetName()).substr(0, 254);
            const double* p = frame->GetParameters();
            // %G writes six significant digits, enough for the built-in values such as 25.915;
            // longer values are rounded.
            std::fprintf(file, "%s\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\t%G\r\n",
                         frame->m_ansiName.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                         p[11], p[12], p[13], p[14]);
        }
    }
    // A temporary file that did not reach the disk whole must not replace the table.
    if (!util.Close(file))
        return 0;
    if (util.Exists(path))
        util.Delete(path);
    return util.Copy(temporary, path, util.m_chunkSize);
}

// The name is matched ignoring case, and the first call may load the list. The stored pointer is
// borrowed from the list, which resets it in ClearAll.
int SetWGS84As(const wchar_t* frameName, double epoch) {
    krav::LibraryGuard guard;
    if (frameName == nullptr)
        return 0;
    CKRAVTerrestrialReferenceFrameList* list = CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
    CKRAVTerrestrialReferenceFrame* frame = list ? list->GetTRFByName(frameName) : nullptr;
    if (frame == nullptr)
        return 0;
    krav::CurrentRealisation().frame = frame;
    krav::CurrentRealisation().epoch = epoch;
    return 1;
}

// Resets the epoch as well as the frame, whereas ClearAll drops the frame alone.
int SetWGS84AsDefault() {
    krav::LibraryGuard guard;
    krav::CurrentRealisation().frame = nullptr;
    krav::CurrentRealisation().epoch = 1980.0;
    return 0;
}
