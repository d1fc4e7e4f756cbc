// A survey shapefile job's ".wkt" side file from the fuzzer's bytes, beside a job made once: the
// job opens with the side file's first line (its line break dropped, as far as the map keeps) as
// its coordinate system, whatever the bytes, and never with more.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/storage/shape/survey_shape_file.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

namespace {

bool Setup() {
    fuzz_support::DeviceRoot();
    SurveyShapeFile job(1);
    return job.Save(L"\\job.shp") == 1;
}

// What the job should read: the first line of the file read as text (a CR before LF dropped), at
// most the reader's 2047 bytes, up to a zero byte.
std::wstring FirstLine(const std::string& raw) {
    const std::string bytes = files::FromAnsiTextBytes(raw);
    if (bytes.empty())
        return {};
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string::npos ? bytes.size() : end + 1;
    std::string line = bytes.substr(0, std::min(length, std::size_t(2047)));
    line = line.substr(0, line.find('\0'));
    std::wstring wide = text::AnsiToWide(line);
    if (!wide.empty() && wide.back() == L'\n')
        wide.pop_back();
    wide.resize(std::min(wide.size(), std::size_t(Map::kWktLength - 1)));
    return wide.substr(0, wide.find(L'\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    fuzz_support::Check(ready);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz_support::WriteDeviceFile(L"\\job.wkt", bytes);
    SurveyShapeFile job(0);
    fuzz_support::Check(job.Open(L"\\job.shp") == 1);
    fuzz_support::Check(std::wstring(job.GetCoordinateSystem()) == FirstLine(bytes));
    return 0;
}
