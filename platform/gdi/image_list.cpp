#include "platform/gdi/image_list.h"

#include "platform/gdi/qt_bridge.h"

#include <QPainter>

namespace gdi {

ImageList::ImageList(int cellWidth, int cellHeight)
    : cx_(cellWidth), cy_(cellHeight), cells_(std::make_unique<Cells>()) {}

ImageList::ImageList(const ImageList& other)
    : cx_(other.cx_), cy_(other.cy_), cells_(std::make_unique<Cells>(*other.cells_)) {}

ImageList& ImageList::operator=(const ImageList& other) {
    if (this != &other) {
        cx_ = other.cx_;
        cy_ = other.cy_;
        *cells_ = *other.cells_;
    }
    return *this;
}

ImageList::~ImageList() = default;

namespace {
int AddCells(ImageList::Cells& cells, const Bitmap& strip, int cx, int cy, const ColorRef* mask) {
    const QImage& src = detail::ImageOf(strip);
    if (src.isNull() || cx <= 0 || cy <= 0 || src.width() < cx)
        return -1;
    int first = static_cast<int>(cells.images.size());
    QRgb key = mask ? (detail::ToQColor(*mask).rgb() & 0x00FFFFFF) : 0;
    for (int left = 0; left + cx <= src.width(); left += cx) {
        QImage cell(cx, cy, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        for (int y = 0; y < cy && y < src.height(); ++y)
            for (int x = 0; x < cx; ++x) {
                QRgb p = src.pixel(left + x, y) & 0x00FFFFFF;
                if (!mask || p != key)
                    cell.setPixel(x, y, 0xFF000000u | p);
            }
        cells.images.push_back(cell);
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
        return true;
    }
    if (index < 0 || index >= Count())
        return false;
    cells_->images.erase(cells_->images.begin() + index);
    return true;
}

int ImageList::Count() const {
    return static_cast<int>(cells_->images.size());
}

bool ImageList::Draw(DeviceContext& dc, int index, int x, int y) const {
    if (index < 0 || index >= Count())
        return false;
    QImage& target = detail::ImageOf(*dc.target_);
    QPainter p(&target);
    p.translate(dc.origin_.x, dc.origin_.y);
    if (dc.clipped_)
        p.setClipRect(QRect(dc.clip_.left, dc.clip_.top, dc.clip_.Width(), dc.clip_.Height()));
    p.drawImage(x, y, cells_->images[static_cast<std::size_t>(index)]);
    return true;
}

Bitmap ImageList::GetImage(int index, ColorRef background) const {
    Bitmap b(cx_, cy_, background);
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
    return !cell.valid(x, y) || qAlpha(cell.pixel(x, y)) != 255;
}

} // namespace gdi
