/*
 * Wraps an axis record and writes it as well-known text. Plain records come in through
 * CopyAxisInfo and are compared through EqualAxisInfo, so the rules for both lie in those
 * functions. GetWKT lets FormatWKT write into one static buffer that the axes share, under the
 * library mutex.
 */
#include "coordinates/objects/axis_info.h"

#include "coordinates/objects/info_base.h"
#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];

// Code 3 gives East; code 7 or -1 gives OTHER, as code 0 does.
const wchar_t* OrientationWord(int orientation) {
    static const wchar_t* const words[] = {L"OTHER", L"North", L"South", L"East", L"West", L"Up", L"Down"};
    return orientation >= 0 && orientation <= 6 ? words[orientation] : words[0];
}
} // namespace

CTULMAxisInfo::CTULMAxisInfo() : m_Info{CS_AO_Other, {}} {}

CTULMAxisInfo::CTULMAxisInfo(const wchar_t* name, int orientation) : m_Info{orientation, {}} {
    TULMCopyText(m_Info.Name, name);
}

CTULMAxisInfo::CTULMAxisInfo(const CS_AxisInfo& source) : CTULMAxisInfo() {
    CopyAxisInfo(&m_Info, &source);
}

// The default constructor runs first, so a null source leaves a defined axis: CS_AO_Other with an
// empty name.
CTULMAxisInfo::CTULMAxisInfo(const CS_AxisInfo* source) : CTULMAxisInfo() {
    CopyAxisInfo(&m_Info, source);
}

CTULMAxisInfo::CTULMAxisInfo(const CTULMAxisInfo& other) : m_Info(other.m_Info) {}

CTULMAxisInfo::~CTULMAxisInfo() = default;

const wchar_t* CTULMAxisInfo::GetWKT() const {
    // FormatWKT takes the same mutex again, so it has to be one that a thread can lock twice.
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

CTULMAxisInfo& CTULMAxisInfo::operator=(const CTULMAxisInfo& other) {
    m_Info = other.m_Info;
    return *this;
}

CTULMAxisInfo& CTULMAxisInfo::operator=(const CS_AxisInfo& source) {
    CopyAxisInfo(&m_Info, &source);
    return *this;
}

CTULMAxisInfo& CTULMAxisInfo::operator=(const CS_AxisInfo* source) {
    CopyAxisInfo(&m_Info, source);
    return *this;
}

unsigned char CTULMAxisInfo::operator==(const CS_AxisInfo& other) const {
    return EqualAxisInfo(&m_Info, &other) ? 1 : 0;
}

unsigned char CTULMAxisInfo::operator==(const CS_AxisInfo* other) const {
    return EqualAxisInfo(&m_Info, other) ? 1 : 0;
}

unsigned char CTULMAxisInfo::operator!=(const CS_AxisInfo& other) const {
    return EqualAxisInfo(&m_Info, &other) ? 0 : 1;
}

unsigned char CTULMAxisInfo::operator!=(const CS_AxisInfo* other) const {
    return EqualAxisInfo(&m_Info, other) ? 0 : 1;
}

void CTULMAxisInfo::SetName(const wchar_t* name) {
    TULMCopyText(m_Info.Name, name);
}

wchar_t* CTULMAxisInfo::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    // The text is composed in scratch and then handed to the caller's buffer by Finish, which gets
    // the limit. Name Northing with orientation 1 gives AXIS["Northing",North].
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"AXIS[\"").Text(m_Info.Name).Text(L"\",").Text(OrientationWord(m_Info.Orientation)).Text(L"]");
    return wkt.Finish(buffer, limit);
}
