#include "coordinates/transform/grids/ggrs87_grid.h"

#include "coordinates/transform/grids/grid_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// The next line of the text without its line end; false at the end of the text.
bool NextLine(const std::string& text, size_t& position, std::string& line) {
    if (position >= text.size())
        return false;
    const size_t end = text.find('\n', position);
    const size_t stop = end == std::string::npos ? text.size() : end;
    line.assign(text, position, stop - position);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    position = stop + 1;
    return true;
}

// A decimal number with an optional sign and decimal point at the start of the text; its length.
size_t NumberAt(const char* begin, const char* end, double& value) {
    const char* p = begin;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const char* digits = p;
    while (p < end && ((*p >= '0' && *p <= '9') || *p == '.'))
        ++p;
    if (p == digits)
        return 0;
    // from_chars takes no leading '+'; it reads in the C locale whatever the user's is.
    const char* first = *begin == '+' ? begin + 1 : begin;
    const auto parsed = std::from_chars(first, p, value, std::chars_format::fixed);
    return parsed.ec == std::errc() && parsed.ptr == p ? static_cast<size_t>(p - begin) : 0;
}

template <class T> bool HeaderValue(const std::string& text, size_t& position, T& value) {
    std::string line;
    if (!NextLine(text, position, line))
        return false;
    const char* p = line.c_str();
    const char* end = p + line.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const auto parsed = std::from_chars(p, end, value);
    return parsed.ec == std::errc();
}

} // namespace

void CKRAVGGRS87GridFile::Clear() {
    m_values.clear();
    m_values.shrink_to_fit();
    m_loaded = false;
    m_rows = m_columns = 0;
}

int CKRAVGGRS87GridFile::Load(const std::wstring& path) {
    if (m_loaded)
        return 1;
    std::string text;
    if (path.empty() || !krav::ReadWholeDeviceFile(path, text))
        return 0;
    size_t position = 0;
    int rows, columns;
    double spacing, north, east;
    if (!HeaderValue(text, position, rows) || !HeaderValue(text, position, columns) ||
        !HeaderValue(text, position, spacing) || !HeaderValue(text, position, north) ||
        !HeaderValue(text, position, east))
        return 0;
    // More nodes than the text could hold values for is a damaged header.
    if (rows < 2 || columns < 2 || static_cast<double>(rows) * columns > static_cast<double>(text.size()) ||
        !(spacing > 0.0) || !std::isfinite(north) || !std::isfinite(east))
        return 0;
    std::vector<std::int16_t> values(static_cast<size_t>(rows) * columns, 0);
    std::string line;
    for (int row = 0; row < rows; ++row) {
        if (!NextLine(text, position, line))
            return 0;
        const char* p = line.c_str();
        const char* end = p + line.size();
        for (int column = 0; column < columns; ++column) {
            // The value's separator: the grids' own files begin a line with the value itself, so
            // the line's first character is skipped only when it is a separator.
            if (p < end && (p != line.c_str() || IsSeparator(*p)))
                ++p;
            while (p < end && IsSeparator(*p))
                ++p;
            double value;
            const size_t length = NumberAt(p, end, value);
            if (length == 0)
                break;
            const double scaled = value > 0.0 ? std::trunc(value * 100.0 + 0.5) : std::trunc(value * 100.0 - 0.5);
            // Values beyond what the 16-bit nodes hold cannot be kept: the grid is refused.
            if (scaled < -32768.0 || scaled > 32767.0)
                return 0;
            values[static_cast<size_t>(row) * columns + column] = static_cast<std::int16_t>(scaled);
            p += length;
            if (end - p < 4 && column != columns - 1)
                break;
        }
    }
    m_rows = rows;
    m_columns = columns;
    m_spacing = spacing;
    m_northOrigin = north;
    m_eastOrigin = east;
    m_values = std::move(values);
    m_loaded = true;
    return 1;
}

double CKRAVGGRS87GridFile::Interpolate(double easting, double northing, int& found) const {
    found = 0;
    if (!m_loaded || !(m_eastOrigin <= easting && easting < m_eastOrigin + (m_columns - 1) * m_spacing &&
                       m_northOrigin <= northing && northing < m_northOrigin + (m_rows - 1) * m_spacing))
        return 0.0;
    const double x = (easting - m_eastOrigin) / m_spacing, y = (northing - m_northOrigin) / m_spacing;
    // Rounding may put a point just inside the east or north edge onto the last node.
    const int i = std::min(static_cast<int>(x), m_columns - 2), j = std::min(static_cast<int>(y), m_rows - 2);
    const double fx = x - i, fy = y - j;
    const double answer = (((1.0 - fy) * Node(j, i) + fy * Node(j + 1, i)) * (1.0 - fx) +
                           ((1.0 - fy) * Node(j, i + 1) + fy * Node(j + 1, i + 1)) * fx) *
                          0.0001;
    found = 1;
    return answer;
}

int CKRAVGGRS87Grid::Open() {
    const int east = m_dE.Load(m_dE.m_path);
    const int north = m_dN.Load(m_dN.m_path);
    return east && north ? 1 : 0;
}
