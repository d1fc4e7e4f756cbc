// A bitmap: 32-bit RGB pixels in memory, or a one-bit (monochrome) bitmap whose 0 bits take the text
// colour and 1 bits the background colour of the context it is copied into. Images read with an alpha
// channel (icons) keep it for display; drawing and pixel reads use the colour only. Copies share nothing.
#pragma once

#include "platform/gdi/colour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

namespace detail {
struct BitmapData;
}

class Bitmap {
public:
    Bitmap();
    // A bitmap of width x height pixels filled with `fill`; an empty one when either is not positive.
    Bitmap(int width, int height, ColorRef fill = Rgb(255, 255, 255));
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;
    ~Bitmap();

    // A monochrome bitmap from rows of bits (each row padded to whole bytes, most significant bit
    // leftmost, top row first).
    static Bitmap Monochrome(int width, int height, const std::vector<std::uint8_t>& rows);
    // Decodes a BMP, PNG or JPEG image from memory; an empty bitmap when it does not decode.
    static Bitmap FromBytes(const std::uint8_t* data, std::size_t size);
    // Reads an image file (host path); an empty bitmap when it cannot be read.
    static Bitmap FromFile(const std::string& hostPath);

    bool IsNull() const;
    int Width() const;
    int Height() const;
    bool IsMonochrome() const;
    ColorRef GetPixel(int x, int y) const; // black outside the bitmap
    void SetPixel(int x, int y, ColorRef c);
    void Fill(ColorRef c);
    // Copies the pixels of the rectangle (x, y, w, h), which must lie inside the bitmap, out to or
    // in from rows of 0x00RRGGBB words `stride` words apart: how picture plug-ins paint.
    void ReadPixels(int x, int y, int w, int h, std::uint32_t* out, int stride) const;
    void WritePixels(int x, int y, int w, int h, const std::uint32_t* in, int stride);
    // Writes the bitmap as a PNG file; false when it cannot.
    bool SavePng(const std::string& hostPath) const;

    detail::BitmapData* Data() const { return data_.get(); }

private:
    std::unique_ptr<detail::BitmapData> data_;
};

} // namespace gdi
