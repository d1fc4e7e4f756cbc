#include "app/storage/osm/osm_reader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "app/storage/osm/osm_map.h"
#include "platform/files/file_modes.h"
#include "platform/text/parse.h"
#include "platform/text/utf8.h"

namespace Osm {

namespace {

// The longest numeric value read, in UTF-16 code units as the device counted them.
constexpr std::size_t kNumberLength = 256;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// UTF-16 code units of UTF-8 text: one per sequence, two for a four-byte one.
std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            ++units;
        if (c >= 0xF0)
            ++units;
    }
    return units;
}

// The usual coordinate, [blanks][sign]digits[.digits] ended by the text's end or by a character
// that continues no number, read exactly as the full C-locale reading would: with m below 2^53 and
// k at most 22, m and 10^k are exact doubles and m / 10^k is one correctly rounded division,
// which is the correctly rounded value. False for any other form, left to the full reading.
bool ReadPlainDecimal(std::string_view text, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    int decimals = 0;
    if (p < end && *p == '.')
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++decimals)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    // 19 digits cannot overflow the mantissa; an exponent marker may start an exponent.
    if (digits + decimals == 0 || digits + decimals > 19 || decimals > 22 || mantissa > (std::uint64_t(1) << 53))
        return false;
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D'))
        return false;
    const double magnitude = static_cast<double>(mantissa) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Whether a NUL-ended name is the literal; unrolled for the few short names read, and stopping at
// the first difference, so never past the name's end.
template <std::size_t N> bool IsName(const char* name, const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (name[i] != literal[i])
            return false;
    return true;
}

} // namespace

std::int64_t ParseElementId(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Up to 18 digits cannot leave the range: the usual id is read without the checks below.
    std::size_t end = at;
    while (end < text.size() && end - at < 19 && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end - at < 19) {
        std::int64_t magnitude = 0;
        for (; at < end; ++at)
            magnitude = magnitude * 10 + (text[at] - '0');
        return negative ? -magnitude : magnitude;
    }
    // Accumulated as a negative number, whose range reaches the lowest id.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        if (value < (lowest + digit) / 10)
            saturated = true;
        if (!saturated)
            value = value * 10 - digit;
    }
    if (saturated)
        return negative ? lowest : std::numeric_limits<std::int64_t>::max();
    if (negative)
        return value;
    return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

double ParseCoordinate(std::string_view text) {
    double value = 0;
    if (ReadPlainDecimal(text, value))
        return value;
    return text::StrToD(std::string(text).c_str());
}

namespace Sax {

class ContentHandler : public xml::SaxHandler {
public:
    explicit ContentHandler(Map& map) : map_(map) {}

    void StartElement(std::string_view name, const xml::SaxAttributes& attributes) override {
        const Name element = NameOf(name);
        if (element == Name::kNd) {
            if (!wayOpen_)
                return;
            ElementId ref = 0;
            if (const int at = Index(attributes, "ref"); at >= 0)
                ReadId(attributes, at, ref);
            // Resolved when the way ends, the first node meanwhile on its way from memory: ways
            // start anywhere in the table, and the rest of their nodes mostly follow that one.
            if (refs_.empty())
                map_.PrefetchNode(ref);
            refs_.push_back(ref);
        } else if (element == Name::kNode) {
            OpenTags();
            // One walk over the attributes; the first of each name counts.
            int id = -1, longitude = -1, latitude = -1;
            for (int i = attributes.Count() - 1; i >= 0; --i) {
                if (attributes.InNamespace(i))
                    continue;
                const char* local = attributes.LocalName(i);
                if (IsName(local, "id"))
                    id = i;
                else if (IsName(local, "lon"))
                    longitude = i;
                else if (IsName(local, "lat"))
                    latitude = i;
            }
            if (id >= 0)
                ReadId(attributes, id, id_);
            longitude_ = 0;
            latitude_ = 0;
            if (longitude >= 0)
                ReadNumber(attributes, longitude, longitude_);
            if (latitude >= 0)
                ReadNumber(attributes, latitude, latitude_);
            nodeOpen_ = true;
        } else if (element == Name::kTag) {
            if (!tagsOpen_)
                return;
            // The scratch tags keep their texts' buffers from element to element.
            if (tagCount_ == tags_.size())
                tags_.emplace_back();
            Tag& tag = tags_[tagCount_++];
            tag.key.clear();
            tag.value.clear();
            int key = -1, value = -1;
            for (int i = attributes.Count() - 1; i >= 0; --i) {
                if (attributes.InNamespace(i))
                    continue;
                const char* local = attributes.LocalName(i);
                if (IsName(local, "k"))
                    key = i;
                else if (IsName(local, "v"))
                    value = i;
            }
            if (key >= 0)
                ReadText(attributes.RawValue(key), tag.key);
            if (value >= 0)
                ReadText(attributes.RawValue(value), tag.value);
        } else if (element == Name::kWay) {
            refs_.clear();
            way_.refs.clear();
            way_.points.clear();
            ClearExtent(way_.box);
            wayOpen_ = true;
            OpenTags();
            if (const int at = Index(attributes, "id"); at >= 0)
                ReadId(attributes, at, id_);
        }
    }

    void EndElement(std::string_view name) override {
        const Name element = NameOf(name);
        if (element == Name::kNode) {
            // A node inside a way counts for the references after it only, as they come.
            ResolveReferences();
            if (nodeOpen_)
                map_.AddNode(id_, longitude_, latitude_, TakeTags(), true);
            nodeOpen_ = false;
            CloseTags();
        } else if (element == Name::kWay) {
            ResolveReferences();
            if (wayOpen_)
                map_.AddWay(id_, TakeWay(), TakeTags(), true);
            wayOpen_ = false;
            CloseTags();
        }
    }

private:
    enum class Name { kOther, kNode, kWay, kNd, kTag };
    // Every element passes here twice: the few names are told apart by their letters.
    static Name NameOf(std::string_view name) {
        switch (name.size()) {
        case 2:
            return name[0] == 'n' && name[1] == 'd' ? Name::kNd : Name::kOther;
        case 3:
            if (name[0] == 't' && name[1] == 'a' && name[2] == 'g')
                return Name::kTag;
            return name[0] == 'w' && name[1] == 'a' && name[2] == 'y' ? Name::kWay : Name::kOther;
        case 4:
            return name[0] == 'n' && name[1] == 'o' && name[2] == 'd' && name[3] == 'e' ? Name::kNode : Name::kOther;
        default:
            return Name::kOther;
        }
    }
    // A tag text: ASCII without references goes straight into the wide text; anything else is
    // resolved and converted in full.
    void ReadText(std::string_view raw, std::wstring& text) {
        text.resize(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            if (c >= 0x80 || c == '&') {
                xml::SaxAttributes::Decode(raw, value_);
                text::Utf8ToWide(value_, text);
                return;
            }
            text[i] = static_cast<wchar_t>(c);
        }
    }
    // The lists are gathered in members that keep their capacity and handed on packed into the
    // map's arena: growing each element's own lists would cost several allocations apiece.
    Element TakeTags() { return Element(tags_.data(), tagCount_, *map_.Arena()); }
    Map::WayPointer TakeWay() { return map_.NewWay(way_); }
    // The open way's references read so far, in order, with the nodes read before each.
    void ResolveReferences() {
        for (ElementId ref : refs_)
            way_.AddNodeReference(ref);
        refs_.clear();
    }
    void OpenTags() {
        tagCount_ = 0;
        tagsOpen_ = true;
    }
    void CloseTags() {
        tagCount_ = 0;
        tagsOpen_ = false;
    }
    // The first attribute of this local name in no namespace; -1 without one.
    template <std::size_t N> static int Index(const xml::SaxAttributes& attributes, const char (&name)[N]) {
        for (int i = 0; i < attributes.Count(); ++i)
            if (!attributes.InNamespace(i) && IsName(attributes.LocalName(i), name))
                return i;
        return -1;
    }
    // A numeric value; false when it is overlong, which leaves the target as it was. A reference
    // ("&#38;" in the raw value) stands for an "&", where either reading stops, so a raw value
    // within the limit reads as the resolved one would; a longer one is resolved and measured.
    bool NumberValue(const xml::SaxAttributes& attributes, int index, std::string_view& value) {
        value = attributes.RawValue(index);
        if (value.size() <= kNumberLength)
            return true;
        xml::SaxAttributes::Decode(value, value_);
        value = value_;
        return Utf16Length(value) <= kNumberLength;
    }
    void ReadId(const xml::SaxAttributes& attributes, int index, ElementId& target) {
        std::string_view value;
        if (NumberValue(attributes, index, value))
            target = ParseElementId(value);
    }
    void ReadNumber(const xml::SaxAttributes& attributes, int index, double& target) {
        std::string_view value;
        if (NumberValue(attributes, index, value))
            target = ParseCoordinate(value);
    }

    Map& map_;
    std::vector<Tag> tags_; // the first tagCount_ are the open element's
    std::size_t tagCount_ = 0;
    bool tagsOpen_ = false;
    bool nodeOpen_ = false;
    double longitude_ = 0;
    double latitude_ = 0;
    Way way_{&map_};              // the way being read, while wayOpen_
    std::vector<ElementId> refs_; // its references not yet resolved
    bool wayOpen_ = false;
    ElementId id_ = 0;
    std::string value_; // scratch for values with references
};

Stream::Stream(const std::wstring& path) : file_(files::OpenFile(path, "rb")) {}

Stream::~Stream() {
    if (file_ != nullptr)
        std::fclose(file_);
}

long Stream::Read(char* buffer, std::size_t count) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (aborted_)
            return -1;
    }
    if (file_ == nullptr)
        return -1;
    const std::size_t read = std::fread(buffer, 1, count, file_);
    if (read < count && std::ferror(file_))
        return -1;
    return static_cast<long>(read);
}

void Stream::Abort() {
    std::lock_guard<std::mutex> guard(lock_);
    aborted_ = true;
}

Reader::Reader(const std::wstring& path, Map& map)
    : handler_(std::make_unique<ContentHandler>(map)), stream_(std::make_unique<Stream>(path)) {}

Reader::~Reader() = default;

bool Reader::Parse() {
    return xml::ParseSax(*stream_, *handler_, &error_);
}

} // namespace Sax

} // namespace Osm
