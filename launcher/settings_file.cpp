// The settings file "\Windows\Rudizodiv.dat": UTF-16LE, a byte-order mark alone on the first line,
// CR LF after every line, numbers in decimal. Lines in order:
//   mark, "Rudizodiv", version, "1855",
//   system_height ShowIconSec reverse_arrow language GroupNameEnable GroupLabelFixWidth
//   GroupLabelWidth tab_border tab_border3d tab_line_extend menu_at_bottom, GearIconPath GearIconCmd,
//   geariconenable arrowiconenable, [menu bar margin >1201] [wrap around >1202] [tap empty >1203],
//   "1855", "8", "19",
//   per group: groupname groupcheck HMargin VMargin WinLeft/Top/Right/BottomMargin IconSize
//   IconNameEnable IconNameWidth IconNameBottom IconNameHeight backbmpfile stretch_backbmp
//   settingbmpfile arrowbmpfile arrowbmpfile2 arrowbmpfile3 [import path >1200], n, n x (name
//   FileName CommnadLine IconPath IconResource).
#include "launcher/launcher_settings.h"

#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf16.h"

#include <climits>
#include <cstdio>
#include <filesystem>

namespace launcher {

namespace {

constexpr const wchar_t* kMagic = L"Rudizodiv";
constexpr const wchar_t* kMarker = L"1855";

const wchar_t* const kGroupNames[kGroupCount] = {L"Main",      L"Tools", L"Comm", L"Web",
                                                 L"Utilities", L"Work",  L"Nav",  L"Misc"};

// The panel-wide numbers of lines 5 to 15, in file order.
std::array<std::int32_t LauncherSettings::*, 11> kLeadingNumbers = {
    &LauncherSettings::systemHeight,    &LauncherSettings::showIconSec,     &LauncherSettings::reverseArrow,
    &LauncherSettings::language,        &LauncherSettings::groupNameEnable, &LauncherSettings::groupLabelFixWidth,
    &LauncherSettings::groupLabelWidth, &LauncherSettings::tabBorder,       &LauncherSettings::tabBorder3d,
    &LauncherSettings::tabLineExtend,   &LauncherSettings::menuAtBottom};

// Reads one line through its LF, drops the LF and a CR before it, and keeps the first 255
// characters. (Reading 255 code units at a time, as a 256-character buffer would, splits a line of
// exactly 255 characters from its CR LF, and every later value shifts by one line.) A read at the
// end of the data fails.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    bool Next(std::wstring& line) {
        if (pos_ >= bytes_.size())
            return false;
        const std::size_t start = pos_;
        std::size_t end = bytes_.size();
        for (std::size_t i = pos_; i + 1 < bytes_.size(); i += 2) {
            if (bytes_[i] == '\n' && bytes_[i + 1] == 0) {
                end = i;
                break;
            }
        }
        pos_ = end == bytes_.size() ? end : end + 2;
        line = text::Utf16LeToWide(bytes_.substr(start, end - start));
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.size() > kMaxText)
            line.resize(kMaxText);
        return true;
    }

    bool Number(std::int32_t& value) {
        std::wstring line;
        if (!Next(line))
            return false;
        value = ParseInt(line);
        return true;
    }

    std::size_t Remaining() const { return bytes_.size() - pos_; }

    // _wtoi: blanks, a sign, digits up to the first other character; 0 when there are none. Out of
    // range values are held at the ends of the range.
    static std::int32_t ParseInt(const std::wstring& s) {
        std::size_t i = 0;
        while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
            ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == L'-' || s[i] == L'+'))
            negative = s[i++] == L'-';
        long long v = 0;
        for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
            v = v * 10 + (s[i] - L'0');
            if (v > static_cast<long long>(INT_MAX) + 1)
                v = static_cast<long long>(INT_MAX) + 1;
        }
        if (negative)
            v = -v;
        if (v > INT_MAX)
            v = INT_MAX;
        return static_cast<std::int32_t>(v);
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

class LineWriter {
public:
    void Text(std::wstring_view s) {
        out_ += text::WideToUtf16Le(s.substr(0, kMaxText));
        out_ += text::WideToUtf16Le(L"\r\n");
    }
    void Number(std::int32_t v) { Text(std::to_wstring(v)); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

bool Expect(LineReader& in, const wchar_t* marker) {
    std::wstring line;
    return in.Next(line) && line == marker;
}

} // namespace

LauncherModel::LauncherModel() {
    for (int g = 0; g < kGroupCount; ++g)
        groups[g].groupName = kGroupNames[g];
}

const wchar_t* DefaultGroupName(int group) {
    return group >= 0 && group < kGroupCount ? kGroupNames[group] : L"";
}

std::string SettingsFileBytes(const LauncherModel& model, int version) {
    const LauncherSettings& s = model.settings;
    LineWriter out;
    out.Text(L"\uFEFF");
    out.Text(kMagic);
    out.Number(version);
    out.Text(kMarker);
    for (auto member : kLeadingNumbers)
        out.Number(s.*member);
    out.Text(s.gearIconPath);
    out.Text(s.gearIconCmd);
    out.Number(s.gearIconEnable);
    out.Number(s.arrowIconEnable);
    if (version > 1201)
        out.Number(s.menuBarMargin);
    if (version > 1202)
        out.Number(s.tabLineWrapAround);
    if (version > 1203)
        out.Number(s.tapEmptyAdvances);
    out.Text(kMarker);
    out.Number(kGroupCount);
    out.Number(kValuesPerGroup);
    for (const LauncherGroup& g : model.groups) {
        out.Text(g.groupName);
        for (std::int32_t v :
             {g.groupCheck, g.hMargin, g.vMargin, g.winLeftMargin, g.winTopMargin, g.winRightMargin, g.winBottomMargin,
              g.iconSize, g.iconNameEnable, g.iconNameWidth, g.iconNameBottom, g.iconNameHeight})
            out.Number(v);
        out.Text(g.backBmpFile);
        out.Number(g.stretchBackBmp);
        out.Text(g.settingBmpFile);
        out.Text(g.arrowBmpFile);
        out.Text(g.arrowBmpFile2);
        out.Text(g.arrowBmpFile3);
        if (version > 1200)
            out.Text(g.importPath);
        out.Number(static_cast<std::int32_t>(g.items.size()));
        for (const LauncherItem& item : g.items) {
            out.Text(item.name);
            out.Text(item.fileName);
            out.Text(item.commandLine);
            out.Text(item.iconPath);
            out.Number(item.iconResource);
        }
    }
    return out.Take();
}

namespace {

bool ReadGroup(LineReader& in, int version, LauncherGroup& g) {
    if (!in.Next(g.groupName))
        return false;
    for (std::int32_t* v :
         {&g.groupCheck, &g.hMargin, &g.vMargin, &g.winLeftMargin, &g.winTopMargin, &g.winRightMargin,
          &g.winBottomMargin, &g.iconSize, &g.iconNameEnable, &g.iconNameWidth, &g.iconNameBottom, &g.iconNameHeight})
        if (!in.Number(*v))
            return false;
    if (!in.Next(g.backBmpFile) || !in.Number(g.stretchBackBmp) || !in.Next(g.settingBmpFile) ||
        !in.Next(g.arrowBmpFile) || !in.Next(g.arrowBmpFile2) || !in.Next(g.arrowBmpFile3))
        return false;
    if (version > 1200 && !in.Next(g.importPath))
        return false;
    g.items.clear();
    std::int32_t count = 0;
    if (!in.Number(count))
        return false;
    // Each item takes five lines of at least one code unit: a count the rest of the file cannot
    // hold is refused rather than allocated.
    if (count < 0 || static_cast<std::uint64_t>(count) * 10 > in.Remaining())
        return false;
    g.items.resize(static_cast<std::size_t>(count));
    for (LauncherItem& item : g.items) {
        if (!in.Next(item.name) || !in.Next(item.fileName) || !in.Next(item.commandLine) || !in.Next(item.iconPath) ||
            !in.Number(item.iconResource))
            return false;
    }
    for (std::size_t i = 0; i < g.items.size(); ++i)
        g.items[i].index = static_cast<std::int32_t>(i);
    return true;
}

bool ReadPanelValues(LineReader& in, int version, LauncherSettings& s) {
    for (auto member : kLeadingNumbers)
        if (!in.Number(s.*member))
            return false;
    if (!in.Next(s.gearIconPath) || !in.Next(s.gearIconCmd) || !in.Number(s.gearIconEnable) ||
        !in.Number(s.arrowIconEnable))
        return false;
    if (version > 1201 && !in.Number(s.menuBarMargin))
        return false;
    if (version > 1202 && !in.Number(s.tabLineWrapAround))
        return false;
    if (version > 1203 && !in.Number(s.tapEmptyAdvances))
        return false;
    return Expect(in, kMarker) && Expect(in, L"8") && Expect(in, L"19");
}

} // namespace

FileRead ReadSettingsBytes(std::string_view bytes, LauncherModel& model) {
    LineReader in(bytes);
    std::wstring line;
    if (!in.Next(line) || !Expect(in, kMagic))
        return FileRead::Refused;
    std::int32_t version = 0;
    if (!in.Number(version) || version <= 1199 || !Expect(in, kMarker))
        return FileRead::Refused;
    if (!ReadPanelValues(in, version, model.settings))
        return FileRead::Damaged;
    for (int g = 0; g < kGroupCount; ++g) {
        LauncherGroup read = model.groups[g];
        if (!ReadGroup(in, version, read)) {
            // A group half read is no group the user made: it and those after it start as new.
            const LauncherModel fresh;
            for (int rest = g; rest < kGroupCount; ++rest)
                model.groups[rest] = fresh.groups[rest];
            return FileRead::Damaged;
        }
        model.groups[g] = std::move(read);
    }
    return FileRead::Accepted;
}

FileRead ReadSettingsFile(LauncherModel& model) {
    std::string host;
    if (!files::ToHostPath(kSettingsFile, host))
        return FileRead::Missing;
    std::error_code error;
    if (!std::filesystem::is_regular_file(host, error))
        return FileRead::Missing;
    std::FILE* file = std::fopen(host.c_str(), "rb");
    if (!file)
        return FileRead::Refused;
    std::string bytes;
    char buffer[16384];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? FileRead::Refused : ReadSettingsBytes(bytes, model);
}

namespace {
// Set when a damaged file could not be moved aside: it is then never written over in this process.
bool g_damagedFileInPlace = false;
} // namespace

bool KeepDamagedSettingsFile(std::wstring& keptAs) {
    keptAs.clear();
    std::string host;
    if (files::ToHostPath(kSettingsFile, host)) {
        const std::string aside = files::DamagedFileName(host);
        if (std::rename(host.c_str(), aside.c_str()) == 0) {
            keptAs = files::ToDevicePath(aside);
            return true;
        }
    }
    g_damagedFileInPlace = true;
    return false;
}

bool WriteSettingsFile(const LauncherModel& model) {
    if (g_damagedFileInPlace)
        return false;
    std::string host;
    files::CreateFolders(L"\\Windows");
    if (!files::ToHostPath(kSettingsFile, host))
        return false;
    return files::WriteFileAtomically(host, SettingsFileBytes(model));
}

} // namespace launcher
