/*
 * Stores equal-sized cells cut from bitmaps and draws them by copying stretches of opaque pixels.
 * Cutting a strip fills two parallel vectors in Cells: the ARGB32 image of each cell and its
 * opaque runs, both found at the cell's index. Draw clips the runs and copies them, while GetImage
 * and IsTransparent read the image. Adding and removing must therefore change both vectors
 * together.
 */
#include "platform/gdi/image_list.h"

#include "platform/gdi/qt_bridge.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace gdi {

ImageList::ImageList(int cellWidth, int cellHeight)
    : cx_(cellWidth), cy_(cellHeight), cells_(std::make_unique<Cells>()) {}

// Copies the cells into storage of its own, so adding to or removing from one list leaves the
// other alone.
ImageList::ImageList(const ImageList& other)
    : cx_(other.cx_), cy_(other.cy_), cells_(std::make_unique<Cells>(*other.cells_)) {}

ImageList& ImageList::operator=(const ImageList& other) {
    // The existing Cells object is refilled, not replaced, so a pointer obtained from Data() stays
    // valid across an assignment.
    if (this != &other) {
        cx_ = other.cx_;
        cy_ = other.cy_;
        *cells_ = *other.cells_;
    }
    return *this;
}

// Defined here because deleting through the unique_ptr needs the whole of Cells, which the class
// header only declares.
ImageList::~ImageList() = default;

namespace {
// Runs exclude their right end: alphas 0, 255, 255, 0 in row y give {y, 1, 3}. The cast to QRgb
// needs 32-bit rows.
std::vector<ImageList::Cells::Run> OpaqueRuns(const QImage& cell) {
    std::vector<ImageList::Cells::Run> runs;
    for (int y = 0; y < cell.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        for (int x = 0; x < cell.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < cell.width() && qAlpha(row[x]) != 0)
                ++x;
            runs.push_back({y, left, x});
        }
    }
    return runs;
}

int AddCells(ImageList::Cells& cells, const Bitmap& strip, int cx, int cy, const ColorRef* mask) {
    const QImage& src = detail::ImageOf(strip);
    if (src.isNull() || cx <= 0 || cy <= 0 || src.width() < cx)
        return -1;
    int first = static_cast<int>(cells.images.size());
    QRgb key = mask ? (detail::ToQColor(*mask).rgb() & 0x00FFFFFF) : 0;
    for (int left = 0; left + cx <= src.width(); left += cx) {
        QImage cell(cx, cy, QImage::Format_ARGB32);
        // A new QImage starts with undefined pixels. Masked pixels, and rows below a strip shorter
        // than cy, are not written afterwards and rely on this fill.
        cell.fill(Qt::transparent);
        for (int y = 0; y < cy && y < src.height(); ++y)
            for (int x = 0; x < cx; ++x) {
                // The mask is compared on RGB alone, and kept pixels get full alpha whatever alpha
                // the strip had.
                QRgb p = src.pixel(left + x, y) & 0x00FFFFFF;
                if (!mask || p != key)
                    cell.setPixel(x, y, 0xFF000000u | p);
            }
        cells.images.push_back(cell);
        cells.runs.push_back(OpaqueRuns(cell));
    }
    return first;
}
} // namespace

int ImageList::AddMasked(const Bitmap& strip, ColorRef mask) {
    return AddCells(*cells_, strip, cx_, cy_, &mask);
}

int ImageList::Add(const Bitmap& strip) {
    return AddCells(*cells_, strip, cx_, cy_, nullptr);
}

bool ImageList::Remove(int index) {
    if (index == -1) {
        cells_->images.clear();
        cells_->runs.clear();
        return true;
    }
    if (index < 0 || index >= Count())
        return false;
    // Later images move down by one index.
    cells_->images.erase(cells_->images.begin() + index);
    cells_->runs.erase(cells_->runs.begin() + index);
    return true;
}

int ImageList::Count() const {
    return static_cast<int>(cells_->images.size());
}

bool ImageList::Draw(DeviceContext& dc, int index, int x, int y) const {
    if (index < 0 || index >= Count())
        return false;
    // Cell pixels are wholly opaque or wholly transparent, so drawing one is copying its runs of
    // opaque pixels: no painter is set up for each symbol of a map.
    const auto i = static_cast<std::size_t>(index);
    const QImage& cell = cells_->images[i];
    int first = 0, last = 0, top = 0, bottom = 0;
    // Gives the visible part of the cell in cell coordinates; a cell wholly outside still counts
    // as drawn.
    if (!dc.TargetColumns(x, cell.width(), first, last) || !dc.TargetRows(y, cell.height(), top, bottom))
        return true;
    QImage& target = detail::ImageOf(*dc.target_); // 32-bit rows, as every bitmap here
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const uchar* cellBits = cell.constBits();
    const qsizetype cellStride = cell.bytesPerLine();
    const int left = x + dc.origin_.x, topRow = y + dc.origin_.y;
    for (const Cells::Run& run : cells_->runs[i]) {
        // A run from 2 to 9 with columns 4 to 12 visible copies 4 to 9, right ends excluded.
        const int from = std::max(run.left, first), to = std::min(run.right, last);
        if (run.row < top || run.row >= bottom || from >= to)
            continue;
        const auto* source = reinterpret_cast<const QRgb*>(cellBits + run.row * cellStride) + from;
        auto* d = reinterpret_cast<QRgb*>(bits + (topRow + run.row) * stride) + left + from;
        std::memcpy(d, source, static_cast<std::size_t>(to - from) * sizeof(QRgb));
    }
    return true;
}

Bitmap ImageList::GetImage(int index, ColorRef background) const {
    Bitmap b(cx_, cy_, background);
    // An index out of range gives a bitmap of plain background.
    if (index < 0 || index >= Count())
        return b;
    QImage& img = detail::ImageOf(b);
    QPainter p(&img);
    p.drawImage(0, 0, cells_->images[static_cast<std::size_t>(index)]);
    return b;
}

bool ImageList::IsTransparent(int index, int x, int y) const {
    if (index < 0 || index >= Count())
        return true;
    const QImage& cell = cells_->images[static_cast<std::size_t>(index)];
    // valid() comes first because pixel() needs a position inside the image; positions outside
    // count as transparent.
    return !cell.valid(x, y) || qAlpha(cell.pixel(x, y)) != 255;
}

} // namespace gdi
