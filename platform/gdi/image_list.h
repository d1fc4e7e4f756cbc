// Image lists: equal cells cut from bitmaps, with a mask colour that becomes transparent. List views
// take their small and state images from one; the view draws point symbols from one.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"

#include <memory>
#include <vector>

namespace gdi {

class ImageList {
public:
    ImageList(int cellWidth, int cellHeight);
    ImageList(const ImageList&);
    ImageList& operator=(const ImageList&);
    ~ImageList();

    // Cuts `strip` into cells from left to right (a partial cell at the right end is dropped) and
    // appends them; pixels of `mask` become transparent. Returns the index of the first new image, or
    // -1 when the strip is empty or narrower than a cell.
    int AddMasked(const Bitmap& strip, ColorRef mask);
    // Appends the cells without a mask (all pixels opaque).
    int Add(const Bitmap& strip);
    bool Remove(int index); // -1 removes all
    int Count() const;
    int CellWidth() const { return cx_; }
    int CellHeight() const { return cy_; }
    // Draws image `index` with its top-left corner at (x, y), transparent pixels left alone.
    bool Draw(DeviceContext& dc, int index, int x, int y) const;
    // The pixels of one image; transparent pixels read as `background`.
    Bitmap GetImage(int index, ColorRef background = Rgb(255, 255, 255)) const;
    bool IsTransparent(int index, int x, int y) const;

    struct Cells;
    Cells* Data() const { return cells_.get(); }

private:
    int cx_;
    int cy_;
    std::unique_ptr<Cells> cells_;
};

} // namespace gdi
