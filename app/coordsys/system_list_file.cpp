/*
 * Turns list-file bytes into wide texts and back, always a whole file at a time. Reading loads the
 * bytes and then splits them; writing joins all lines in memory first, so a line over the limit is
 * found before the old file is touched.
 */
#include "app/coordsys/system_list_file.h"

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

namespace coordsys {

std::vector<std::wstring> SplitListLines(std::string_view bytes) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const bool terminated = end != std::string_view::npos;
        if (!terminated)
            end = bytes.size();
        // The last line is measured as if it ended like the others, so no line the device could
        // not have written with its terminator gets through.
        const size_t withTerminator = end - start + 1;
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // The start has already moved on, so skipping cannot stall the loop. A skipped line leaves
        // no empty entry, and later lines move up one index.
        if (withTerminator > kMaxListLineBytes)
            continue;
        // The CR goes first: in "WKT;\r" the ";" is only last once the CR is off.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.back() == ';')
            line.remove_suffix(1);
        lines.push_back(text::AnsiToWide(line));
    }
    return lines;
}

bool ReadListFile(const std::wstring& devicePath, std::vector<std::wstring>& lines) {
    lines.clear();
    std::string bytes;
    if (!files::ReadBinaryFile(devicePath, bytes))
        return false;
    lines = SplitListLines(bytes);
    return true;
}

bool WriteListFile(const std::wstring& devicePath, const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const std::wstring& line : lines) {
        const std::string ansi = text::WideToAnsi(line);
        // Counted in ANSI bytes, not wide characters: 2045 bytes of text plus ";" and the line
        // feed make exactly 2047.
        if (ansi.size() + 2 > kMaxListLineBytes)
            return false;
        bytes += ansi;
        bytes += ";\n";
    }
    return files::WriteBinaryFile(devicePath, bytes);
}

} // namespace coordsys
