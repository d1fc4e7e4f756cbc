// The survey text import on any file with a few column sets and separators: it never stores more
// points than the file has lines, and what it counts is what the storage holds.
#include "app/forms/survey_text_exchange.h"

#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::vector<std::vector<const wchar_t*>> kColumnSets = {
    {L"Id", L"X", L"Y"},
    {L"Id", L"Description", L"X", L"Y", L"Z", L"Date", L"Time"},
    {L"NotUsed", L"Satellites", L"PDOP", L"Status", L"HRMS", L"VRMS", L"Occupation time"},
    {L"X"},
};
const wchar_t kSeparators[] = {L',', L';', L'\t', L' '};

bool Ready() {
    static const bool ready = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-survey-fuzz-XXXXXX").string();
        return mkdtemp(pattern.data()) != nullptr && files::SetDeviceRoot(pattern);
    }();
    return ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || !Ready())
        return 0;
    const auto& names = kColumnSets[data[0] % kColumnSets.size()];
    const wchar_t separator = kSeparators[(data[0] / kColumnSets.size()) % 4];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!files::WriteBinaryFile(L"\\in.txt", bytes))
        std::abort();
    static std::unique_ptr<CsvToken::ColumnSet> tokens = CsvToken::CreatePointExportTokens();
    SurveyColumns columns;
    for (const wchar_t* name : names)
        columns.push_back(&tokens->Find(name));
    SurveyStorage storage(L"\\job.csv");
    if (storage.Create(kGeometryPoint, 1) != 1)
        std::abort();
    const int count = ImportSurveyText(&storage, L"\\in.txt", separator, columns);
    // A line longer than the read buffer is read in pieces, each a line of its own.
    const long lines = std::count(bytes.begin(), bytes.end(), '\n') + 1 + static_cast<long>(bytes.size() / 2047);
    if (count < 0 || count > lines || storage.GetFeatureCount() != count)
        std::abort();
    return 0;
}
