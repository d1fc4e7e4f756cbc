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

namespace Sax {

class ContentHandler : public xml::SaxHandler {
public:
    explicit ContentHandler(Map& map) : map_(map) {}

    void StartElement(std::string_view name, const xml::SaxAttributes& attributes) override {
        if (name == "node") {
            OpenTags();
            ReadId(attributes, "id", id_);
            longitude_ = 0;
            latitude_ = 0;
            ReadNumber(attributes, "lon", longitude_);
            ReadNumber(attributes, "lat", latitude_);
            nodeOpen_ = true;
        } else if (name == "way") {
            way_.refs.clear();
            way_.points.clear();
            ClearExtent(way_.box);
            wayOpen_ = true;
            OpenTags();
            ReadId(attributes, "id", id_);
        } else if (name == "nd") {
            if (!wayOpen_)
                return;
            ElementId ref = 0;
            ReadId(attributes, "ref", ref);
            way_.AddNodeReference(ref);
        } else if (name == "tag") {
            if (!tagsOpen_)
                return;
            // The scratch tags keep their texts' buffers from element to element.
            if (tagCount_ == tags_.size())
                tags_.emplace_back();
            Tag& tag = tags_[tagCount_++];
            tag.key.clear();
            tag.value.clear();
            if (attributes.Find("k", value_))
                text::Utf8ToWide(value_, tag.key);
            if (attributes.Find("v", value_))
                text::Utf8ToWide(value_, tag.value);
        }
    }

    void EndElement(std::string_view name) override {
        if (name == "node") {
            // An untagged element matches no rule: most nodes skip the classification.
            const bool tagged = tagCount_ > 0;
            if (nodeOpen_ && map_.AddNode(id_, longitude_, latitude_, TakeTags()) && tagged)
                map_.Classify(id_, kNode);
            nodeOpen_ = false;
            CloseTags();
        } else if (name == "way") {
            const bool tagged = tagCount_ > 0;
            if (wayOpen_ && map_.AddWay(id_, TakeWay(), TakeTags()) && tagged)
                map_.Classify(id_, kWay);
            wayOpen_ = false;
            CloseTags();
        }
    }

private:
    // The lists are gathered in members that keep their capacity and handed on packed (into the
    // map's arena) or in copies of their exact size: growing each element's own lists would cost
    // several allocations apiece.
    Element TakeTags() { return Element(tags_.data(), tagCount_, *map_.Arena()); }
    std::unique_ptr<Way> TakeWay() {
        auto way = std::make_unique<Way>(&map_, map_.Arena());
        way->refs.assign(way_.refs.begin(), way_.refs.end());
        way->points.assign(way_.points.begin(), way_.points.end());
        std::copy_n(way_.box, 4, way->box);
        return way;
    }
    void OpenTags() {
        tagCount_ = 0;
        tagsOpen_ = true;
    }
    void CloseTags() {
        tagCount_ = 0;
        tagsOpen_ = false;
    }
    // A missing or overlong value leaves the target as it was.
    bool ReadValue(const xml::SaxAttributes& attributes, std::string_view name) {
        return attributes.Find(name, value_) && Utf16Length(value_) <= kNumberLength;
    }
    void ReadId(const xml::SaxAttributes& attributes, std::string_view name, ElementId& target) {
        if (ReadValue(attributes, name))
            target = ParseElementId(value_);
    }
    void ReadNumber(const xml::SaxAttributes& attributes, std::string_view name, double& target) {
        if (ReadValue(attributes, name))
            target = text::StrToD(value_.c_str());
    }

    Map& map_;
    std::vector<Tag> tags_; // the first tagCount_ are the open element's
    std::size_t tagCount_ = 0;
    bool tagsOpen_ = false;
    bool nodeOpen_ = false;
    double longitude_ = 0;
    double latitude_ = 0;
    Way way_{&map_}; // the way being read, while wayOpen_
    bool wayOpen_ = false;
    ElementId id_ = 0;
    std::string value_; // scratch for attribute values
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
