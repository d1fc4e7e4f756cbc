// Column tokens: small codecs, each bound to one value of a logged point (a member of its
// position, one attribute slot, or one member of its GpsData), that read the value from a field
// text, print it to a file or format it into a buffer. A ColumnSet maps column titles to tokens;
// the GNSS-quality set formats the automatic quality attributes of the current fix, the point
// export set drives the import and export of delimited point files whose columns the user picks
// by title.
//
// Numbers are read and written in the C locale. A token touches only the record that holds its
// value; the other two arguments may be null. Failures are results, never messages: a field that
// holds no number leaves the member as it was.
#pragma once

#include "app/map/attribute_value.h"
#include "app/map/map_point.h"
#include "app/storage/gps_data.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

class JobCoordSystem;

namespace CsvToken {

// The longest text any token formats, with its terminator: a text attribute's 250 characters.
inline constexpr std::size_t kFormatCapacity = kAttributeTextLength + 1;

class Token {
public:
    Token() = default;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    virtual ~Token() = default;

    // Reads the field [first, last) into the token's value.
    virtual bool Parse(const wchar_t* first, const wchar_t* last, MapPoint* point, AttributeValue* values,
                       GpsData* data) = 0;
    // Prints the value to a file in the ANSI code page; false when the value has no text to give
    // (see Print) or the write fails.
    bool Write(std::FILE* file, const MapPoint* point, const AttributeValue* values, const GpsData* data);
    // Prints the value into `buffer`, terminated. Unlike the device's tokens this one is told the
    // buffer's size and fails, leaving an empty text, when the value does not fit: a number read
    // from an imported file (1e300, say) prints far longer than any caller's buffer.
    virtual bool Format(wchar_t* buffer, std::size_t capacity, const MapPoint* point, const AttributeValue* values,
                        const GpsData* data);

protected:
    // The value as text; false when the token has nothing valid to print.
    virtual bool Print(std::wstring& text, const MapPoint* point, const AttributeValue* values,
                       const GpsData* data) = 0;
};

// The job's coordinate system that the RMS tokens convert with and the export set asks whether it
// is geographic: that of the current job document, or null when the main window shows none. The
// program installs its source at start; without one there is no current job.
using JobSystemSource = JobCoordSystem* (*)();
void SetJobSystemSource(JobSystemSource source);
JobCoordSystem* CurrentJobSystem();

// Titles to tokens; titles match exactly (case counts). The set owns its tokens.
class ColumnSet {
public:
    ColumnSet();
    ColumnSet(const ColumnSet&) = delete;
    ColumnSet& operator=(const ColumnSet&) = delete;

    // Inserts the pair, replacing a token of the same title.
    void Add(const std::wstring& title, std::unique_ptr<Token> token);
    // The token of the title, or the set's "NotUsed" token; never null.
    Token& Find(const std::wstring& title) const;
    const std::wstring& DefaultColumn() const { return defaultColumn_; }

private:
    std::wstring defaultColumn_;
    std::map<std::wstring, std::unique_ptr<Token>> tokens_;
    std::unique_ptr<Token> notUsed_;
};

// Satellites, PDOP, Status, HRMS, VRMS of the current fix.
std::unique_ptr<ColumnSet> CreateGnssQualityTokens();
// Every column the point exchange knows; X and Y print with 8 decimals when the current job is
// geographic at the moment the set is built, else with 3 (also when there is no job).
std::unique_ptr<ColumnSet> CreatePointExportTokens();

} // namespace CsvToken
