// The edit's two readers on any text (bytes taken as UTF-8-free code units): an angle they accept
// is a number within the limits, and formatting it gives a text that reads back to it. The field
// scan that the edit makes while the user types reads every text the display reader accepts.
#include "app/forms/geo_coordinate_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i < size; ++i)
        text += data[i] == 0xB0 ? L'\u00B0' : static_cast<wchar_t>(data[i]);
    const bool latitude = size > 0 && (data[0] & 1) != 0;
    const wchar_t positive = latitude ? L'N' : L'E', negative = latitude ? L'S' : L'W';
    const double limit = latitude ? 90.0 : 180.0;
    double angles[2] = {0, 0};
    const bool parsed[2] = {ParseLatLonText(text, angles[0], positive, negative, 1) == 1,
                            ParseGeoEditText(text, angles[1], positive, negative)};
    GeoEditFields fields;
    if (ScanGeoEditFields(text, fields) != true && parsed[0])
        std::abort();
    for (int k = 0; k < 2; ++k) {
        if (!parsed[k])
            continue;
        if (!std::isfinite(angles[k]) || std::fabs(angles[k]) > limit)
            std::abort();
        double back = 0;
        if (ParseLatLonText(FormatGeoCoordinate(angles[k], positive, negative), back, positive, negative, 1) != 1 ||
            std::fabs(back - angles[k]) > 1e-8)
            std::abort();
    }
    return 0;
}
