// The launcher panel's settings: the panel-wide values, eight groups with their layout values and
// item lists, and their two stores. The normal store is the text file "\Windows\Rudizodiv.dat"
// (UTF-16LE with a byte-order mark, CR LF line ends, one value a line); the registry keys under
// HKEY_CURRENT_USER "Software\Rudizodiv" are read only when the file is not accepted and written
// only when the file cannot be written.
//
// Texts hold at most 255 characters (the device's 256-character buffers). Numbers are 32-bit signed.
// The model lives in the panel library and is used on the UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Window;
}

namespace launcher {

inline constexpr int kGroupCount = 8;
inline constexpr int kValuesPerGroup = 19;
inline constexpr std::size_t kMaxText = 255;
// The version WriteSettingsFile writes; lines added in 1201..1204 are read only from files that have them.
inline constexpr int kFileVersion = 1204;
inline constexpr const wchar_t* kSettingsFile = L"\\Windows\\Rudizodiv.dat";
inline constexpr const wchar_t* kRegistryRoot = L"Software\\Rudizodiv";

struct LauncherItem {
    std::wstring name;
    std::wstring fileName;
    std::wstring commandLine;
    std::wstring iconPath;
    std::int32_t iconResource = 0;
    std::int32_t index = 0; // registry only: the file keeps the order
    bool operator==(const LauncherItem&) const = default;
};

struct LauncherGroup {
    std::wstring groupName;
    std::int32_t groupCheck = 1;
    std::int32_t hMargin = 1;
    std::int32_t vMargin = 1;
    std::int32_t winLeftMargin = 1;
    std::int32_t winTopMargin = 1;
    std::int32_t winRightMargin = 1;
    std::int32_t winBottomMargin = 1;
    std::int32_t iconSize = 16;
    std::int32_t iconNameEnable = 0;
    std::int32_t iconNameWidth = 70;
    std::int32_t iconNameBottom = 0;
    std::int32_t iconNameHeight = 14;
    std::wstring backBmpFile;
    std::int32_t stretchBackBmp = 0;
    std::wstring settingBmpFile;
    std::wstring arrowBmpFile;                          // tab-scroll arrow
    std::wstring arrowBmpFile2;                         // next page
    std::wstring arrowBmpFile3;                         // previous page
    std::wstring importPath = L"\\Windows\\Start Menu"; // file only
    std::vector<LauncherItem> items;
    bool operator==(const LauncherGroup&) const = default;
};

struct LauncherSettings {
    std::int32_t systemHeight = 100;
    std::int32_t showIconSec = 2; // half seconds
    std::int32_t reverseArrow = 0;
    std::int32_t language = 0;
    std::int32_t groupNameEnable = 1;
    std::int32_t groupLabelFixWidth = 1;
    std::int32_t groupLabelWidth = 35;
    std::int32_t tabBorder = 1;
    std::int32_t tabBorder3d = 0;
    std::int32_t tabLineExtend = 1;
    std::int32_t menuAtBottom = 0;
    std::wstring gearIconPath;
    std::wstring gearIconCmd;
    std::int32_t gearIconEnable = 1;
    std::int32_t arrowIconEnable = 1;
    // File only (versions above 1201, 1202, 1203).
    std::int32_t menuBarMargin = 0;
    std::int32_t tabLineWrapAround = 1;
    std::int32_t tapEmptyAdvances = 1;
    bool operator==(const LauncherSettings&) const = default;
};

struct LauncherModel {
    LauncherSettings settings;
    std::array<LauncherGroup, kGroupCount> groups;
    LauncherModel();
    bool operator==(const LauncherModel&) const = default;
};

// The default group names "Main", "Tools" ... "Misc".
const wchar_t* DefaultGroupName(int group);

// The settings file's bytes for the model, with the version `version` (lines the version lacks are
// left out; other versions than kFileVersion only for tests and seeds).
std::string SettingsFileBytes(const LauncherModel& model, int version = kFileVersion);
enum class FileRead {
    Accepted, // read whole
    Missing,  // no file
    Refused,  // not a settings file of a version this reads: the model is as it was
    Damaged,  // the heading read but a later line did not: the panel values read before the damage and
              // the groups read whole stay, the group the damage is in and those after it are the defaults
};

// Reads a settings file's bytes into the model.
FileRead ReadSettingsBytes(std::string_view bytes, LauncherModel& model);

// The file store (device path kSettingsFile).
FileRead ReadSettingsFile(LauncherModel& model);
// False, leaving the file as it is, also when a damaged file could not be kept aside.
bool WriteSettingsFile(const LauncherModel& model);
// Moves the settings file aside to files::DamagedFileName and gives the device path it went to;
// false when it could not be moved, and the file is then not written over by this process.
bool KeepDamagedSettingsFile(std::wstring& keptAs);

// The registry store.
void ReadRegistryPanelValues(LauncherModel& model);
void ReadRegistryGroups(LauncherModel& model);
void DeleteRegistryData(ui::Window* owner);
// Writes the groups, their items (Index = position) and the panel-wide values to the registry.
void WriteRegistryData(const LauncherModel& model);

// The file, else the registry. A damaged file is kept aside under files::DamagedFileName, the groups
// that read are written to the file in its place and the user is told in a message box; the
// registry is not asked, as its groups would replace the ones that read.
void LoadLauncherSettings(LauncherModel& model);
// The file, written through a temporary file; the registry data is deleted only after that
// succeeded. When the file cannot be written, everything the registry can hold goes there instead.
void SaveLauncherSettings(const LauncherModel& model, ui::Window* owner);

} // namespace launcher
