/*
 * Keeps a small list of modem records in memory while holding its file locked, and stores it
 * transposed: line n of the file holds field n of all entries, separated by ";". Opening reads the
 * columns into the record block, AddOrUpdate changes the block only, and the destructor writes the
 * file back before releasing it. The format structs map a line number to a record field, so the
 * same template serves both files.
 */
#include "app/config/link_lists/modem_data_list.h"

#include "app/config/link_lists/link_fields.h"
#include "platform/files/device_root.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The line starting at `pos`: through a CR immediately followed by LF, or `limit` bytes, or to the
// end of the file.
std::string_view ModemLine(std::string_view bytes, size_t& pos, size_t limit) {
    const size_t start = pos;
    while (pos < bytes.size() && pos - start < limit) {
        const char c = bytes[pos++];
        // A lone LF does not end the line here, though ModemFields stops at it. The length test
        // keeps the look back at the CR inside this line.
        if (c == '\n' && pos - start >= 2 && bytes[pos - 2] == '\r')
            break;
    }
    return bytes.substr(start, pos - start);
}

// The fields of a line: each ends at ";", CR or LF, the first CR or LF ends the line, and the end
// of the line ends the last field (so a line ending in ";" holds one more, empty, field).
std::vector<std::string_view> ModemFields(std::string_view line) {
    // "a;;b" followed by CR LF gives "a", "" and "b". The result has at least one field, even for
    // a line holding nothing but its ending.
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ';') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        } else if (c == '\r' || c == '\n') {
            fields.push_back(line.substr(start, i - start));
            return fields;
        }
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool WriteWhole(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from `done`. An interrupted
        // call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

const wchar_t* const GprsFormat::kFileName = L"gprs_data.txt";
// The index is the line number in the file and must agree with the order in both Field functions
// and with kKeyLine. The context is handed over both when protecting and when unprotecting, so the
// two directions must keep using the same text.
const ModemColumn GprsFormat::kColumns[kLines] = {
    {L"gprs_data.txt PIN", true}, {L"gprs_data.txt access point", false}, {L"gprs_data.txt login", false},
    {L"gprs_data.txt password", true}};

char* GprsFormat::Field(Record& r, int line, size_t& width) {
    char* fields[] = {r.pin, r.accessPoint, r.login, r.password};
    const size_t widths[] = {sizeof r.pin, sizeof r.accessPoint, sizeof r.login, sizeof r.password};
    width = widths[line];
    return fields[line];
}

const char* GprsFormat::Field(const Record& r, int line) {
    const char* fields[] = {r.pin, r.accessPoint, r.login, r.password};
    return fields[line];
}

const wchar_t* const GsmFormat::kFileName = L"gsm_data.txt";
const ModemColumn GsmFormat::kColumns[kLines] = {{L"gsm_data.txt PIN", true}, {L"gsm_data.txt phone", false}};

char* GsmFormat::Field(Record& r, int line, size_t& width) {
    width = line == 0 ? sizeof r.pin : sizeof r.phone;
    return line == 0 ? r.pin : r.phone;
}

const char* GsmFormat::Field(const Record& r, int line) { return line == 0 ? r.pin : r.phone; }

// Open is called in the body because Read stores into m_records, which has to exist by then.
template <class Format> ModemDataList<Format>::ModemDataList() : m_records(new Record[kBlock]()) { Open(); }

template <class Format> ModemDataList<Format>::~ModemDataList() {
    // Without the lock the list lives in memory only and is dropped here, so a file held by
    // someone else is not overwritten. Closing comes last, to keep the lock until the new content
    // is in place.
    if (m_file.IsOpen())
        WriteBack();
    m_file.Close();
}

template <class Format> bool ModemDataList<Format>::Open() {
    // A second call while the file is open does not read again, which would overwrite entries
    // changed since.
    if (m_file.IsOpen() || !m_file.Open(Format::kFileName))
        return false;
    std::string bytes;
    if (m_file.ReadAll(bytes))
        Read(bytes);
    return true;
}

template <class Format> void ModemDataList<Format>::Read(std::string_view bytes) {
    size_t pos = 0;
    for (int line = 0; line < Format::kLines; ++line) {
        const std::string_view text = ModemLine(bytes, pos, kLineLimit);
        if (text.empty())
            break;
        const std::vector<std::string_view> fields = ModemFields(text);
        const ModemColumn& column = Format::kColumns[line];
        // Field k belongs to record k; fields beyond the 100 records are ignored.
        for (size_t k = 0; k < fields.size() && k < static_cast<size_t>(kBlock); ++k) {
            size_t width = 0;
            char* field = Format::Field(m_records[k], line, width);
            if (column.secret)
                linklists::SetField(field, width, linklists::UnprotectColumn(fields[k], column.context));
            else
                linklists::SetField(field, width, fields[k]);
        }
        // Each line sets the count anew, so the last line read decides it.
        m_count = fields.size() < static_cast<size_t>(kBlock) ? static_cast<int>(fields.size()) : kBlock;
    }
}

template <class Format> void ModemDataList<Format>::AddOrUpdate(const Record& record) {
    const char* key = Format::Field(record, Format::kKeyLine);
    if (key[0] == '\0')
        return;
    // A known key is replaced in place and keeps its position. A new one goes to the end, or is
    // silently dropped when the list is full.
    for (int i = 0; i < m_count; ++i) {
        if (std::strcmp(Format::Field(m_records[i], Format::kKeyLine), key) == 0) {
            m_records[i] = record;
            return;
        }
    }
    if (m_count < kMaxAdded)
        m_records[m_count++] = record;
}

template <class Format> void ModemDataList<Format>::CopyAll(Record* buffer, int& count) const {
    // The whole block is copied whatever the count, so `buffer` needs room for kBlock records.
    for (int i = 0; i < kBlock; ++i)
        buffer[i] = m_records[i];
    count = m_count;
}

template <class Format> bool ModemDataList<Format>::WriteBack() {
    std::string lines[Format::kLines];
    // An empty list gives an empty file. Bare line endings would be read back as one blank entry.
    for (int line = 0; m_count > 0 && line < Format::kLines; ++line) {
        const ModemColumn& column = Format::kColumns[line];
        for (int i = 0; i < m_count; ++i) {
            // Separators stand between values only, as a trailing ";" would read back as one more
            // entry.
            if (i > 0)
                lines[line] += ';';
            const char* value = Format::Field(m_records[i], line);
            std::string protectedValue;
            if (!column.secret)
                lines[line] += value;
            else if (linklists::ProtectColumn(value, column.context, protectedValue))
                lines[line] += protectedValue;
            else
                return false; // never a secret in the clear: the old file stays
        }
        // The last line has no ending. For a single entry with an empty password it has no bytes
        // at all; Read then stops early and keeps the count of 1 from the line before.
        if (line + 1 < Format::kLines)
            lines[line] += "\r\n";
    }
    return files::WriteFileAtomically(m_file.HostPath(), [&lines](int fd) {
        for (const std::string& line : lines)
            if (!WriteWhole(fd, line))
                return false;
        return true;
    });
}

// The member bodies are visible only here, so each format needs its instantiation here, matching
// the extern declaration in the header.
template class ModemDataList<GprsFormat>;
template class ModemDataList<GsmFormat>;
