// The elements of an OpenStreetMap file as the map model keeps them: ids, tag lists, ways, and the
// host interface through which the reader and the storages reach the map that holds them.
//
// Element ids are 64-bit: the file's ids have long outgrown 32 bits (node 4,248,001,340 and way
// 7,119,017,447 occur in ordinary extracts), and a narrower id would fold distinct elements onto
// one key. Kinds: 1 node, 2 way (relations are not read).
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "app/map/map_point.h"

namespace Osm {

using ElementId = std::int64_t;

enum ElementKind { kNode = 1, kWay = 2 };

// Frees a tag list's block unless an arena holds it.
struct BlockRelease {
    bool owned = true;
    void operator()(wchar_t* block) const {
        if (owned)
            delete[] block;
    }
};

// A tag as it is built: the reader's and the tests' form.
struct Tag {
    std::wstring key;
    std::wstring value;
    bool operator==(const Tag&) const = default;
};

// A tag as a list hands it out: views into the list's block, valid while the list lives.
struct TagView {
    std::wstring_view key;
    std::wstring_view value;
    bool operator==(const TagView&) const = default;
};

// The tags of one node or way in file order. A loaded file keeps one list per tagged element, so
// each list is packed into one block: the tag count, the length of each key and value, then the
// texts one after another. An empty list holds no block. The block is the list's own, or, in the
// arena form, memory of an arena that outlives the list (a map packs the lists it keeps in its
// own arena, since hundreds of thousands of separate blocks cost a load more than the parse); a
// copy always owns its block.
class Element {
public:
    class Iterator {
    public:
        using value_type = TagView;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        using reference = TagView;
        using pointer = void;

        Iterator(const wchar_t* lengths, const wchar_t* text) : lengths_(lengths), text_(text) {}
        TagView operator*() const {
            const auto keyLength = static_cast<std::size_t>(lengths_[0]);
            return {{text_, keyLength}, {text_ + keyLength, static_cast<std::size_t>(lengths_[1])}};
        }
        Iterator& operator++() {
            text_ += static_cast<std::size_t>(lengths_[0]) + static_cast<std::size_t>(lengths_[1]);
            lengths_ += 2;
            return *this;
        }
        bool operator==(const Iterator& other) const { return lengths_ == other.lengths_; }

    private:
        const wchar_t* lengths_;
        const wchar_t* text_;
    };

    Element() = default;
    Element(std::initializer_list<Tag> tags) : Element(tags.begin(), tags.size()) {}
    explicit Element(const std::vector<Tag>& tags) : Element(tags.data(), tags.size()) {}
    Element(const Tag* tags, std::size_t count);
    // The arena form: the block comes from `arena` and is never released by the list.
    Element(const Tag* tags, std::size_t count, std::pmr::memory_resource& arena);
    Element(const Element& other);
    Element& operator=(const Element& other);
    Element(Element&&) noexcept = default;
    Element& operator=(Element&&) noexcept = default;

    std::size_t size() const { return data_ ? static_cast<std::size_t>(data_[0]) : 0; }
    bool empty() const { return !data_; }
    // Whether the list holds no memory of its own (empty, or in the arena form).
    bool InArena() const { return !data_ || !data_.get_deleter().owned; }
    // Tag `index` (below size()); counted from the front.
    TagView operator[](std::size_t index) const;
    Iterator begin() const;
    Iterator end() const;
    bool operator==(const Element& other) const;

private:
    // The block's length in characters.
    std::size_t BlockSize() const;
    static void Pack(const Tag* tags, std::size_t count, wchar_t* block);
    static std::size_t PackedSize(const Tag* tags, std::size_t count);

    std::unique_ptr<wchar_t[], BlockRelease> data_;
};

// An empty extent: minima at the largest double, maxima at its negative, so that the first point
// widened into it sets all four.
inline void ClearExtent(double extent[4]) {
    extent[0] = extent[1] = DBL_MAX;
    extent[2] = extent[3] = -DBL_MAX;
}
inline void WidenExtent(double extent[4], double x, double y) {
    if (x < extent[0])
        extent[0] = x;
    if (y < extent[1])
        extent[1] = y;
    if (x > extent[2])
        extent[2] = x;
    if (y > extent[3])
        extent[3] = y;
}

class Way;

// What the reader and the storages ask of the map.
class Host {
public:
    virtual ~Host() = default;
    // The i-th element a rule accepted, in reading order; false beyond the last.
    virtual bool GetMatched(std::size_t index, ElementId& id, int& kind) = 0;
    // The position of a node read so far, in the map's system; null for a node not read.
    virtual const MapPoint* GetNode(ElementId id) = 0;
    virtual Way* GetWay(ElementId id) = 0;
    // The tags of a node (kind 1) or way (kind 2); an empty list for an untagged or unknown one.
    virtual const Element& GetTags(int kind, ElementId id) = 0;
};

// One way: its node references in file order and a copy of each referenced node's position.
// References and points stay in step: a reference to a node that was not read before the way
// (osmium's "simple" extracts keep such references) is dropped with its point.
class Way {
public:
    // The lists take their memory from `memory`: a map's arena for the ways it keeps.
    explicit Way(Host* host, std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : refs(memory), points(memory), host_(host) {
        ClearExtent(box);
    }
    Way(const Way&) = delete;
    Way& operator=(const Way&) = delete;

    // Appends the reference with a copy of the node's position and widens the box; false, with
    // nothing appended, for a node the host does not know.
    bool AddNodeReference(ElementId ref);
    // Copies the positions of the referenced nodes again and rebuilds the box from them (after
    // the nodes were re-projected).
    void Rebuild();

    std::pmr::vector<ElementId> refs;
    std::pmr::vector<MapPoint> points;
    double box[4];

private:
    Host* host_;
};

} // namespace Osm
