// The block transfers of device contexts: plain and stretching copies with raster operations, and
// copies that leave one colour out. They run over whole rows: the target columns and the source
// column of each are worked out once a call, the raster operation is chosen once a call, and a
// same-size plain copy moves each row in one piece.
#include "platform/gdi/device_context.h"

#include "platform/gdi/qt_bridge.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

using detail::ImageOf;
using detail::ToQColor;

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;
constexpr std::uint32_t kOpaque = 0xFF000000u;

bool Has32BitRows(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

// The source column of each target column i in [first, last) of a stretch of `sw` source columns
// over `width` target columns: sx + i * sw / width, stepped without a divide. The table is kept
// between calls (drawing is on the UI thread; each thread has its own).
const std::vector<int>& SourceColumns(int sx, int sw, int width, int first, int last) {
    thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(last - first));
    const long long start = static_cast<long long>(first) * sw;
    int whole = static_cast<int>(start / width), part = static_cast<int>(start % width);
    const int stepWhole = sw / width, stepPart = sw % width;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        columns[k] = sx + whole;
        whole += stepWhole;
        part += stepPart;
        if (part >= width) {
            part -= width;
            ++whole;
        }
    }
    return columns;
}

// Combines a row of source colours into the target row by `op`.
template <typename Op> void MixRow(QRgb* target, const std::uint32_t* source, std::size_t count, Op op) {
    for (std::size_t k = 0; k < count; ++k)
        target[k] = kOpaque | op(source[k], target[k] & kRgbMask);
}

void RasterRow(Rop rop, QRgb* target, const std::uint32_t* source, std::size_t count) {
    using U = std::uint32_t;
    switch (rop) {
    case Rop::SrcCopy:
    case Rop::PatCopy:
        return MixRow(target, source, count, [](U s, U) { return s; });
    case Rop::SrcPaint:
        return MixRow(target, source, count, [](U s, U d) { return s | d; });
    case Rop::SrcAnd:
        return MixRow(target, source, count, [](U s, U d) { return s & d; });
    case Rop::SrcInvert:
        return MixRow(target, source, count, [](U s, U d) { return s ^ d; });
    case Rop::SrcErase:
        return MixRow(target, source, count, [](U s, U d) { return s & ~d & kRgbMask; });
    case Rop::NotSrcCopy:
        return MixRow(target, source, count, [](U s, U) { return ~s & kRgbMask; });
    case Rop::DstInvert:
        return MixRow(target, source, count, [](U, U d) { return ~d & kRgbMask; });
    case Rop::Blackness:
        return MixRow(target, source, count, [](U, U) { return U{0}; });
    case Rop::Whiteness:
        return MixRow(target, source, count, [](U, U) { return kRgbMask; });
    }
}

} // namespace

namespace {
// The part [first, last) of a run `length` long from logical `start` that lands on the bitmap's
// `extent` under the origin `origin` and, when clipped, within [low, high).
bool Landing(int start, int length, int origin, int extent, bool clipped, int low, int high, int& first, int& last) {
    first = std::max(0, -(start + origin));
    last = std::min(length, extent - (start + origin));
    if (clipped) {
        first = std::max(first, low - start);
        last = std::min(last, high - start);
    }
    return first < last;
}
} // namespace

bool DeviceContext::TargetColumns(int x, int width, int& first, int& last) const {
    return Landing(x, width, origin_.x, target_->Width(), clipped_, clip_.left, clip_.right, first, last);
}

bool DeviceContext::TargetRows(int y, int height, int& first, int& last) const {
    return Landing(y, height, origin_.y, target_->Height(), clipped_, clip_.top, clip_.bottom, first, last);
}

void DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext& src, int sx, int sy, Rop rop) {
    BitBlt(x, y, width, height, *src.target_, sx + src.origin_.x, sy + src.origin_.y, rop);
}

void DeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, Rop rop) {
    const QImage& s = ImageOf(src);
    int first = 0, last = 0, top = 0, bottom = 0;
    if (rop != Rop::SrcCopy || src.IsMonochrome() || !Has32BitRows(s) || width <= 0 || height <= 0 ||
        !TargetColumns(x, width, first, last) || sx + first < 0 || sx + last > s.width()) {
        StretchBlt(x, y, width, height, src, sx, sy, width, height, rop);
        return;
    }
    if (!TargetRows(y, height, top, bottom))
        return;
    // A plain copy of colour rows: each row moves in one piece. 32-bit colour rows hold opaque
    // pixels already; rows with alpha are made opaque, as every copy does.
    QImage& dst = ImageOf(*target_);
    const bool opaque = s.format() == QImage::Format_RGB32;
    const std::size_t count = static_cast<std::size_t>(last - first);
    const int left = x + origin_.x + first;
    for (int j = top; j < bottom; ++j) {
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y + j + origin_.y)) + left;
        const int sourceRow = sy + j;
        if (sourceRow < 0 || sourceRow >= s.height()) {
            std::fill_n(d, count, kOpaque); // outside the source reads black
            continue;
        }
        const auto* line = reinterpret_cast<const QRgb*>(s.constScanLine(sourceRow)) + sx + first;
        if (opaque)
            std::memmove(d, line, count * sizeof(QRgb));
        else
            for (std::size_t k = 0; k < count; ++k)
                d[k] = kOpaque | line[k];
    }
}

void DeviceContext::StretchBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                               Rop rop) {
    int first = 0, last = 0, top = 0, bottom = 0;
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || !TargetColumns(x, width, first, last) ||
        !TargetRows(y, height, top, bottom))
        return;
    const bool mono = src.IsMonochrome();
    const std::uint32_t fore = ToQColor(textColor_).rgb() & kRgbMask, back = ToQColor(bkColor_).rgb() & kRgbMask;
    const std::uint32_t brushColour = ToQColor(brush_.color).rgb() & kRgbMask;
    QImage& dst = ImageOf(*target_);
    const QImage& s = ImageOf(src);
    const bool rows = Has32BitRows(s);
    const std::vector<int>& columns = SourceColumns(sx, sw, width, first, last);
    const std::size_t count = columns.size();
    thread_local std::vector<std::uint32_t> line;
    line.resize(count);
    const int left = x + origin_.x + first;
    for (int j = top; j < bottom; ++j) {
        // The source colours of the row, then the raster operation over the whole row.
        const int syy = sy + static_cast<int>(static_cast<long long>(j) * sh / height);
        const bool rowInside = syy >= 0 && syy < s.height();
        if (rop == Rop::PatCopy || !rowInside) {
            std::fill(line.begin(), line.end(), rop == Rop::PatCopy ? brushColour : 0);
        } else {
            const auto* sourceRow = rows ? reinterpret_cast<const QRgb*>(s.constScanLine(syy)) : nullptr;
            for (std::size_t k = 0; k < count; ++k) {
                const int sxx = columns[k];
                std::uint32_t p = 0;
                if (sxx >= 0 && sxx < s.width()) {
                    p = (sourceRow != nullptr ? sourceRow[sxx] : s.pixel(sxx, syy)) & kRgbMask;
                    if (mono)
                        p = p ? back : fore;
                }
                line[k] = p;
            }
        }
        RasterRow(rop, reinterpret_cast<QRgb*>(dst.scanLine(y + j + origin_.y)) + left, line.data(), count);
    }
}

void DeviceContext::TransparentBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                                   int sh, ColorRef transparent) {
    int first = 0, last = 0, top = 0, bottom = 0;
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || !TargetColumns(x, width, first, last) ||
        !TargetRows(y, height, top, bottom))
        return;
    QImage& dst = ImageOf(*target_);
    const QImage& s = ImageOf(src);
    const std::uint32_t key = ToQColor(transparent).rgb() & kRgbMask;
    const bool rows = Has32BitRows(s);
    const std::vector<int>& columns = SourceColumns(sx, sw, width, first, last);
    const int left = x + origin_.x + first;
    for (int j = top; j < bottom; ++j) {
        const int syy = sy + static_cast<int>(static_cast<long long>(j) * sh / height);
        if (syy < 0 || syy >= s.height())
            continue;
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y + j + origin_.y)) + left;
        const auto* sourceRow = rows ? reinterpret_cast<const QRgb*>(s.constScanLine(syy)) : nullptr;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int sxx = columns[k];
            if (sxx < 0 || sxx >= s.width())
                continue;
            const std::uint32_t p = (sourceRow != nullptr ? sourceRow[sxx] : s.pixel(sxx, syy)) & kRgbMask;
            if (p != key)
                d[k] = kOpaque | p;
        }
    }
}

} // namespace gdi
