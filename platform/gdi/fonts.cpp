/*
 * Converts font sizes, colours and strings between the platform's forms and Qt's, and chooses the
 * real font a face is drawn with. ToQFont goes through DrawsWithLiberationSans, which has the font
 * files loaded once before it reads the loaded flag. Heights follow a sign rule: negative is an em
 * size, positive a cell height, and zero takes the caller's default.
 */
#include "platform/gdi/qt_bridge.h"

#include <QFontDatabase>
#include <cstdlib>
#include <mutex>

namespace gdi {

// The product is taken in 64 bits, then half of c is added away from zero before dividing:
// MulDiv(-5, 1, 2) computes (-5 - 1) / 2 = -3. A zero c gives -1.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    long long half = std::llabs(static_cast<long long>(c)) / 2;
    bool negative = (p < 0) != (c < 0);
    long long r = negative ? (p - (c < 0 ? -half : half)) / c : (p + (c < 0 ? -half : half)) / c;
    return static_cast<int>(r);
}

int PointsToPixels(float points, int dpi) {
    // The order of the single-precision products matters for the x.5 cases; keep it.
    float product = static_cast<float>(dpi) * points * 0.013888889f;
    // Halves round up for sizes of zero or more: 10 points at 192 dpi is 26.67, so 27.
    return static_cast<int>(static_cast<double>(product) + 0.5);
}

Font Font::FromTenthPoints(int tenthPoints, const std::wstring& face, int dpiY, int weight) {
    Font f;
    f.face = face;
    // An inch has 720 tenths of a point, so 80 at 192 dpi gives -21. The forced minus sign makes
    // ToQFont take it as an em size.
    f.height = -std::abs(MulDiv(tenthPoints, dpiY, 720));
    f.weight = weight;
    return f;
}

namespace detail {

QColor ToQColor(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

ColorRef FromQColor(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
}

QString ToQString(const std::wstring& s) {
    return QString::fromWCharArray(s.data(), static_cast<int>(s.size()));
}

std::wstring FromQString(const QString& s) {
    return s.toStdWString();
}

void EnsureFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};
        for (const char* f : files)
            QFontDatabase::addApplicationFont(QString::fromLatin1(f));
        const char* liberation[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                                    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
                                    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"};
        // One loaded file is enough to set the flag; a negative id means the file could not be
        // loaded.
        for (const char* f : liberation)
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(f)) >= 0)
                LiberationSansLoaded() = true;
    });
}

bool& LiberationSansLoaded() {
    static bool loaded = false;
    return loaded;
}

bool DrawsWithLiberationSans(const Font& f) {
    EnsureFonts();
    return LiberationSansLoaded() && QString::fromWCharArray(f.face.c_str()).compare(QStringLiteral("Arial"),
                                                                                     Qt::CaseInsensitive) == 0;
}

QFont ToQFont(const Font& f, int defaultHeight) {
    // Arial is drawn with Liberation Sans, whose widths are Arial's; every other face with DejaVu.
    const bool arial = DrawsWithLiberationSans(f);
    QFont q(arial ? QStringLiteral("Liberation Sans") : QStringLiteral("DejaVu Sans"));
    q.setStyleStrategy(QFont::NoFontMerging);
    q.setHintingPreference(QFont::PreferFullHinting);
    int h = f.height == 0 ? defaultHeight : f.height;
    if (h < 0) {
        q.setPixelSize(-h);
    } else {
        // A positive height is the cell (ascent + descent); per 2048 em units DejaVu Sans has 2384 cell
        // units and Liberation Sans 2288.
        int em = static_cast<int>(h * 2048.0 / (arial ? 2288.0 : 2384.0) + 0.5);
        // A cell height of 40 gives 36 for Arial and 34 for other faces. The floor of 1 is needed
        // because Qt rejects a pixel size of zero.
        q.setPixelSize(em > 0 ? em : 1);
    }
    // Zero or negative weights become 400, the normal weight; larger ones are capped at 900.
    int weight = f.weight <= 0 ? 400 : (f.weight > 900 ? 900 : f.weight);
    q.setWeight(static_cast<QFont::Weight>(weight));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

} // namespace detail
} // namespace gdi
