/*
 * Finds, scales and draws the pictures that stand for launcher items. ExtractIcon takes numbered
 * icons from the ".vrc" module beside a file, LoadBitmapIcon takes whole bitmap files, and both
 * pass through Scaled, so they come out square with magenta as the transparent colour.
 * FindItemIcon tries these sources in turn and ends with the drawn BuiltInIcon. A failed source
 * gives a null bitmap, which is the signal to try the next one. Modules are loaded again on each
 * call; nothing is cached.
 */
#include "launcher/item_icons.h"

#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/gdi/device_context.h"
#include "platform/shell/file_icons.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cwctype>
#include <memory>

namespace launcher {

namespace {

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

// The module beside a file: the same base name with ".vrc" (the file itself when it is one).
std::unique_ptr<ui::ResourceModule> ModuleOf(const std::wstring& devicePath) {
    std::wstring path = devicePath;
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t dot = path.find_last_of(L'.');
    // Only a dot after the last slash begins an extension. "\Windows\calc.exe" becomes
    // "\Windows\calc.vrc", while "\v1.2\tool" keeps its folder name and becomes "\v1.2\tool.vrc".
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.resize(dot);
    path += L".vrc";
    std::string host;
    if (!files::FileExists(path) || !files::ToHostPath(path, host))
        return nullptr;
    return ui::ResourceModule::LoadFile(host);
}

// Pixels of the key colour are not copied, so the magenta the target was filled with shows there.
// A null image stays null, which lets callers go on to another source.
gdi::Bitmap Scaled(const gdi::Bitmap& image, int size, gdi::ColorRef key) {
    gdi::Bitmap out(size, size, kMagenta);
    if (image.IsNull() || size <= 0)
        return gdi::Bitmap();
    gdi::DeviceContext dc(out);
    dc.TransparentBlt(0, 0, size, size, image, 0, 0, image.Width(), image.Height(), key);
    return out;
}

} // namespace

std::vector<int> IconIdsOf(const std::wstring& devicePath) {
    std::vector<int> ids;
    if (auto module = ModuleOf(devicePath))
        for (const auto& [id, file] : module->icons)
            ids.push_back(id);
    return ids;
}

gdi::Bitmap ExtractIcon(const std::wstring& devicePath, int id, int size) {
    auto module = ModuleOf(devicePath);
    if (!module || module->icons.empty())
        return gdi::Bitmap();
    // With icons 100 and 200, id 0 gives 100. Another id the module lacks, such as 150, gives a
    // null bitmap and not a neighbouring icon.
    const int wanted = id == 0 ? module->icons.begin()->first : id;
    if (!module->icons.count(wanted))
        return gdi::Bitmap();
    return Scaled(module->LoadIcon(wanted), size, kMagenta);
}

bool IsBitmapPath(const std::wstring& devicePath) {
    const std::wstring lower = Lower(devicePath);
    auto ends = [&](const wchar_t* ext) {
        const std::wstring e(ext);
        // The length test comes first because the subtraction would wrap around for a path shorter
        // than the extension.
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    return ends(L".bmp") || ends(L".png");
}

gdi::Bitmap LoadBitmapFile(const std::wstring& devicePath) {
    std::string host;
    if (devicePath.empty() || !files::FileExists(devicePath) || !files::ToHostPath(devicePath, host))
        return gdi::Bitmap();
    return gdi::Bitmap::FromFile(host);
}

gdi::Bitmap LoadBitmapIcon(const std::wstring& devicePath, int size) {
    return Scaled(LoadBitmapFile(devicePath), size, kMagenta);
}

gdi::Bitmap FindItemIcon(const LauncherItem& item, int size) {
    // The root has no icon of its own here and borrows that of "\windows".
    const std::wstring file = item.fileName == L"\\" ? L"\\windows" : item.fileName;
    gdi::Bitmap icon;
    // When the icon path exists, iconResource counts within that file and is not tried on the
    // item's own file. When it is empty or gone, a number other than 0 is looked up in the item's
    // file instead.
    if (!item.iconPath.empty() && files::PathExists(item.iconPath)) {
        icon = ExtractIcon(item.iconPath, item.iconResource, size);
        if (icon.IsNull())
            icon = LoadBitmapIcon(item.iconPath, size);
    } else if (item.iconResource != 0) {
        icon = ExtractIcon(file, item.iconResource, size);
    }
    if (icon.IsNull() && !file.empty() && files::PathExists(file)) {
        // A program's shell icon is its first icon resource, as on the device.
        if (shell::KindOfFile(file) == shell::FileKind::Program)
            icon = ExtractIcon(file, 0, size);
        if (icon.IsNull())
            icon = shell::ShellFileIcon(file, size);
    }
    if (icon.IsNull())
        icon = BuiltInIcon(size);
    return icon;
}

// An id without a drawing gives the blank white square.
gdi::Bitmap BuiltInBitmap(int id) {
    gdi::Bitmap b(18, 18, gdi::Rgb(255, 255, 255));
    gdi::DeviceContext dc(b);
    const gdi::ColorRef ink = gdi::Rgb(0, 0, 0);
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, ink});
    dc.SelectBrush(gdi::Brush::SolidColor(ink));
    switch (id) {
    case 109: // previous page
        dc.Polygon({{12, 3}, {12, 14}, {5, 8}});
        break;
    case 110: // next page
        dc.Polygon({{5, 3}, {5, 14}, {12, 8}});
        break;
    case 111: // tab scroll
        dc.Polygon({{3, 4}, {3, 13}, {8, 8}});
        dc.Polygon({{9, 4}, {9, 13}, {14, 8}});
        break;
    case 114: { // settings: a toothed wheel
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(90, 90, 90)));
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, gdi::Rgb(90, 90, 90)});
        dc.Rectangle(7, 1, 11, 17);
        dc.Rectangle(1, 7, 17, 11);
        dc.Polygon({{3, 4}, {4, 3}, {14, 13}, {13, 14}});
        dc.Polygon({{13, 3}, {14, 4}, {4, 14}, {3, 13}});
        // The order matters: the disc covers the middle of the crossed bars, leaving their ends as
        // teeth, and the white circle then cuts the hole.
        dc.Ellipse(3, 3, 15, 15);
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(255, 255, 255)));
        dc.Ellipse(6, 6, 12, 12);
        break;
    }
    default:
        break;
    }
    return b;
}

gdi::Bitmap BuiltInIcon(int size) {
    // A plain window: the icon of an item whose file gives none.
    gdi::Bitmap b(size, size, kMagenta);
    if (size <= 0)
        return b;
    gdi::DeviceContext dc(b);
    // Coordinates are sixteenths of the size: at 32 pixels, 15 units give 30. Multiplying first
    // matters, as units / 16 alone would be 0 for these values.
    auto at = [size](int units) { return units * size / 16; };
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, gdi::Rgb(0, 0, 0)});
    dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(240, 240, 240)));
    dc.Rectangle(at(1), at(2), at(15), at(14));
    dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(128, 128, 128)));
    dc.Rectangle(at(1), at(2), at(15), at(5));
    return b;
}

} // namespace launcher
