/*
 * Packs a tag list into one character block and reads it back by walking that block, and keeps a
 * way's points and box matched to its node references. Both packing constructors measure with
 * PackedSize, then fill with Pack, so those two must agree on the layout. The texts have no
 * terminators; reading relies on the stored lengths.
 */
#include "app/storage/osm/osm_element.h"

#include <algorithm>

namespace Osm {

// Lengths are kept as characters of the block, which hold any text length a file can give.
static_assert(sizeof(wchar_t) >= 4);

std::size_t Element::PackedSize(const Tag* tags, std::size_t count) {
    // The single tag highway=bar takes 1 + 2 + 7 + 3 = 13 characters.
    std::size_t size = 1 + 2 * count;
    for (std::size_t i = 0; i < count; ++i)
        size += tags[i].key.size() + tags[i].value.size();
    return size;
}

void Element::Pack(const Tag* tags, std::size_t count, wchar_t* block) {
    block[0] = static_cast<wchar_t>(count);
    wchar_t* lengths = block + 1;
    wchar_t* text = lengths + 2 * count;
    for (std::size_t i = 0; i < count; ++i) {
        *lengths++ = static_cast<wchar_t>(tags[i].key.size());
        *lengths++ = static_cast<wchar_t>(tags[i].value.size());
        text = std::copy(tags[i].key.begin(), tags[i].key.end(), text);
        text = std::copy(tags[i].value.begin(), tags[i].value.end(), text);
    }
}

Element::Element(const Tag* tags, std::size_t count) {
    if (count == 0)
        return;
    data_.reset(new wchar_t[PackedSize(tags, count)]);
    Pack(tags, count, data_.get());
}

Element::Element(const Tag* tags, std::size_t count, std::pmr::memory_resource& arena) {
    if (count == 0)
        return;
    const std::size_t size = PackedSize(tags, count);
    auto* block = static_cast<wchar_t*>(arena.allocate(size * sizeof(wchar_t), alignof(wchar_t)));
    // The deleter must not free this block: delete[] on arena memory would be undefined.
    data_ = std::unique_ptr<wchar_t[], BlockRelease>(block, BlockRelease{false});
    Pack(tags, count, block);
}

Element::Element(const Element& other) {
    if (!other.data_)
        return;
    const std::size_t size = other.BlockSize();
    data_.reset(new wchar_t[size]);
    std::copy_n(other.data_.get(), size, data_.get());
}

Element& Element::operator=(const Element& other) {
    // The copy is complete before the old block is released, so a failed allocation leaves this
    // list unchanged.
    if (this != &other)
        *this = Element(other);
    return *this;
}

std::size_t Element::BlockSize() const {
    const std::size_t count = size();
    std::size_t total = 1 + 2 * count;
    for (std::size_t i = 0; i < 2 * count; ++i)
        total += static_cast<std::size_t>(data_[1 + i]);
    return total;
}

Element::Iterator Element::begin() const {
    if (!data_)
        return {nullptr, nullptr};
    return {data_.get() + 1, data_.get() + 1 + 2 * size()};
}

Element::Iterator Element::end() const {
    if (!data_)
        return {nullptr, nullptr};
    return {data_.get() + 1 + 2 * size(), nullptr};
}

TagView Element::operator[](std::size_t index) const {
    // A tag's text position is the sum of all earlier lengths, so the cost grows with the index.
    Iterator it = begin();
    for (std::size_t i = 0; i < index; ++i)
        ++it;
    return *it;
}

bool Element::operator==(const Element& other) const {
    // Sizes are compared first because std::equal gets no end for the other list.
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

bool Way::AddNodeReference(ElementId ref) {
    const MapPoint* node = host_->GetNode(ref);
    if (node == nullptr)
        return false;
    refs.push_back(ref);
    points.push_back(*node);
    WidenExtent(box, node->x, node->y);
    return true;
}

void Way::Rebuild() {
    ClearExtent(box);
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // A node the host does not find keeps its earlier point, which still widens the box.
        if (const MapPoint* node = host_->GetNode(refs[i]))
            points[i] = *node;
        WidenExtent(box, points[i].x, points[i].y);
    }
}

} // namespace Osm
