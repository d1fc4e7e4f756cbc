// Every folder and fixed file the system derives from the program's path or the device root, in one
// place so the program, the libraries and the set-up of a device root agree.
//
// The program file is "\Program Files\Veltra Field\Rudizodiv.exe" inside the device root (a name
// only: the Linux executable lives wherever it was installed). With it:
//
// | entry                      | device path                                       | function             |
// |----------------------------|---------------------------------------------------|----------------------|
// | program file               | \Program Files\Veltra Field\Rudizodiv.exe         | ProgramFile          |
// | program folder             | \Program Files\Veltra Field\                      | ProgramFolder        |
// | top folder                 | \Program Files                                    | TopFolder            |
// | language libraries         | \Program Files\Veltra Field\Lang\                 | LanguageFolder       |
// | GPX template               | \Program Files\Veltra Field\gpx.txt               | GpxTemplateFile      |
// | magnetic model             | \Program Files\Veltra Field\WMM.COF               | MagneticModelFile    |
// | OpenStreetMap rules        | \Program Files\Veltra Field\osm_rules.txt         | OsmRulesFile         |
// | delivered systems          | \Program Files\Veltra Field\Predefined.csl        | PredefinedSystemsFile|
// | user systems               | \Program Files\Veltra Field\User.csl              | UserSystemsFile      |
// | transformation data        | \Program Files\Required Data (or on a card)       | LibraryDataFolder    |
// | geoid grids                | \Program Files\Geoids Data (or on a card)         | GeoidFolder          |
// | voice bases                | \Program Files\TTSBase\ (or on a card)            | VoiceBaseFolder      |
// | link lists (root, bare)    | dip_data.txt ntrip_data.txt gprs_data.txt gsm_data.txt | kDipDataFile ...|
// | sensor calibration (root)  | SensorUserCalib.bin SensorFactCalib.bin           | kSensorUserCalibFile |
// | reference frames (root)    | ITRF.txt (opened by its bare name)                | kReferenceFrameFile  |
// | grid error log (root)      | _err.err (opened by its bare name)                | kGridErrorLogFile    |
// | launcher settings          | \Windows\Rudizodiv.dat                            | kLauncherSettingsFile|
// | GPX track                  | \My Documents\Brenlow\gpx.gpx                     | kGpxTrackFile        |
// | device stream drivers      | \Devices\ (COM2, NVS0, CPS1 ...)                  | kDevicesFolder       |
//
// Bare names land in the root (the device has no current folder). The three searched folders are
// looked for as the device does: "\" + top folder + the folder on the main store, then on the first
// and the second storage card ("\Storage Card\Program Files\Geoids Data"); only the first two cards.
#pragma once

#include <string>

namespace files {

inline constexpr const wchar_t* kProgramFile = L"\\Program Files\\Veltra Field\\Rudizodiv.exe";

inline constexpr const wchar_t* kDipDataFile = L"dip_data.txt";
inline constexpr const wchar_t* kNtripDataFile = L"ntrip_data.txt";
inline constexpr const wchar_t* kGprsDataFile = L"gprs_data.txt";
inline constexpr const wchar_t* kGsmDataFile = L"gsm_data.txt";
inline constexpr const wchar_t* kSensorUserCalibFile = L"SensorUserCalib.bin";
inline constexpr const wchar_t* kSensorFactCalibFile = L"SensorFactCalib.bin";
inline constexpr const wchar_t* kReferenceFrameFile = L"ITRF.txt";
inline constexpr const wchar_t* kGridErrorLogFile = L"_err.err";
inline constexpr const wchar_t* kLauncherSettingsFile = L"\\Windows\\Rudizodiv.dat";
inline constexpr const wchar_t* kGpxTrackFile = L"\\My Documents\\Brenlow\\gpx.gpx";
inline constexpr const wchar_t* kDevicesFolder = L"\\Devices";

// The program's module file name, as the device's GetModuleFileName gives it.
std::wstring ProgramFile();

// The program file's folder: everything up to and including its last backslash.
std::wstring ProgramFolder();
std::wstring ProgramFolderOf(const std::wstring& programFile);

// A backslash and the last name of the program folder's parent ("\Program Files"); empty when the
// program lies in the root or in a folder at the root.
std::wstring TopFolder();
std::wstring TopFolderOf(const std::wstring& programFile);

// A file beside the program: ProgramFolder() + name.
std::wstring BesideProgram(const std::wstring& name);

std::wstring LanguageFolder();        // ProgramFolder() + "Lang\"
std::wstring GpxTemplateFile();       // ProgramFolder() + "gpx.txt"
std::wstring MagneticModelFile();     // ProgramFolder() + "WMM.COF"
std::wstring OsmRulesFile();          // ProgramFolder() + "osm_rules.txt"
std::wstring PredefinedSystemsFile(); // ProgramFolder() + "Predefined.csl"
std::wstring UserSystemsFile();       // ProgramFolder() + "User.csl"

// The transformation library's data folder, without a trailing backslash: TopFolder() +
// "\Required Data" where "Datum\Nadcon\*.los" matches below it on the main store, else on the first
// or second storage card (with "\" + the card's name in front); the main-store form when none does.
std::wstring LibraryDataFolder();

// The geoid folder, without a trailing backslash: TopFolder() + "\Geoids Data" on the main store
// or on the first or second card, wherever a "*.geo" file lies first; empty when none holds one.
std::wstring GeoidFolder();

// The voice-base folder, with a trailing backslash: TopFolder() + "\TTSBase\" on the main store or
// the first or second card, wherever a "*.dat" file lies first; the main-store form when none does
// (the index file then fails to open and guidance stays silent).
std::wstring VoiceBaseFolder();

// Where a pattern below the top folder first matches: "" for the main store, "\" + card name for
// a card (first two cards only); false when nowhere. `relativePattern` starts with a backslash.
bool FindOnMainStoreOrCards(const std::wstring& relativePattern, std::wstring& prefix);

} // namespace files
