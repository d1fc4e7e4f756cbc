// Resource modules: the string tables, menus, dialog templates (in dialog units), bitmaps, icons and
// the version block of the program, and of a language module that replaces them. Both are written in
// one text format (".vrc", UTF-8; described in README.md); the program's own module is compiled in at
// build time (veltra_embed_resources in resources.cmake), a language module is a data file loaded by
// name. Lookups go to the current module first, then to the program's module, then to the
// framework's own strings, as the platform's resource search does.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/ui/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ui {

struct MenuItem {
    int id = 0;        // command id; 0 for a pop-up or a separator
    std::wstring text; // "&" marks the mnemonic, "\t" precedes a shortcut text
    bool popup = false;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::vector<MenuItem> items; // of a pop-up
};

struct MenuResource {
    int id = 0;
    std::vector<MenuItem> items; // top level: a menu bar, or the left and right soft keys
};

// The kinds of control a dialog template places.
enum class ControlKind {
    Label,
    Icon,
    Bitmap,
    Button,
    CheckBox,
    RadioButton,
    GroupBox,
    Edit,
    ComboBox,
    ListBox,
    ListView,
    Header,
    TrackBar,
    Progress,
    MonthCalendar,
    Tab,
    Spin,
    ScrollBar
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string keyword;             // as written ("LTEXT", "DEFPUSHBUTTON", ...)
    Rect rect;                       // dialog units: left, top, right = left + width, bottom = top + height
    std::wstring text;               // caption, or the resource id of an icon or bitmap
    std::set<std::string> flags;     // style words: GROUP, DISABLED, READONLY, SORT, DROPDOWNLIST, ...
    std::vector<std::wstring> items; // initial list of a combo or list box
    bool Has(const char* flag) const { return flags.count(flag) != 0; }
};

struct DialogTemplate {
    int id = 0;
    Rect rect; // dialog units
    std::wstring caption;
    std::wstring fontFace = L"MS Shell Dlg";
    int fontPoints = 8;
    std::set<std::string> flags; // CAPTION, SYSMENU, ...
    std::vector<ControlTemplate> controls;
    const ControlTemplate* Find(int id) const;
};

class ResourceModule {
public:
    ResourceModule() = default;
    // Parses the text of a module; `folder` (host path) is where referenced image files are read
    // from when they are not embedded. On a syntax error returns null and sets `error` to
    // "<line>: <reason>".
    static std::unique_ptr<ResourceModule> Parse(const std::string& text, const std::string& folder = {},
                                                 std::string* error = nullptr);
    // Loads a module from a file (a language module); null when it cannot be read or parsed.
    static std::unique_ptr<ResourceModule> LoadFile(const std::string& hostPath, std::string* error = nullptr);
    // The module compiled in under `name` by veltra_embed_resources; null when there is none.
    static ResourceModule* Embedded(const std::string& name);

    const std::wstring* FindString(int id) const;
    const MenuResource* FindMenu(int id) const;
    const DialogTemplate* FindDialog(int id) const;
    // A bitmap or icon by id; an empty bitmap when absent or undecodable.
    gdi::Bitmap LoadBitmap(int id) const;
    gdi::Bitmap LoadIcon(int id) const;
    // A value of the version block ("FileVersion"); empty when absent.
    std::wstring VersionValue(const std::wstring& key) const;

    // Image file contents the module may reference by name (filled by the embedding step).
    void AddFile(const std::string& name, std::vector<std::uint8_t> bytes);

    std::map<int, std::wstring> strings;
    std::map<int, MenuResource> menus;
    std::map<int, DialogTemplate> dialogs;
    std::map<int, std::string> bitmaps; // id -> file name
    std::map<int, std::string> icons;
    std::map<std::wstring, std::wstring> version;

private:
    gdi::Bitmap LoadImageFile(const std::string& name) const;
    std::string folder_;
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

// The program's own module (set once at start) and the current one (the language module when loaded).
void SetProgramResources(ResourceModule* module);
void SetCurrentResources(ResourceModule* module);
ResourceModule* ProgramResources();
ResourceModule* CurrentResources();

// String `id` from the search chain; empty when no module has it.
std::wstring LoadString(int id);
const MenuResource* FindMenuResource(int id);
const DialogTemplate* FindDialogResource(int id);
gdi::Bitmap LoadBitmapResource(int id);
gdi::Bitmap LoadIconResource(int id);

// Replaces %1, %2, ... in `format` by the arguments (AfxFormatString-style).
std::wstring FormatMessageText(const std::wstring& format, const std::vector<std::wstring>& args);

// The framework's own strings (the validation messages), overridable by a module with the same ids.
enum FrameworkStringId {
    IdsParseInt = 0xF110,        // "Please enter an integer."
    IdsParseReal = 0xF111,       // "Please enter a number."
    IdsParseIntRange = 0xF112,   // "Please enter an integer between %1 and %2."
    IdsParseRealRange = 0xF113,  // "Please enter a number between %1 and %2."
    IdsParseStringSize = 0xF114, // "Please enter no more than %1 characters."
    IdsParseDateTime = 0xF115,   // "Please enter a valid date and/or time."
    IdsFileOpenFailed = 0xF102,  // "Cannot open file %1."
    IdsWaitElapsed = 0xF120,     // "%1 s" (the wait form's elapsed time)
};

// Registration of an embedded module (used by the generated sources).
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
struct EmbeddedModuleRegistration {
    EmbeddedModuleRegistration(const char* name, const unsigned char* text, std::size_t size, const EmbeddedFile* files,
                               std::size_t fileCount);
};

} // namespace ui
