// For the window and shell code only: the Qt objects behind the drawing values. Model code and forms
// never include this header.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_list.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

namespace gdi::detail {

struct BitmapData {
    QImage image; // Format_RGB32, or Format_ARGB32 for images read with an alpha channel
    bool monochrome = false;
};

QColor ToQColor(ColorRef c);
ColorRef FromQColor(const QColor& c);
// Registers the bundled DejaVu faces once; every face name maps to them.
void EnsureFonts();
// Whether Liberation Sans (fonts-liberation2) was found; faces named "Arial" are drawn with it then.
bool& LiberationSansLoaded();
bool DrawsWithLiberationSans(const Font& f);
// The Qt font for a logical font; `defaultHeight` (pixels, negative = em) stands in for height 0.
QFont ToQFont(const Font& f, int defaultHeight = -21);
QImage& ImageOf(Bitmap& b);
const QImage& ImageOf(const Bitmap& b);
Bitmap FromQImage(const QImage& image);
QString ToQString(const std::wstring& s);
std::wstring FromQString(const QString& s);

} // namespace gdi::detail

namespace gdi {
struct ImageList::Cells {
    std::vector<QImage> images; // ARGB32, each pixel opaque or (where the mask colour was) fully transparent
    // The opaque pixels of each image as runs along its rows, so that drawing copies runs.
    struct Run {
        int row, left, right;
    };
    std::vector<std::vector<Run>> runs;
};
} // namespace gdi
