/*
 * Moves survey points between a storage and delimited text. Import cuts each line into fields with
 * a FieldSplitter and hands them, in column order, to the tokens, which together fill one point,
 * one set of attribute values and one GPS record; these are stored only after the last column has
 * parsed. Export goes the other way: it reads a feature into the same three holders and lets the
 * tokens write from them.
 */
#include "app/forms/survey_text_exchange.h"

#include "app/map/vector_storage.h"
#include "app/storage/csv/csv_token.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

#include <cstring>

FieldSplitter::FieldSplitter(wchar_t separator, const wchar_t* line, std::size_t length)
    : separator_(separator), line_(line), end_of_line_(length) {}

void FieldSplitter::FindEnd() {
    end_ = start_;
    while (end_ < end_of_line_ && line_[end_] != separator_)
        ++end_;
}

void FieldSplitter::First() {
    start_ = 0;
    FindEnd();
}

void FieldSplitter::Next() {
    // The last field ends at end_of_line_, with no separator to step over, so start_ stops there
    // and AtEnd() turns true. For "a,b" start_ runs 0, 2, 3; for "a,b," it runs 0, 2, 4.
    start_ = end_ < end_of_line_ ? end_ + 1 : end_of_line_;
    FindEnd();
}

namespace {

// Lines are read as the survey files are, at most 2047 characters at a time.
constexpr int kLineBuffer = 2048;

// Stores the line when every column received a field that parses.
bool ImportLine(VectorStorage& storage, const std::wstring& line, wchar_t separator, const SurveyColumns& columns) {
    MapPoint point{0, 0, 0};
    GpsData data{};
    AttributeValues values{};
    FieldSplitter fields(separator, line.c_str(), line.size());
    fields.First();
    for (CsvToken::Token* column : columns) {
        if (fields.AtEnd())
            return false;
        if (!column->Parse(fields.FieldStart(), fields.FieldEnd(), &point, values, &data))
            return false;
        fields.Next();
    }
    return storage.AddPoint(point, values, &data) == 1;
}

} // namespace

int ImportSurveyText(VectorStorage* storage, const std::wstring& path, wchar_t separator,
                     const SurveyColumns& columns) {
    if (storage == nullptr || columns.empty())
        return 0;
    files::UniqueFile file(files::OpenFile(path, "r"));
    if (!file)
        return 0;
    int count = 0;
    char buffer[kLineBuffer];
    while (std::fgets(buffer, kLineBuffer, file.get()) != nullptr) {
        // strcspn returns the string's length when it finds no line end, so a last line without
        // one stays whole.
        buffer[std::strcspn(buffer, "\r\n")] = '\0';
        if (ImportLine(*storage, text::AnsiToWide(buffer), separator, columns))
            ++count;
    }
    return count;
}

int ExportSurveyText(VectorStorage* storage, const std::wstring& path, wchar_t separator,
                     const SurveyColumns& columns) {
    if (storage == nullptr || columns.empty() || storage->GetFeatureCount() <= 0)
        return 0;
    files::UniqueFile file(files::OpenFile(path, "w"));
    if (!file)
        return 0;
    const std::string between = text::WideToAnsi(std::wstring(1, separator));
    FILE* out = file.get();
    bool written = false;
    int count = 0;
    const int features = storage->GetFeatureCount();
    for (int feature = 0; feature < features; ++feature) {
        MapPoint point{};
        GpsData data{};
        AttributeValues values{};
        // An unreadable feature is skipped before the line feed is written, so it leaves no blank
        // line behind.
        if (storage->GetPoint(feature, point) != 1 || storage->ReadAttributes(feature, values, &data) != 1)
            continue;
        if (written && std::fputc('\n', out) == EOF)
            break;
        // Set before the columns are written, so the record after one that broke off still starts
        // on its own line.
        written = true;
        bool whole = true;
        for (std::size_t c = 0; c < columns.size() && whole; ++c) {
            if (c > 0 && std::fwrite(between.data(), 1, between.size(), out) != between.size())
                whole = false;
            else
                whole = columns[c]->Write(out, &point, values, &data);
        }
        if (whole)
            ++count;
    }
    return count;
}
