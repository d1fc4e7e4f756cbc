/*
 * Loads, edits and saves lists of servers, one text row per entry below a header line. Load passes
 * the file's bytes to Read, which looks at the first line to choose between the row layout and the
 * older one stored column by column; Save writes the row layout only, so an older file is
 * converted by its first save. The format structs parse and write single rows and decide when two
 * entries are equal, while the template keeps the order and the limit of 100. Changes stay in
 * memory until Save is called.
 */
#include "app/config/link_lists/server_data_list.h"

#include "app/config/link_lists/link_fields.h"
#include "platform/files/device_root.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using linklists::LeadingInteger;
using linklists::NextLine;
using linklists::SetField;

// Rows and the header line are read as at most 511 bytes, as the lists have always been; a full
// row with its password protected stays below that.
constexpr size_t kLineLimit = 511;
// The older layouts consider at most this much of each field.
constexpr size_t kOlderFieldLimit = 511;
const wchar_t* const kPasswordContext = L"ntrip_data.txt password";

bool ReadHostFile(const std::wstring& devicePath, std::string& bytes, bool& opened) {
    std::string host;
    opened = false;
    if (!files::ToHostPath(devicePath, host))
        return false;
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return false;
    opened = true;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The text between separator `k` (0: the line start) and the next ";", or npos-terminated rest.
struct Fields {
    std::string_view line;
    // The position of the n-th ";" (1-based), npos when there is none.
    size_t Separator(int n) const {
        // Each call counts from the line start: in "a;b;c" Separator(1) is 1, Separator(2) is 3
        // and Separator(3) is npos. Here npos also means that nothing was found yet, so the first
        // search begins at 0.
        size_t at = std::string_view::npos;
        for (int i = 0; i < n; ++i) {
            at = line.find(';', at == std::string_view::npos ? 0 : at + 1);
            if (at == std::string_view::npos)
                return at;
        }
        return at;
    }
};

// The fields of one older-layout line (CR ignored), each cut to kOlderFieldLimit bytes.
std::vector<std::string> OlderFields(std::string_view line) {
    // Starting with one field means that an empty line yields one empty value, not none; the
    // callers test for an empty line themselves.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == ';')
            fields.emplace_back();
        else if (fields.back().size() < kOlderFieldLimit)
            fields.back() += c;
    }
    return fields;
}

// The older layout's line `index`: true with the line when it ends in LF, or (allowEnd) at the end.
bool OlderLine(std::string_view bytes, size_t& pos, bool allowEnd, std::string_view& line) {
    // The line returned keeps its LF, which OlderFields skips. On failure `pos` and `line` are
    // left untouched.
    const size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) {
        if (!allowEnd)
            return false;
        line = pos < bytes.size() ? bytes.substr(pos) : std::string_view{};
        pos = bytes.size();
        return true;
    }
    line = bytes.substr(pos, lf + 1 - pos);
    pos = lf + 1;
    return true;
}

} // namespace

const wchar_t* const DipFormat::kFileName = L"dip_data.txt";
const char* const DipFormat::kHeader = "Dip data. Version";
const wchar_t* const NtripFormat::kFileName = L"ntrip_data.txt";
const char* const NtripFormat::kHeader = "Ntrip data. Version";

bool DipFormat::ReadRow(std::string_view line, Record& record) {
    const Fields f{line};
    const size_t first = f.Separator(1), second = f.Separator(2);
    if (first == std::string_view::npos || second == std::string_view::npos)
        return false;
    // The row counts as complete only with a CR after the second ";", so a row cut off by the
    // length limit or the end of the file is refused. For "a;b;80" with CR LF the separators are
    // at 1 and 3, and LeadingInteger stops at the CR with port 80.
    const std::string_view rest = line.substr(second + 1);
    if (rest.find('\r') == std::string_view::npos)
        return false;
    SetField(record.name, line.substr(0, first));
    SetField(record.host, line.substr(first + 1, second - first - 1));
    record.port = LeadingInteger(rest);
    return true;
}

bool DipFormat::WriteRow(const Record& r, std::string& out) {
    out += r.name;
    out += ';';
    out += r.host;
    out += ';';
    out += std::to_string(r.port);
    out += "\r\n";
    return true;
}

bool DipFormat::ReadOlderLayout(std::string_view bytes, std::vector<Record>& entries) {
    size_t pos = 0;
    std::string_view hosts, ports;
    // The first line holds the hosts and must end in LF; the second holds the ports and may be
    // absent.
    if (!OlderLine(bytes, pos, false, hosts))
        return false;
    for (const std::string& host : OlderFields(hosts)) {
        if (host.empty() || entries.size() >= ServerDataList<DipFormat>::kMaxEntries)
            continue;
        Record r;
        // This layout has no names, so the host serves as the name too.
        SetField(r.host, host);
        SetField(r.name, host);
        entries.push_back(r);
    }
    if (entries.empty())
        return false;
    OlderLine(bytes, pos, true, ports);
    const std::vector<std::string> values = OlderFields(ports);
    // Surplus values are ignored, and entries without a value keep port 0.
    for (size_t k = 0; k < entries.size() && k < values.size() && !ports.empty(); ++k)
        entries[k].port = LeadingInteger(values[k]);
    return true;
}

bool DipFormat::Matches(const Record& a, const Record& b) {
    // Hosts are compared byte by byte, so a difference in case makes two entries.
    return std::strcmp(a.host, b.host) == 0 && a.port == b.port;
}

bool NtripFormat::ReadRow(std::string_view line, Record& record) {
    const Fields f{line};
    // Indexed by the 1-based separator number, so at[0] stays unused. between(n) is the text from
    // the n-th ";" to the next one: between(1) is the host, between(4) the password column.
    size_t at[6] = {};
    for (int n = 1; n <= 5; ++n)
        if ((at[n] = f.Separator(n)) == std::string_view::npos)
            return false;
    // The mount point ends at the first CR after the fifth ";"; without one the row is refused as
    // incomplete.
    const size_t cr = line.find('\r', at[5] + 1);
    if (cr == std::string_view::npos)
        return false;
    auto between = [&](int n) { return line.substr(at[n] + 1, at[n + 1] - at[n] - 1); };
    SetField(record.name, line.substr(0, at[1]));
    SetField(record.host, between(1));
    record.port = LeadingInteger(between(2));
    SetField(record.login, between(3));
    // Unprotecting comes before the cut to the field width, because the protected text must be
    // taken whole.
    SetField(record.password, linklists::UnprotectColumn(between(4), kPasswordContext));
    SetField(record.mountPoint, line.substr(at[5] + 1, cr - at[5] - 1));
    return true;
}

bool NtripFormat::WriteRow(const Record& r, std::string& out) {
    std::string password;
    // The password is protected before anything is appended, so a failure leaves `out` without
    // half a row.
    if (!linklists::ProtectColumn(r.password, kPasswordContext, password))
        return false;
    out += r.name;
    out += ';';
    out += r.host;
    out += ';';
    out += std::to_string(r.port);
    out += ';';
    out += r.login;
    out += ';';
    out += password;
    out += ';';
    out += r.mountPoint;
    out += "\r\n";
    return true;
}

bool NtripFormat::ReadOlderLayout(std::string_view bytes, std::vector<Record>& entries) {
    size_t pos = 0;
    std::string_view lines[5];
    // Five lines in fixed order: hosts, ports, logins, passwords, mount points. The first four
    // must end in LF; only the last may end with the file.
    for (int n = 0; n < 5; ++n)
        if (!OlderLine(bytes, pos, n == 4, lines[n]))
            return false;
    // Empty hosts keep their place here, so value k of each later line still belongs to entry k.
    for (const std::string& host : OlderFields(lines[0])) {
        if (entries.size() >= ServerDataList<NtripFormat>::kMaxEntries)
            break;
        Record r;
        SetField(r.host, host);
        SetField(r.name, host);
        entries.push_back(r);
    }
    for (int n = 1; n < 5; ++n) {
        // Only the last line can be empty, since the others contain at least their LF. Its entries
        // then keep an empty mount point.
        if (lines[n].empty())
            continue;
        const std::vector<std::string> values = OlderFields(lines[n]);
        for (size_t k = 0; k < entries.size() && k < values.size(); ++k) {
            Record& r = entries[k];
            if (n == 1)
                r.port = LeadingInteger(values[k]);
            else if (n == 2)
                SetField(r.login, values[k]);
            else if (n == 3)
                SetField(r.password, linklists::UnprotectColumn(values[k], kPasswordContext));
            else
                SetField(r.mountPoint, values[k]);
        }
    }
    return true;
}

bool NtripFormat::Matches(const Record& a, const Record& b) {
    // Both passwords are plain text in the records, so the comparison does not depend on their
    // protected form in the file.
    return std::strcmp(a.host, b.host) == 0 && a.port == b.port && std::strcmp(a.login, b.login) == 0 &&
           std::strcmp(a.password, b.password) == 0 && std::strcmp(a.mountPoint, b.mountPoint) == 0;
}

template <class Format> bool ServerDataList<Format>::Load() {
    // Cleared before the file is touched, so that a failed load does not leave the previous
    // entries behind.
    m_entries.clear();
    std::string bytes;
    bool opened = false;
    if (!ReadHostFile(Format::kFileName, bytes, opened))
        return false;
    return Read(bytes);
}

template <class Format> bool ServerDataList<Format>::Read(std::string_view bytes) {
    m_entries.clear();
    if (bytes.empty())
        return true;
    size_t pos = 0;
    const std::string_view first = NextLine(bytes, pos, kLineLimit);
    const size_t headerLength = std::strlen(Format::kHeader);
    // Only the text before the version number is compared, and at least one more byte must follow
    // it. The version itself is not evaluated.
    if (first.size() > headerLength && first.substr(0, headerLength) == Format::kHeader) {
        while (static_cast<int>(m_entries.size()) < kMaxEntries) {
            const std::string_view line = NextLine(bytes, pos, kLineLimit);
            if (line.empty())
                break;
            Record r;
            // A row that does not parse is passed over and the reading goes on, so one damaged row
            // does not cost the rest.
            if (Format::ReadRow(line, r))
                m_entries.push_back(r);
        }
        return true;
    }
    // The layout gets all the bytes again, as its first line is data and not a header. It may have
    // added entries before failing, hence the clearing.
    if (!Format::ReadOlderLayout(bytes, m_entries)) {
        m_entries.clear();
        return false;
    }
    return true;
}

template <class Format> bool ServerDataList<Format>::Save() const {
    std::string bytes = std::string(Format::kHeader) + " 1\r\n";
    // All rows are built in memory first. If one password cannot be protected, the save ends
    // before the file is touched.
    for (const Record& r : m_entries)
        if (!Format::WriteRow(r, bytes))
            return false;
    std::string host;
    return files::ToHostPath(Format::kFileName, host) && files::WriteFileAtomically(host, bytes);
}

template <class Format> void ServerDataList<Format>::AddEntry(bool atFront, const Record& record) {
    if (atFront && !m_entries.empty()) {
        m_entries.insert(m_entries.begin(), record);
        if (static_cast<int>(m_entries.size()) > kMaxEntries)
            m_entries.pop_back();
        return;
    }
    // A front insert into an empty list equals an append and comes here too. Appending to 100
    // entries makes 101, and the first one is then removed.
    m_entries.push_back(record);
    if (static_cast<int>(m_entries.size()) > kMaxEntries) {
        if (atFront)
            m_entries.pop_back();
        else
            m_entries.erase(m_entries.begin());
    }
}

template <class Format> void ServerDataList<Format>::ReplaceAt(int index, const Record& record) {
    // An index out of range is ignored here, whereas GetAt does not check its index.
    if (index >= 0 && index < GetCount())
        m_entries[static_cast<size_t>(index)] = record;
}

template <class Format> void ServerDataList<Format>::RemoveAt(int index, int count) {
    if (index < 0 || count <= 0 || index >= GetCount())
        return;
    // The range is clipped to the list: with 5 entries, RemoveAt(3, 10) removes entries 3 and 4.
    const int end = index + count < GetCount() ? index + count : GetCount();
    m_entries.erase(m_entries.begin() + index, m_entries.begin() + end);
}

// `name` is written only on a match and keeps its old content when -1 is returned.
template <class Format> int ServerDataList<Format>::Find(const Record& record, std::string* name) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (Format::Matches(m_entries[static_cast<size_t>(i)], record)) {
            if (name != nullptr)
                *name = m_entries[static_cast<size_t>(i)].name;
            return i;
        }
    }
    return -1;
}

// The template bodies are compiled only here; another format needs its line here and its extern
// declaration in the header.
template class ServerDataList<DipFormat>;
template class ServerDataList<NtripFormat>;
