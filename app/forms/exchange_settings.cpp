/*
 * Reads and writes the text exchange's settings as ANSI lines: the separator line first, then one
 * field name a line. Reading filters the names against ExchangeFieldNames, so a name missing from
 * that list can be written but is not read back.
 */
#include "app/forms/exchange_settings.h"

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLineBuffer = 2048;

// fgets takes at most 2047 bytes, so a longer line comes back in pieces over several calls. A last
// line without a line end is still returned.
bool ReadLine(std::FILE* file, std::wstring& line) {
    char buffer[kLineBuffer];
    if (std::fgets(buffer, kLineBuffer, file) == nullptr)
        return false;
    std::size_t length = std::strlen(buffer);
    if (length > 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n')
        length -= 2;
    else if (length > 0 && buffer[length - 1] == '\n')
        length -= 1;
    line = text::AnsiToWide(std::string_view(buffer, length));
    return true;
}

bool WriteLine(std::FILE* file, const std::wstring& line) {
    const std::string bytes = text::WideToAnsi(line) + '\n';
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

const std::vector<std::wstring>& ExchangeFieldNames() {
    static const std::vector<std::wstring> names = {
        L"Id",     L"Description", L"X",    L"Y",    L"Z",    L"Satellites",      L"PDOP",
        L"Status", L"HRMS",        L"VRMS", L"Date", L"Time", L"Occupation time", kNotUsedField};
    return names;
}

bool ReadExchangeSettings(std::FILE* file, ExchangeSettings& settings) {
    settings = {};
    if (file == nullptr || !ReadLine(file, settings.separatorLine))
        return false;
    const auto& known = ExchangeFieldNames();
    std::wstring name;
    // Unknown names are skipped without failing the read; order and duplicates are kept as in the
    // file.
    while (ReadLine(file, name))
        if (std::find(known.begin(), known.end(), name) != known.end())
            settings.names.push_back(name);
    return true;
}

bool ReadExchangeSettings(const std::wstring& path, ExchangeSettings& settings) {
    files::UniqueFile file(files::OpenFile(path, "r"));
    // Cleared here too, because a file that does not open never reaches the other overload.
    settings = {};
    return file && ReadExchangeSettings(file.get(), settings);
}

bool WriteExchangeSettings(const std::wstring& path, const ExchangeSettings& settings) {
    files::UniqueFile file(files::OpenFile(path, "w"));
    if (!file || !WriteLine(file.get(), settings.separatorLine))
        return false;
    for (const std::wstring& name : settings.names)
        if (!WriteLine(file.get(), name))
            return false;
    // Closing flushes the buffered bytes, so a write error may show only here. release() gives up
    // ownership first, or the file would be closed twice.
    return std::fclose(file.release()) == 0;
}
