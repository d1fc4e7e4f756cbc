/*
 * Sorts a device path into a kind and derives a type name and a drawn icon from it. KindOfFile
 * asks the file system first and falls back on the extension; FileTypeName builds on its answer,
 * and FileKindIcon needs the kind alone. No state is kept, so each call looks at the file anew.
 */
#include "platform/shell/file_icons.h"

#include "platform/files/device_root.h"
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cwctype>
#include <sys/stat.h>

namespace shell {

namespace {

// The lower-case extension without its dot, so the lists below must be in lower case. A dot before
// the last separator belongs to a folder: "\a.b\readme" has no extension, while "\a\Site.CSV"
// gives "csv". Both kinds of slash count as separators.
std::wstring Extension(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    std::wstring ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return std::towlower(c); });
    return ext;
}

bool AnyOf(const std::wstring& ext, std::initializer_list<const wchar_t*> list) {
    return std::any_of(list.begin(), list.end(), [&](const wchar_t* e) { return ext == e; });
}

constexpr gdi::ColorRef kKey = gdi::Rgb(255, 0, 255);

} // namespace

// What is on disk wins over the name: a folder called "data.csv" is a Folder, and a regular file
// with the owner's execute bit is a Program even if it ends in ".txt". A path that cannot be
// mapped or does not exist is judged by its extension.
FileKind KindOfFile(const std::wstring& devicePath) {
    std::string host;
    struct stat st;
    if (files::ToHostPath(devicePath, host) && stat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FileKind::Folder;
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR))
            return FileKind::Program;
    }
    const std::wstring ext = Extension(devicePath);
    if (AnyOf(ext, {L"exe", L"dll", L"cpl", L"lnk"}))
        return FileKind::Program;
    if (AnyOf(ext, {L"csv", L"map"}))
        return FileKind::Job;
    if (AnyOf(ext, {L"shp", L"mif", L"tab", L"dxf", L"osm", L"axf"}))
        return FileKind::Layer;
    if (AnyOf(ext, {L"bmp", L"png", L"jpg", L"jpeg", L"gif"}))
        return FileKind::Picture;
    if (AnyOf(ext, {L"wav", L"mp3", L"wma"}))
        return FileKind::Sound;
    if (AnyOf(ext, {L"txt", L"log", L"ini", L"xml"}))
        return FileKind::Text;
    return FileKind::Other;
}

std::wstring FileTypeName(const std::wstring& devicePath) {
    switch (KindOfFile(devicePath)) {
    case FileKind::Folder:
        return L"File Folder";
    case FileKind::Program:
        return L"Application";
    case FileKind::Job:
        // Job covers both csv and map files, so the extension is needed again. A Job that is no
        // map gets the survey name.
        return Extension(devicePath) == L"map" ? L"Map File" : L"Survey File";
    case FileKind::Layer:
        return L"Layer File";
    case FileKind::Picture:
        return L"Picture";
    case FileKind::Sound:
        return L"Sound";
    case FileKind::Text:
        return L"Text Document";
    case FileKind::Other:
        break;
    }
    // An unknown extension becomes the name itself: "data.zip" gives "ZIP File". A name that ends
    // in a dot counts as having no extension.
    std::wstring ext = Extension(devicePath);
    if (ext.empty())
        return L"File";
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return std::towupper(c); });
    return ext + L" File";
}

gdi::Bitmap FileKindIcon(FileKind kind, int size) {
    gdi::Bitmap bitmap(size, size, kKey);
    if (size <= 0)
        return bitmap;
    gdi::DeviceContext dc(bitmap);
    // Drawn on a 16-unit grid, scaled.
    auto at = [size](int units) { return units * size / 16; };
    auto box = [&](int l, int t, int r, int b, gdi::ColorRef fill, gdi::ColorRef line) {
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, line});
        dc.SelectBrush(gdi::Brush::SolidColor(fill));
        dc.Rectangle(at(l), at(t), at(r), at(b));
    };
    const gdi::ColorRef black = gdi::Rgb(0, 0, 0);
    switch (kind) {
    case FileKind::Folder:
        box(1, 3, 8, 6, gdi::Rgb(230, 190, 60), black);
        // Drawn after the tab so that it covers the tab's lower edge.
        box(1, 5, 15, 14, gdi::Rgb(250, 210, 80), black);
        break;
    case FileKind::Program:
        box(1, 2, 15, 14, gdi::Rgb(255, 255, 255), black);
        box(1, 2, 15, 5, gdi::Rgb(40, 80, 200), black);
        box(3, 7, 8, 12, gdi::Rgb(60, 160, 60), black);
        break;
    default: {
        // A page with a mark of its kind.
        box(3, 1, 13, 15, gdi::Rgb(255, 255, 255), black);
        gdi::ColorRef mark = gdi::Rgb(128, 128, 128);
        switch (kind) {
        case FileKind::Job:
            mark = gdi::Rgb(200, 40, 40);
            break;
        case FileKind::Layer:
            mark = gdi::Rgb(40, 140, 40);
            break;
        case FileKind::Picture:
            mark = gdi::Rgb(40, 120, 220);
            break;
        case FileKind::Sound:
            mark = gdi::Rgb(160, 60, 200);
            break;
        case FileKind::Text:
            mark = gdi::Rgb(0, 0, 0);
            break;
        default:
            break;
        }
        // Text and Other share the ruled page, five lines at units 4, 6, 8, 10 and 12, and differ
        // only in colour, black against grey. The other kinds that get here have a filled square.
        if (kind == FileKind::Text || kind == FileKind::Other) {
            dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, mark});
            for (int y = 4; y <= 12; y += 2) {
                dc.MoveTo(at(5), at(y));
                dc.LineTo(at(11), at(y));
            }
        } else {
            box(5, 5, 11, 11, mark, mark);
        }
        break;
    }
    }
    return bitmap;
}

} // namespace shell
