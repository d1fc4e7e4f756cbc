/*
 * Converts single CSV fields to and from the members of a point, its attribute values and its GPS
 * data. A ColumnSet maps a header title to a Token; a field is read with the token's Parse and
 * written with Write or Format, which both rest on its Print. A token uses only the record its
 * column belongs to, and that pointer must not be null. The current job is reached through one
 * function pointer that SetJobSystemSource installs; it sets the unit of HRMS and VRMS and the
 * decimals of X and Y.
 */
#include "app/storage/csv/csv_token.h"

#include "app/receiver/position/job_coord_system.h"
#include "app/storage/csv/fix_status.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <type_traits>

namespace CsvToken {

namespace {

std::atomic<JobSystemSource> jobSystemSource{nullptr};

// The copy ends the text where the field ends, so a scan cannot run on into the next column. A
// null or empty range gives an empty string, from which the number columns read nothing and report
// failure.
std::wstring FieldText(const wchar_t* first, const wchar_t* last) {
    return first != nullptr && last > first ? std::wstring(first, last) : std::wstring();
}

// Reads up to three "%d" numbers separated as the format says; each number read is stored into
// its 16-bit member alone. True when at least one was read.
template <size_t N> bool ParseNumbers(const std::wstring& field, const wchar_t* format, uint16_t* const (&members)[N]) {
    // All four addresses are passed whatever the format; a shorter format leaves the rest unused.
    // A partial field counts: "12:30" read as a time stores hour 12 and minute 30, leaves second
    // and millisecond as they were and returns true.
    int values[4] = {};
    const int read = text::Scan(field.c_str(), format, &values[0], &values[1], &values[2], &values[3]);
    for (int i = 0; i < read && i < static_cast<int>(N); ++i)
        *members[i] = static_cast<uint16_t>(values[i]);
    return read >= 1;
}

class Coordinate : public Token {
public:
    Coordinate(double MapPoint::*member, const wchar_t* print) : member_(member), print_(print) {}

    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint* point, AttributeValue*, GpsData*) override {
        double value = 0;
        // Infinity and NaN are words that a number scan may accept, so they are turned away before
        // the point is touched.
        if (text::Scan(FieldText(first, last).c_str(), L"%lf", &value) != 1 || !std::isfinite(value))
            return false;
        point->*member_ = value;
        return true;
    }

protected:
    bool Print(std::wstring& text, const MapPoint* point, const AttributeValue*, const GpsData*) override {
        text = text::Format(print_.c_str(), point->*member_);
        return true;
    }

private:
    double MapPoint::*member_;
    std::wstring print_;
};

// One numeric member of GpsData with its scan and print formats. A 16-bit member is scanned and
// printed as an int, a float printed as a double, as the C runtime's variadic calls pass them.
template <typename T> class Gps : public Token {
    using ScanType = std::conditional_t<std::is_same_v<T, uint16_t>, int, T>;
    using PrintType =
        std::conditional_t<std::is_same_v<T, float>, double, std::conditional_t<std::is_same_v<T, uint16_t>, int, T>>;

public:
    Gps(T GpsData::*member, const wchar_t* scan, const wchar_t* print) : member_(member), scan_(scan), print_(print) {}

    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint*, AttributeValue*, GpsData* data) override {
        // Scanned into a local of the format's size: "%d" stores an int, which would overrun a
        // 16-bit member. A failed scan leaves the member as it was.
        ScanType value{};
        if (text::Scan(FieldText(first, last).c_str(), scan_.c_str(), &value) != 1)
            return false;
        data->*member_ = static_cast<T>(value);
        return true;
    }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue*, const GpsData* data) override {
        text = text::Format(print_.c_str(), static_cast<PrintType>(data->*member_));
        return true;
    }

private:
    T GpsData::*member_;
    std::wstring scan_;
    std::wstring print_;
};

// The member's type is deduced, but the scan format is not checked against it: "%d" belongs to a
// 16-bit member, "%f" to a float and "%lf" to a double.
template <typename T> std::unique_ptr<Token> MakeGps(T GpsData::*member, const wchar_t* scan, const wchar_t* print) {
    return std::make_unique<Gps<T>>(member, scan, print);
}

// HRMS or VRMS: metres in the record, the job's linear unit in the file.
class Rms : public Token {
public:
    explicit Rms(float GpsData::*member) : member_(member) {}

    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint*, AttributeValue*, GpsData* data) override {
        float value = 0;
        if (text::Scan(FieldText(first, last).c_str(), L"%f", &value) != 1)
            return false;
        data->*member_ = value;
        JobCoordSystem* job = CurrentJobSystem();
        if (job == nullptr)
            return false; // stays in the file's unit: there is no job to say which unit that is
        // MetresToLinearUnit(1.0) is the number of units in a metre. In a job in centimetres that
        // is 100, so "2.5" is stored as 0.025 m, and Print gives "2.500" again.
        data->*member_ = static_cast<float>(value / job->MetresToLinearUnit(1.0));
        return true;
    }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue*, const GpsData* data) override {
        // The job is asked for at each call, so a token made under one job follows the next.
        // Without a job nothing is printed, as the figure would have no unit.
        JobCoordSystem* job = CurrentJobSystem();
        if (job == nullptr)
            return false;
        const float value = static_cast<float>(job->MetresToLinearUnit(data->*member_));
        text = text::Format(L"%.3f", static_cast<double>(value));
        return true;
    }

private:
    float GpsData::*member_;
};

class Date : public Token {
public:
    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint*, AttributeValue*, GpsData* data) override {
        uint16_t* const members[] = {&data->year, &data->month, &data->day};
        return ParseNumbers(FieldText(first, last), L"%d-%d-%d", members);
    }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue*, const GpsData* data) override {
        text = text::Format(L"%04d-%02d-%02d", int{data->year}, int{data->month}, int{data->day});
        return !text.empty();
    }
};

// The milliseconds are written with three digits: "09:05:03.7" would read back as 700 ms in every
// program that takes the part after the point as a fraction of a second. Reading is unchanged, so
// a "%d" reader still gets 7 from ".007".
class Time : public Token {
public:
    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint*, AttributeValue*, GpsData* data) override {
        uint16_t* const members[] = {&data->hour, &data->minute, &data->second, &data->millisecond};
        return ParseNumbers(FieldText(first, last), L"%d:%d:%d.%d", members);
    }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue*, const GpsData* data) override {
        text = text::Format(L"%02d:%02d:%02d.%03d", int{data->hour}, int{data->minute}, int{data->second},
                            int{data->millisecond});
        return !text.empty();
    }
};

class Status : public Token {
public:
    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint*, AttributeValue*, GpsData* data) override {
        data->status = FixStatusFromName(FieldText(first, last));
        return true;
    }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue*, const GpsData* data) override {
        text = FixStatusName(data->status);
        return !text.empty(); // status 0 has no name, so it counts as not printed
    }
};

class TextAttribute : public Token {
public:
    explicit TextAttribute(int slot) : slot_(slot) {}

    bool Parse(const wchar_t* first, const wchar_t* last, MapPoint*, AttributeValue* values, GpsData*) override {
        SetAttributeText(values[slot_], FieldText(first, last));
        return true;
    }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue* values, const GpsData*) override {
        const wchar_t* value = values[slot_].text;
        // A text that fills all kAttributeTextLength characters may have no terminator, so the
        // search stops there.
        text.assign(value, std::find(value, value + kAttributeTextLength, L'\0'));
        return true;
    }

private:
    int slot_;
};

// Stands in for titles a set does not know: any field is accepted and dropped, and an empty text
// is printed successfully, so an unfamiliar column keeps its place in a line without failing it.
class NotUsed : public Token {
public:
    bool Parse(const wchar_t*, const wchar_t*, MapPoint*, AttributeValue*, GpsData*) override { return true; }

protected:
    bool Print(std::wstring& text, const MapPoint*, const AttributeValue*, const GpsData*) override {
        text.clear();
        return true;
    }
};

void AddQualityColumns(ColumnSet& set) {
    set.Add(L"Satellites", MakeGps(&GpsData::satellites, L"%d", L"%d"));
    set.Add(L"PDOP", MakeGps(&GpsData::pdop, L"%f", L"%.1f"));
    set.Add(L"Status", std::make_unique<Status>());
    set.Add(L"HRMS", std::make_unique<Rms>(&GpsData::hrms));
    set.Add(L"VRMS", std::make_unique<Rms>(&GpsData::vrms));
}

} // namespace

// False means either that the token could not print, in which case the file is untouched, or that
// the write came up short. An empty text is a success that writes no bytes. Separators are left to
// the caller.
bool Token::Write(std::FILE* file, const MapPoint* point, const AttributeValue* values, const GpsData* data) {
    std::wstring text;
    if (!Print(text, point, values, data))
        return false;
    const std::string bytes = text::WideToAnsi(text);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool Token::Format(wchar_t* buffer, std::size_t capacity, const MapPoint* point, const AttributeValue* values,
                   const GpsData* data) {
    if (capacity == 0)
        return false;
    buffer[0] = L'\0';
    std::wstring text;
    // All or nothing: "12.500" has 6 characters and needs a capacity of 7 with its terminator; in
    // 6 the buffer stays empty rather than holding a cut number that still looks valid.
    if (!Print(text, point, values, data) || text.size() >= capacity)
        return false;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

void SetJobSystemSource(JobSystemSource source) {
    jobSystemSource.store(source);
}

JobCoordSystem* CurrentJobSystem() {
    // Loaded once, so the pointer tested is the one called even if the source is exchanged in
    // between.
    JobSystemSource source = jobSystemSource.load();
    return source != nullptr ? source() : nullptr;
}

ColumnSet::ColumnSet() : defaultColumn_(L"NotUsed"), notUsed_(std::make_unique<NotUsed>()) {}

void ColumnSet::Add(const std::wstring& title, std::unique_ptr<Token> token) {
    // A title added twice keeps the later token and destroys the earlier, which ends references
    // that Find gave out for it.
    tokens_.insert_or_assign(title, std::move(token));
}

Token& ColumnSet::Find(const std::wstring& title) const {
    auto it = tokens_.find(title);
    return it != tokens_.end() ? *it->second : *notUsed_;
}

std::unique_ptr<ColumnSet> CreateGnssQualityTokens() {
    auto set = std::make_unique<ColumnSet>();
    AddQualityColumns(*set);
    return set;
}

std::unique_ptr<ColumnSet> CreatePointExportTokens() {
    JobCoordSystem* job = CurrentJobSystem();
    // Geographic coordinates are degrees: 0.001 degree of latitude is about 111 m, while the
    // eighth decimal is about 1 mm. The choice is fixed when the set is made, so a set has to be
    // made anew when the job changes kind.
    const wchar_t* horizontal = job != nullptr && job->IsGeographic() ? L"%.8lf" : L"%.3lf";
    auto set = std::make_unique<ColumnSet>();
    // These two titles are tied to attribute slots 0 and 1, so the values array must hold the
    // point's id and description there.
    set->Add(L"Id", std::make_unique<TextAttribute>(0));
    set->Add(L"Description", std::make_unique<TextAttribute>(1));
    set->Add(L"X", std::make_unique<Coordinate>(&MapPoint::x, horizontal));
    set->Add(L"Y", std::make_unique<Coordinate>(&MapPoint::y, horizontal));
    set->Add(L"Z", std::make_unique<Coordinate>(&MapPoint::z, L"%.3lf"));
    AddQualityColumns(*set);
    set->Add(L"Date", std::make_unique<Date>());
    set->Add(L"Time", std::make_unique<Time>());
    set->Add(L"Occupation time", MakeGps(&GpsData::occupationTime, L"%d", L"%d"));
    set->Add(L"Latitude", MakeGps(&GpsData::latitude, L"%lf", L"%.8f"));
    set->Add(L"Longitude", MakeGps(&GpsData::longitude, L"%lf", L"%.8lf"));
    set->Add(L"Altitude", MakeGps(&GpsData::altitude, L"%lf", L"%.3lf"));
    set->Add(L"Delta X ECEF", MakeGps(&GpsData::deltaX, L"%lf", L"%.3lf"));
    set->Add(L"Delta Y ECEF", MakeGps(&GpsData::deltaY, L"%lf", L"%.3lf"));
    set->Add(L"Delta Z ECEF", MakeGps(&GpsData::deltaZ, L"%lf", L"%.3lf"));
    const std::pair<const wchar_t*, uint16_t GpsData::*> dateParts[] = {{L"Year", &GpsData::year},
                                                                        {L"Month", &GpsData::month},
                                                                        {L"Day", &GpsData::day},
                                                                        {L"Hour", &GpsData::hour},
                                                                        {L"Minute", &GpsData::minute},
                                                                        {L"Second", &GpsData::second},
                                                                        {L"Millisecond", &GpsData::millisecond}};
    // These columns share their members with Date and Time, so when a line has both, the one
    // parsed later wins. They print without padding: minute 5 is "5" here and "05" in Time.
    for (const auto& [title, member] : dateParts)
        set->Add(title, MakeGps(member, L"%d", L"%d"));
    set->Add(L"Antenna height", MakeGps(&GpsData::antennaHeight, L"%lf", L"%.3lf"));
    set->Add(L"Offset distance", MakeGps(&GpsData::offsetDistance, L"%lf", L"%.3lf"));
    set->Add(L"Offset bearing", MakeGps(&GpsData::offsetBearing, L"%lf", L"%.1lf"));
    return set;
}

} // namespace CsvToken
