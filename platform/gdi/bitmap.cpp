/*
 * Implements the bitmap as an owned BitmapData holding a QImage and a monochrome flag.
 * Constructors and loaders bring pixels into 32-bit formats, which lets ReadPixels and WritePixels
 * work on whole rows of words. A bitmap without pixels still owns a BitmapData with a null image,
 * so methods test the image and not the pointer. The detail functions at the end give the other
 * drawing code direct access to that image.
 */
#include "platform/gdi/qt_bridge.h"

#include <QBuffer>
#include <QImageReader>

namespace gdi {

namespace {
// Goes channel by channel, and qRgb sets the alpha to 0xFF.
QRgb ToRgb(ColorRef c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}
} // namespace

Bitmap::Bitmap() : data_(std::make_unique<detail::BitmapData>()) {}

Bitmap::Bitmap(int width, int height, ColorRef fill) : data_(std::make_unique<detail::BitmapData>()) {
    if (width > 0 && height > 0) {
        data_->image = QImage(width, height, QImage::Format_RGB32);
        data_->image.fill(ToRgb(fill));
    }
}

Bitmap::Bitmap(const Bitmap& other) : data_(std::make_unique<detail::BitmapData>(*other.data_)) {
    // QImage copies share pixels until one is written; detaching gives this copy its own at once.
    data_->image.detach();
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        *data_ = *other.data_;
        data_->image.detach();
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept : data_(std::move(other.data_)) {
    // Leaves the source an empty bitmap instead of a null pointer, which its other methods would
    // dereference.
    other.data_ = std::make_unique<detail::BitmapData>();
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    // The old pixels pass to the other bitmap and are freed with it.
    std::swap(data_, other.data_);
    return *this;
}

// Defined here because the header only declares BitmapData, and unique_ptr needs the complete type
// to delete it.
Bitmap::~Bitmap() = default;

// Bits are stored as full pixels, 1 as white and 0 as black; the flag tells StretchBlt to swap
// them for the background and text colours.
Bitmap Bitmap::Monochrome(int width, int height, const std::vector<std::uint8_t>& rows) {
    Bitmap b(width, height, Rgb(255, 255, 255));
    if (b.IsNull())
        return b;
    b.data_->monochrome = true;
    // Rounds up to whole bytes: a width of 10 takes 2 bytes a row.
    int stride = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::size_t i = static_cast<std::size_t>(y * stride + x / 8);
            // At x = 10 this reads the second byte of the row with mask 0x80 >> 2 = 0x20. Bits
            // beyond the end of the data count as 0.
            bool one = i < rows.size() && (rows[i] & (0x80 >> (x % 8)));
            b.SetPixel(x, y, one ? Rgb(255, 255, 255) : Rgb(0, 0, 0));
        }
    return b;
}

Bitmap Bitmap::FromBytes(const std::uint8_t* data, std::size_t size) {
    Bitmap b;
    QImage img;
    // Alpha is kept if the image has it; either format has 32-bit rows.
    if (data && size && img.loadFromData(data, static_cast<int>(size)))
        b.data_->image = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return b;
}

Bitmap Bitmap::FromFile(const std::string& hostPath) {
    Bitmap b;
    QImage img;
    if (img.load(QString::fromStdString(hostPath)))
        b.data_->image = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return b;
}

bool Bitmap::IsNull() const {
    return data_->image.isNull();
}
int Bitmap::Width() const {
    return data_->image.width();
}
int Bitmap::Height() const {
    return data_->image.height();
}
bool Bitmap::IsMonochrome() const {
    return data_->monochrome;
}

ColorRef Bitmap::GetPixel(int x, int y) const {
    if (!data_->image.valid(x, y))
        return 0;
    QRgb p = data_->image.pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

void Bitmap::SetPixel(int x, int y, ColorRef c) {
    if (data_->image.valid(x, y))
        data_->image.setPixel(x, y, ToRgb(c));
}

void Bitmap::Fill(ColorRef c) {
    if (!IsNull())
        data_->image.fill(ToRgb(c));
}

void Bitmap::ReadPixels(int x, int y, int w, int h, std::uint32_t* out, int stride) const {
    // A rectangle partly outside is not clipped: nothing is copied and the caller's buffer stays
    // as it was.
    if (IsNull() || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > Width() || y + h > Height())
        return;
    QImage& image = data_->image;
    // ImageOf lets other code put in an image of another format, so the rows are made 32-bit
    // before they are read as words. This replaces the stored image even though the method is
    // const.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y + row)) + x;
        // The stride counts words, not bytes: with a stride of 320, row 2 starts at out + 640.
        std::uint32_t* target = out + static_cast<std::ptrdiff_t>(row) * stride;
        for (int i = 0; i < w; ++i)
            target[i] = line[i] & 0x00FFFFFFu;
    }
}

void Bitmap::WritePixels(int x, int y, int w, int h, const std::uint32_t* in, int stride) {
    if (IsNull() || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > Width() || y + h > Height())
        return;
    QImage& image = data_->image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y + row)) + x;
        const std::uint32_t* source = in + static_cast<std::ptrdiff_t>(row) * stride;
        // The incoming top byte is overridden with full opacity, so written pixels lose any
        // transparency.
        for (int i = 0; i < w; ++i)
            line[i] = source[i] | 0xFF000000u;
    }
}

bool Bitmap::SavePng(const std::string& hostPath) const {
    return !IsNull() && data_->image.save(QString::fromStdString(hostPath), "PNG");
}

namespace detail {
QImage& ImageOf(Bitmap& b) {
    return b.Data()->image;
}
const QImage& ImageOf(const Bitmap& b) {
    return b.Data()->image;
}
// Unlike the loaders, this drops alpha. An image already in RGB32 shares its pixels with the
// caller's until one side writes.
Bitmap FromQImage(const QImage& image) {
    Bitmap b;
    b.Data()->image = image.convertToFormat(QImage::Format_RGB32);
    return b;
}
} // namespace detail

} // namespace gdi
