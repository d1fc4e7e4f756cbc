/*
 * Keeps a GPX track file that is complete after each successful write, by overwriting its closing
 * lines with the new point and writing them again behind it. The writer holds one of two states,
 * one that ignores points and one that owns the open file, and forwards its calls to it under a
 * lock. The active state splits a template into header, point format and footer, checks the
 * format, then continues an existing track in a new segment or creates one. Its insert position
 * ties these steps together: it is the byte offset where the footer begins and the next point
 * goes.
 */
#include "app/receiver/position/gpx_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// With the terminating zero this gives a buffer of 512 characters; fgets returns a longer line in
// pieces.
constexpr int kTemplateLineLength = 511;
constexpr size_t kPointLength = 127;

bool Contains(const std::string& line, const char* what) {
    return line.find(what) != std::string::npos;
}

// The file is written in binary with the device's text line ends (CR LF), so that every position
// the writer keeps is an exact byte offset; the bytes are those a text-mode stream would write.
std::string ToFileBytes(const std::string& text) {
    return files::ToAnsiTextBytes(text);
}

// Empty text counts as written: fwrite returns 0 for a size of 0, which would otherwise look like
// a failure.
bool WriteText(FILE* file, const std::string& text) {
    const std::string bytes = ToFileBytes(text);
    return bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
}

// The digits of a width or precision from `i` on (i moves past them), saturating above a point.
size_t ReadCount(const std::string& format, size_t& i) {
    // Once the count is above 127 further digits are skipped, so it cannot overflow: 2147483647 is
    // read as 2, 21, 214 and stays at 214, which the caller refuses. A width of 127 passes.
    size_t count = 0;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
        count = count > kPointLength ? count : count * 10 + static_cast<size_t>(format[i] - '0');
    return count;
}

} // namespace

// Accepts a format only if it takes exactly three doubles followed by six ints, the arguments
// AddPoint passes. A variadic call cannot check this itself, and a template that asks for other
// types or more values would read arguments that are not there.
bool CheckGpxPointFormat(const std::string& format, std::string& problem) {
    int floats = 0, integers = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        const size_t start = i++;
        // A doubled percent sign prints one and takes no argument; the loop's own step moves past
        // the second.
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
            ++i;
        // A point is cut to its first kPointLength characters, so a wider field or a longer
        // precision only costs memory (a width of 2147483647 would ask for 2 GB).
        const size_t width = ReadCount(format, i);
        // Without a point the precision counts as 0, as it does for a point with no digits after
        // it.
        const size_t precision = i < format.size() && format[i] == '.' ? ReadCount(format, ++i) : 0;
        if (width > kPointLength || precision > kPointLength) {
            problem = "the conversion at offset " + std::to_string(start) + " asks for more than " +
                      std::to_string(kPointLength) + " characters";
            return false;
        }
        std::string length;
        while (i < format.size() && std::strchr("hlLqjztIw", format[i]) != nullptr)
            length += format[i++];
        // Reached when the text ends inside a conversion, as in "%5" at the very end; reading the
        // conversion character would go past the string.
        if (i >= format.size()) {
            problem = "the conversion at offset " + std::to_string(start) + " is not complete";
            return false;
        }
        const char conversion = format[i];
        const std::string spec = format.substr(start, i + 1 - start);
        if (std::strchr("fFeEgGaA", conversion) != nullptr) {
            // Once an integer has been seen, or three floats, another float would be matched with
            // an argument of the wrong type.
            if (integers > 0 || floats == 3) {
                problem = "the floating conversion " + spec + " is out of place";
                return false;
            }
            // For floating conversions "l" changes nothing, while "L" would make the formatter
            // read a long double.
            if (!length.empty() && length != "l") {
                problem = "the conversion " + spec + " does not take a double";
                return false;
            }
            ++floats;
        } else if (std::strchr("diuoxX", conversion) != nullptr) {
            if (floats < 3 || integers == 6) {
                problem = "the integer conversion " + spec + " is out of place";
                return false;
            }
            // "h" and "hh" are accepted because a short or char argument is passed as an int
            // anyway; "l" or "ll" could read a wider value than was passed.
            if (!length.empty() && length != "h" && length != "hh") {
                problem = "the conversion " + spec + " does not take an int";
                return false;
            }
            ++integers;
        } else {
            // An asterisk for width or precision also ends here, since it is neither flag nor
            // digit; it would take an extra int. "%s" and "%n" would treat a number as a pointer.
            problem = "the conversion " + spec + " is not allowed (only the three coordinates and six time fields)";
            return false;
        }
    }
    // The tests above stop a surplus; this one catches a shortage, including the empty format of a
    // template without a "<trkpt" line.
    if (floats != 3 || integers != 6) {
        problem = "it holds " + std::to_string(floats) + " floating and " + std::to_string(integers) +
                  " integer conversions instead of 3 and 6";
        return false;
    }
    return true;
}

class GpxWriter::Inactive : public GpxWriter::Impl {
public:
    void AddPoint(const GpsData*) override {}
    bool IsActive() const override { return false; }
};

class GpxWriter::Active : public GpxWriter::Impl {
public:
    // A failure leaves file_ null and the reason in error_. The object still counts as active, so
    // points are dropped silently until the writer is switched off and on again.
    explicit Active(const std::wstring& path) {
        if (!LoadTemplate())
            return;
        // Reopen comes first because Create truncates the file; it runs only when there is no
        // track that can be continued.
        if (!Reopen(path) && !Create(path))
            error_ = L"The GPX track \"" + path + L"\" cannot be written.";
    }
    ~Active() override {
        if (file_ != nullptr)
            std::fclose(file_);
    }

    bool IsActive() const override { return true; }
    std::wstring Error() const override { return error_; }

    void AddPoint(const GpsData* data) override {
        if (file_ == nullptr || data == nullptr)
            return;
        // Goes back to where the footer begins, so the point overwrites it. The seek is also what
        // C requires when a stream opened for update turns from reading to writing.
        if (std::fseek(file_, insertPosition_, SEEK_SET) != 0)
            return;
        // Order and types match what CheckGpxPointFormat enforces; the casts make each time field
        // an int whatever its type in the record.
        std::string point =
            text::Format(pointFormat_.c_str(), data->latitude, data->longitude, data->altitude,
                         static_cast<int>(data->year), static_cast<int>(data->month), static_cast<int>(data->day),
                         static_cast<int>(data->hour), static_cast<int>(data->minute), static_cast<int>(data->second));
        if (point.size() > kPointLength)
            point.resize(kPointLength);
        WriteText(file_, point);
        // The offset is taken between point and footer. If the footer began at 400 and the point
        // takes 91 bytes in the file, the next point goes to 491.
        insertPosition_ = std::ftell(file_);
        WriteText(file_, footer_);
        std::fflush(file_);
    }

private:
    bool LoadTemplate() {
        const std::wstring templateFile = files::GpxTemplateFile();
        files::UniqueFile file(files::OpenFile(templateFile, "r"));
        if (!file) {
            error_ = L"The GPX template \"" + templateFile + L"\" cannot be read.";
            return false;
        }
        // The part only moves forward, and a line is classified before it is appended: the
        // "<trkpt" line opens the point format and the "</trkseg>" line opens the footer. A point
        // may thus span several lines.
        enum { kHeader, kPoint, kFooter } part = kHeader;
        char buffer[kTemplateLineLength + 1];
        while (std::fgets(buffer, sizeof buffer, file.get()) != nullptr) {
            const std::string line(buffer);
            if (part == kHeader && Contains(line, "<trkpt"))
                part = kPoint;
            // The line also stays in the header, which opens the first segment; this copy opens a
            // further one when an existing track is continued.
            if (part == kHeader && Contains(line, "<trkseg>"))
                segmentStart_ = line;
            if (part != kFooter && Contains(line, "</trkseg>"))
                part = kFooter;
            (part == kHeader ? header_ : part == kPoint ? pointFormat_ : footer_) += line;
        }
        std::string problem;
        if (!CheckGpxPointFormat(pointFormat_, problem)) {
            error_ = L"The GPX template \"" + templateFile + L"\" is refused: its point format " +
                     text::Utf8ToWide(problem) + L".";
            std::fprintf(stderr, "%s\n", text::WideToUtf8(error_).c_str());
            return false;
        }
        return true;
    }

    bool Create(const std::wstring& path) {
        FILE* file = files::OpenFile(path, "wb");
        if (file == nullptr)
            return false;
        WriteText(file, header_);
        // The offset is read before the footer is written, so the first point will replace the
        // footer.
        const long insert = std::ftell(file);
        WriteText(file, footer_);
        // Closing flushes what is still buffered, so a failed write can show up here. The file is
        // then opened again for update, which keeps its contents.
        if (std::fclose(file) != 0)
            return false;
        file_ = files::OpenFile(path, "r+b");
        insertPosition_ = insert;
        return file_ != nullptr;
    }

    bool Reopen(const std::wstring& path) {
        // This mode does not create a missing file; the open fails and the caller goes on to
        // Create.
        file_ = files::OpenFile(path, "r+b");
        if (file_ == nullptr)
            return false;
        // Search from where the footer begins first (its length as written, line ends converted),
        // then the whole file.
        if (std::fseek(file_, -static_cast<long>(ToFileBytes(footer_).size()), SEEK_END) != 0)
            std::fseek(file_, 0, SEEK_SET);
        // In a track written with the same template the footer's first line holds the closing tag,
        // so the short search finds it without reading the points.
        if (StartSegment())
            return true;
        // Needed when the end of the file does not match this template's footer, for example after
        // the template was changed.
        std::fseek(file_, 0, SEEK_SET);
        if (StartSegment())
            return true;
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }

    // After the last "</trkseg>" from the current position on: a new segment start and the footer.
    bool StartSegment() {
        // The offset is taken after the line has been read, so it points just behind the closing
        // tag's line. Later matches replace earlier ones, and -1 means there was none.
        long found = -1;
        char buffer[kTemplateLineLength + 1];
        while (std::fgets(buffer, sizeof buffer, file_) != nullptr)
            if (std::strstr(buffer, "</trkseg>") != nullptr)
                found = std::ftell(file_);
        if (found < 0)
            return false;
        // The new segment start and the whole footer overwrite the lines that closed the file,
        // which leaves an empty segment ready for points.
        std::fseek(file_, found, SEEK_SET);
        WriteText(file_, segmentStart_);
        insertPosition_ = std::ftell(file_);
        WriteText(file_, footer_);
        std::fflush(file_);
        return true;
    }

    std::string header_, pointFormat_, footer_, segmentStart_; // UTF-8, lines ending "\n"
    FILE* file_ = nullptr;
    long insertPosition_ = 0;
    std::wstring error_;
};

// One of the two states is set here and only ever replaced, so the other methods call it without a
// null test.
GpxWriter::GpxWriter(const wchar_t* path) {
    CriticalSection::Lock lock(lock_);
    if (path != nullptr)
        state_ = std::make_unique<Active>(path);
    else
        state_ = std::make_unique<Inactive>();
}

GpxWriter::~GpxWriter() = default;

// Does nothing when the writer is already in the wanted state, so switching on twice starts no
// second segment, and another path takes effect only after switching off. A change always goes
// between the two kinds, so two active states never hold the file at once.
void GpxWriter::Enable(const wchar_t* path) {
    CriticalSection::Lock lock(lock_);
    if (state_->IsActive() == (path != nullptr))
        return;
    if (path != nullptr)
        state_ = std::make_unique<Active>(path);
    else
        state_ = std::make_unique<Inactive>();
}

// The lock keeps the state, and the file it owns, from being replaced by Enable on another thread
// while a point is being written.
void GpxWriter::AddPoint(const GpsData* data) {
    CriticalSection::Lock lock(lock_);
    state_->AddPoint(data);
}

bool GpxWriter::IsActive() {
    CriticalSection::Lock lock(lock_);
    return state_->IsActive();
}

std::wstring GpxWriter::Error() {
    CriticalSection::Lock lock(lock_);
    return state_->Error();
}
