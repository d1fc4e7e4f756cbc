/*
 * Turns the text of a calibration point list into logged references and back. Reading splits the
 * text into lines, and ParseLine cuts each one from its right end, because a name may contain
 * commas while the eleven numbers after it do not. Numbers that do not scan become 0 and a line
 * with too few commas is dropped without an error, so a damaged file still yields its readable
 * points.
 */
#include "app/coordsys/calibration_point_list.h"

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"

#include <array>
#include <charconv>
#include <memory>
#include <vector>

namespace {

constexpr int kNumberFields = 11;

std::string_view SkipBlanks(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    return field;
}

// Leading blanks skipped; what does not scan counts 0, as the C runtime's conversions do.
double ToDouble(std::string_view field) {
    field = SkipBlanks(field);
    // from_chars takes a minus sign but no plus, so the plus is removed first. It stops at the
    // first character that does not fit and leaves value alone on failure: " +12.5x" gives 12.5
    // and "abc" gives 0.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    double value = 0.0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

// Stops at the first character that is not a digit, so "1.0" reads as 1.
int ToInt(std::string_view field) {
    field = SkipBlanks(field);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

void ParseLine(std::string_view line, CKLGRLoggedReferenceArray& points) {
    // The commas that end the name and the ten numbers after it, found from the right.
    std::array<std::size_t, kNumberFields> commas{};
    std::size_t end = line.size();
    for (int k = kNumberFields - 1; k >= 0; --k) {
        // With a comma in the first column end becomes 0, and end - 1 would wrap around and search
        // the whole line again; the test ends the search instead.
        const std::size_t comma = end == 0 ? std::string_view::npos : line.rfind(',', end - 1);
        if (comma == std::string_view::npos)
            return;
        commas[static_cast<std::size_t>(k)] = comma;
        end = comma;
    }
    std::array<std::string_view, kNumberFields> fields;
    for (int k = 0; k < kNumberFields; ++k) {
        const std::size_t from = commas[static_cast<std::size_t>(k)] + 1;
        // The last number has no comma after it and runs to the end of the line.
        const std::size_t to = k + 1 < kNumberFields ? commas[static_cast<std::size_t>(k + 1)] : line.size();
        fields[static_cast<std::size_t>(k)] = line.substr(from, to - from);
    }
    auto point = std::make_unique<CKLGRLoggedReference>();
    point->m_name = text::AnsiToWide(line.substr(0, commas[0]));
    point->m_use = ToInt(fields[0]);
    point->m_local = CKRAVGeoPos(ToDouble(fields[1]), ToDouble(fields[2]), ToDouble(fields[3]));
    point->m_horizontalResidual = ToDouble(fields[4]);
    point->m_verticalResidual = ToDouble(fields[5]);
    point->m_gnss = CKRAVGeoPos(ToDouble(fields[6]), ToDouble(fields[7]), ToDouble(fields[8]));
    point->m_horizontalRms = ToDouble(fields[9]);
    point->m_verticalRms = ToDouble(fields[10]);
    points.Add(point.release());
}

} // namespace

std::wstring CalibrationPointListPath(const std::wstring& jobPath) {
    const std::size_t dot = jobPath.rfind(L'.');
    return (dot == std::wstring::npos ? std::wstring() : jobPath.substr(0, dot + 1)) + L"cpl";
}

void ParseCalibrationPointList(std::string_view text, CKLGRLoggedReferenceArray& points) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        // Without a newline find gives npos and substr takes all that is left, so a last line
        // without a line end is read too.
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ParseLine(line, points);
    }
}

std::string FormatCalibrationPointList(const CKLGRLoggedReferenceArray& points) {
    std::string out;
    for (int i = 0; i < points.GetSize(); ++i) {
        const CKLGRLoggedReference& p = *points[i];
        out += text::WideToAnsi(p.m_name);
        // Coordinates keep three decimals and the two residuals five, so an easting of 1234.56789
        // reads back as 1234.568. The padding in front of the numbers is what SkipBlanks removes
        // on reading.
        out +=
            text::Format(", %1d, %13.3lf, %13.3lf, %8.3lf, %8.5lf, %8.5lf, %13.3lf, %13.3lf, %8.3lf, %6.3lf, %6.3lf\n",
                         p.m_use, p.m_local.x, p.m_local.y, p.m_local.z, p.m_horizontalResidual, p.m_verticalResidual,
                         p.m_gnss.x, p.m_gnss.y, p.m_gnss.z, p.m_horizontalRms, p.m_verticalRms);
    }
    return out;
}

bool ReadCalibrationPointList(const std::wstring& path, CKLGRLoggedReferenceArray& points) {
    std::string bytes;
    if (!files::ReadAnsiTextFile(path, bytes))
        return false;
    ParseCalibrationPointList(bytes, points);
    return true;
}

bool WriteCalibrationPointList(const std::wstring& path, const CKLGRLoggedReferenceArray& points) {
    return files::WriteAnsiTextFile(path, FormatCalibrationPointList(points));
}
