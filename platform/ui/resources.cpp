/*
 * Parses the text form of a resource module into tables keyed by id and answers lookups over the
 * modules in use. LoadFile and Embedded both end in Parse, which runs a Parser over a new module.
 * The Parser takes lines from Next, split by Tokenize, and each block method consumes lines up to
 * its own END. The free lookup functions then ask the current module before the program's. Both
 * are plain pointers that this code does not own, so a module has to stay alive while it is set.
 */
#include "platform/ui/resources.h"

#include "platform/ui/qt_private.h"

#include <QFile>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

namespace ui {

namespace {

// `quoted` tells the text "END" from the word END, and lets an empty string "" count as a token.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line into words and quoted strings (C escapes \" \\ \n \t \r); false on an open quote.
bool Tokenize(const std::string& line, std::vector<Token>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Commas count as blanks, so `1, 2` and `1 2` give the same tokens. The carriage return is
        // skipped because LoadFile reads in binary mode and getline leaves it on CRLF lines.
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        // Only a # before the first token starts a comment; in `5 #x` it is part of the word "#x".
        if (c == '#' && out.empty())
            return true;
        if (c == '"') {
            Token t;
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // Both characters of an escape are consumed here, so \" does not close the string.
                // An unlisted escape yields its second character: \q becomes q.
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                } else {
                    t.text += d;
                }
            }
            if (!closed)
                return false;
            out.push_back(t);
            continue;
        }
        Token t;
        // A word also ends at a quote, so `5"text"` is two tokens. At least one character is taken
        // here, since blanks and quotes were handled above, and so the outer loop advances.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ',' &&
               line[i] != '"')
            t.text += line[i++];
        out.push_back(t);
    }
    return true;
}

std::wstring Wide(const std::string& utf8) {
    return QString::fromUtf8(utf8.c_str()).toStdWString();
}

// A number of the int range: a larger one would come back as another id or size.
bool Number(const Token& t, int& v) {
    // Digits in quotes are text, not a number. On any failure `v` keeps its old value.
    if (t.quoted || t.text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts decimal, hexadecimal and octal: 0xF110 reads as 61712 and 010 as 8. errno is
    // cleared first because strtol sets it only on overflow.
    const long n = std::strtol(t.text.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return false;
    v = static_cast<int>(n);
    return true;
}

// The rectangle at x, y of the size, unless its far edges leave the int range.
bool MakeRect(int x, int y, int width, int height, Rect& r) {
    // The sums are made in 64 bits so that an overflow can be tested: x = 2147483647 with width 1
    // gives 2147483648, which is refused.
    const long long right = static_cast<long long>(x) + width, bottom = static_cast<long long>(y) + height;
    if (right < INT_MIN || right > INT_MAX || bottom < INT_MIN || bottom > INT_MAX)
        return false;
    r = Rect{x, y, static_cast<int>(right), static_cast<int>(bottom)};
    return true;
}

// Several keywords share one kind; LTEXT, CTEXT and RTEXT are all labels. What sets them apart
// survives only in ControlTemplate::keyword, which Dialog fills. The match is case-sensitive.
bool KindOf(const std::string& keyword, ControlKind& kind) {
    static const std::map<std::string, ControlKind> kinds = {
        {"LTEXT", ControlKind::Label},
        {"CTEXT", ControlKind::Label},
        {"RTEXT", ControlKind::Label},
        {"ICON", ControlKind::Icon},
        {"BITMAP", ControlKind::Bitmap},
        {"PUSHBUTTON", ControlKind::Button},
        {"DEFPUSHBUTTON", ControlKind::Button},
        {"CHECKBOX", ControlKind::CheckBox},
        {"AUTOCHECKBOX", ControlKind::CheckBox},
        {"AUTO3STATE", ControlKind::CheckBox},
        {"RADIOBUTTON", ControlKind::RadioButton},
        {"AUTORADIOBUTTON", ControlKind::RadioButton},
        {"GROUPBOX", ControlKind::GroupBox},
        {"EDITTEXT", ControlKind::Edit},
        {"COMBOBOX", ControlKind::ComboBox},
        {"LISTBOX", ControlKind::ListBox},
        {"LISTVIEW", ControlKind::ListView},
        {"HEADER", ControlKind::Header},
        {"TRACKBAR", ControlKind::TrackBar},
        {"PROGRESS", ControlKind::Progress},
        {"MONTHCAL", ControlKind::MonthCalendar},
        {"TAB", ControlKind::Tab},
        {"SPIN", ControlKind::Spin},
        {"SCROLLBAR", ControlKind::ScrollBar},
    };
    auto it = kinds.find(keyword);
    if (it == kinds.end())
        return false;
    kind = it->second;
    return true;
}

// Dialog adds TABSTOP to these kinds unless the line says NOTABSTOP. The other kinds get it only
// when the line itself names TABSTOP.
bool TabStopByDefault(ControlKind k) {
    switch (k) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::ListView:
    case ControlKind::TrackBar:
    case ControlKind::MonthCalendar:
        return true;
    default:
        return false;
    }
}

// Serves one Run, since the stream is consumed. It writes straight into the module, so after an
// error the module may be partly filled and Parse discards it.
class Parser {
public:
    Parser(ResourceModule& m, const std::string& text) : module_(m), in_(text) {}

    bool Run(std::string& error) {
        std::vector<Token> t;
        while (Next(t)) {
            // Next returns true only for a line with tokens, so t[0] exists here and in the block
            // methods.
            const std::string& k = t[0].text;
            bool ok = k == "STRINGTABLE" ? Strings()
                      : k == "MENU"      ? Menu(t)
                      : k == "DIALOG"    ? Dialog(t)
                      : k == "BITMAP"    ? Image(t, module_.bitmaps)
                      : k == "ICON"      ? Image(t, module_.icons)
                      : k == "VERSION"   ? Version()
                                         : Fail("unknown block " + k);
            if (!ok) {
                error = error_;
                return false;
            }
        }
        // Next returns false both at the end of the text and on an unterminated string. Between
        // blocks only error_ tells the two apart.
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        return true;
    }

private:
    // The next line with tokens; false at the end of the text or on a bad line.
    bool Next(std::vector<Token>& t) {
        std::string line;
        while (std::getline(in_, line)) {
            // Blank and comment lines are counted too, so the number in an error matches the text.
            // The tokens are cleared for each line because Tokenize appends and takes an empty
            // list as the start of a line.
            ++lineNo_;
            t.clear();
            if (!Tokenize(line, t)) {
                Fail("unterminated string");
                return false;
            }
            if (!t.empty())
                return true;
        }
        return false;
    }

    // Returns false so that callers can fail in one statement. The first reason is kept: when a
    // bad string stops Next inside a table, the "without END" failure that follows does not
    // replace "unterminated string".
    bool Fail(const std::string& why) {
        if (error_.empty())
            error_ = std::to_string(lineNo_) + ": " + why;
        return false;
    }

    bool Strings() {
        std::vector<Token> t;
        while (Next(t)) {
            if (t[0].text == "END" && !t[0].quoted)
                return true;
            int id = 0;
            if (t.size() != 2 || !Number(t[0], id) || !t[1].quoted)
                return Fail("expected: id \"text\"");
            // A second text under one id would hide the first from every caller that asks for it.
            if (!module_.strings.emplace(id, Wide(t[1].text)).second)
                return Fail("string " + std::to_string(id) + " defined twice");
        }
        return Fail("STRINGTABLE without END");
    }

    // Reads entries up to the matching END. It calls itself for each pop-up, so an END closes the
    // innermost open level.
    bool MenuItems(std::vector<MenuItem>& items) {
        std::vector<Token> t;
        while (Next(t)) {
            const std::string& k = t[0].text;
            if (k == "END")
                return true;
            MenuItem item;
            // Index of the first option word: 2 after POPUP "text", 3 after MENUITEM id "text".
            std::size_t next = 1;
            // This has to come before the MENUITEM branch, which would refuse `MENUITEM SEPARATOR`
            // for its missing id.
            if (k == "SEPARATOR" || (k == "MENUITEM" && t.size() == 2 && t[1].text == "SEPARATOR")) {
                item.separator = true;
                items.push_back(item);
                continue;
            }
            if (k == "POPUP") {
                if (t.size() < 2 || !t[1].quoted)
                    return Fail("expected: POPUP \"text\"");
                item.popup = true;
                item.text = Wide(t[1].text);
                next = 2;
            } else if (k == "MENUITEM") {
                if (t.size() < 3 || !Number(t[1], item.id) || !t[2].quoted)
                    return Fail("expected: MENUITEM id \"text\"");
                item.text = Wide(t[2].text);
                next = 3;
            } else {
                return Fail("unknown menu entry " + k);
            }
            for (std::size_t i = next; i < t.size(); ++i) {
                if (t[i].text == "GRAYED")
                    item.grayed = true;
                else if (t[i].text == "CHECKED")
                    item.checked = true;
                else
                    return Fail("unknown menu option " + t[i].text);
            }
            // The nested call has its own tokens but shares the stream, so reading resumes after
            // the pop-up's END. The children must be read before push_back, which copies the item.
            if (item.popup && !MenuItems(item.items))
                return false;
            items.push_back(item);
        }
        return Fail("menu without END");
    }

    bool Menu(const std::vector<Token>& head) {
        MenuResource m;
        if (head.size() != 2 || !Number(head[1], m.id))
            return Fail("expected: MENU id");
        if (!MenuItems(m.items))
            return false;
        // The menu is stored only once its END is read. A later MENU with the same id replaces the
        // earlier one, whereas a repeated string id is an error.
        module_.menus[m.id] = m;
        return true;
    }

    bool Dialog(const std::vector<Token>& head) {
        DialogTemplate d;
        int v[5];
        if (head.size() != 6)
            return Fail("expected: DIALOG id x y width height");
        // head[0] is the word DIALOG, hence the + 1: id, x, y, width and height land in v[0] to
        // v[4].
        for (int i = 0; i < 5; ++i)
            if (!Number(head[static_cast<std::size_t>(i) + 1], v[i]))
                return Fail("expected: DIALOG id x y width height");
        d.id = v[0];
        // The template keeps edges, not sizes: 10 20 100 50 becomes left 10, top 20, right 110,
        // bottom 70.
        if (!MakeRect(v[1], v[2], v[3], v[4], d.rect))
            return Fail("dialog rectangle out of range");
        std::vector<Token> t;
        // Lines before BEGIN describe the dialog; after it each line is one control, until END.
        bool inBody = false;
        while (Next(t)) {
            const std::string& k = t[0].text;
            if (!inBody) {
                // Head lines may come in any order. A repeated CAPTION or FONT overwrites the
                // earlier one, while the words of several STYLE lines add up. Without a FONT line
                // the template's default face and size stay.
                if (k == "CAPTION" && t.size() == 2 && t[1].quoted)
                    d.caption = Wide(t[1].text);
                else if (k == "FONT" && t.size() == 3 && Number(t[1], d.fontPoints) && t[2].quoted)
                    d.fontFace = Wide(t[2].text);
                else if (k == "STYLE")
                    for (std::size_t i = 1; i < t.size(); ++i)
                        d.flags.insert(t[i].text);
                else if (k == "BEGIN")
                    inBody = true;
                else
                    return Fail("unexpected " + k + " in dialog head");
                continue;
            }
            if (k == "END") {
                // Reached only when every control line was accepted, so a dialog that fails to
                // parse does not enter the table. A second dialog with the same id replaces the
                // first.
                module_.dialogs[d.id] = d;
                return true;
            }
            ControlTemplate c;
            if (!KindOf(k, c.kind))
                return Fail("unknown control " + k);
            c.keyword = k;
            int n[5];
            if (t.size() < 6)
                return Fail("expected: " + k + " id x y width height");
            for (int i = 0; i < 5; ++i)
                if (!Number(t[static_cast<std::size_t>(i) + 1], n[i]))
                    return Fail("expected: " + k + " id x y width height");
            c.id = n[0];
            if (!MakeRect(n[1], n[2], n[3], n[4], c.rect))
                return Fail(k + " rectangle out of range");
            // The text is optional and recognised by its quotes. In `LTEXT 10 4 4 60 8 "Name"
            // GROUP` token 6 is the text and token 7 a style word; without "Name", GROUP would be
            // token 6.
            std::size_t i = 6;
            if (i < t.size() && t[i].quoted)
                c.text = Wide(t[i++].text);
            // Set once ITEMS is seen; from then on each token must be a quoted list entry. `SORT
            // ITEMS "a" "b"` gives the flag SORT and the items a and b.
            bool items = false;
            for (; i < t.size(); ++i) {
                if (items) {
                    if (!t[i].quoted)
                        return Fail("ITEMS takes quoted texts");
                    c.items.push_back(Wide(t[i].text));
                } else if (t[i].text == "ITEMS") {
                    items = true;
                } else if (t[i].quoted) {
                    return Fail("unexpected text after the style words");
                } else {
                    // Style words are not checked against a list, so a misspelt one is stored
                    // without an error.
                    c.flags.insert(t[i].text);
                }
            }
            // Decided after the whole line is read, because NOTABSTOP may stand anywhere among the
            // style words.
            if (TabStopByDefault(c.kind) && !c.flags.count("NOTABSTOP"))
                c.flags.insert("TABSTOP");
            d.controls.push_back(c);
        }
        return Fail("dialog without END");
    }

    // Serves BITMAP and ICON, which differ only in the table passed. Only the file name is
    // recorded; the image is opened when it is looked up, so a missing file is no parse error.
    bool Image(const std::vector<Token>& t, std::map<int, std::string>& table) {
        int id = 0;
        if (t.size() != 3 || !Number(t[1], id) || !t[2].quoted)
            return Fail("expected: " + t[0].text + " id \"file\"");
        table[id] = t[2].text;
        return true;
    }

    // The version block keeps its values by the paths the platform's version query takes:
    // "\VarFileInfo\Translation" lists the translations ("040904e4", blank-separated, in order),
    // and "\StringFileInfo\<translation>\<key>" holds a value of that translation's block.
    bool Version() {
        std::vector<Token> t;
        while (Next(t)) {
            if (t[0].text == "END")
                return true;
            if (!t[0].quoted && t[0].text == "TRANSLATION") {
                int language = 0, codePage = 0;
                // Both numbers must fit 16 bits because HexWord writes exactly four digits.
                if (t.size() != 3 || !Number(t[1], language) || !Number(t[2], codePage) || language < 0 ||
                    language > 0xFFFF || codePage < 0 || codePage > 0xFFFF)
                    return Fail("expected: TRANSLATION language codepage");
                std::wstring& list = module_.version[L"\\VarFileInfo\\Translation"];
                // Language 0x0409 and code page 1252 give "040904e4". Further translations are
                // appended after a blank; the subscript above creates the empty list on first use.
                list += (list.empty() ? L"" : L" ") + HexWord(language) + HexWord(codePage);
                continue;
            }
            if (!t[0].quoted && t[0].text == "BLOCK") {
                if (t.size() != 2 || !t[1].quoted)
                    return Fail("expected: BLOCK \"translation\"");
                // The name is lowered to match the digits HexWord writes, so a block "040904E4" is
                // found under the path built from the translation list. Keys inside the block keep
                // their case.
                if (!VersionBlock(L"\\StringFileInfo\\" + LowerAscii(Wide(t[1].text)) + L"\\"))
                    return false;
                continue;
            }
            if (t.size() != 2 || t[0].quoted || !t[1].quoted)
                return Fail("expected: Key \"value\"");
            // Outside a BLOCK the key is stored without a path, which is how VersionValue finds a
            // plain "FileVersion".
            module_.version[Wide(t[0].text)] = Wide(t[1].text);
        }
        return Fail("VERSION without END");
    }

    // `prefix` must end in a backslash, as the key is appended directly.
    bool VersionBlock(const std::wstring& prefix) {
        std::vector<Token> t;
        while (Next(t)) {
            if (t[0].text == "END" && !t[0].quoted)
                return true;
            if (t.size() != 2 || t[0].quoted || !t[1].quoted)
                return Fail("expected: Key \"value\"");
            module_.version[prefix + Wide(t[0].text)] = Wide(t[1].text);
        }
        return Fail("BLOCK without END");
    }

    // Fills the word from the right, four bits at a time: 1252 becomes "04e4". Bits above the
    // lowest 16 would be dropped, so the caller checks the range first.
    static std::wstring HexWord(int value) {
        static const wchar_t digits[] = L"0123456789abcdef";
        std::wstring word(4, L'0');
        for (int i = 3; i >= 0; --i, value >>= 4)
            word[static_cast<size_t>(i)] = digits[value & 0xF];
        return word;
    }

    static std::wstring LowerAscii(std::wstring text) {
        for (wchar_t& c : text)
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        return text;
    }

    ResourceModule& module_;
    std::istringstream in_;
    int lineNo_ = 0;
    // Empty means that nothing has failed; Fail and Run both rely on this.
    std::string error_;
};

// Null means not set, and lookups skip it.
ResourceModule* programModule = nullptr;
ResourceModule* currentModule = nullptr;

// The text and file pointers are borrowed from the registration and must stay valid until the
// first successful Embedded call, which copies what they point to. `parsed` stays null until then.
struct EmbeddedEntry {
    const unsigned char* text;
    std::size_t size;
    const EmbeddedFile* files;
    std::size_t fileCount;
    std::unique_ptr<ResourceModule> parsed;
};

std::map<std::string, EmbeddedEntry>& EmbeddedRegistry() {
    // A local static is built on first use, so a registration running during static initialization
    // finds a ready map, whatever the order of the source files.
    static std::map<std::string, EmbeddedEntry> registry;
    return registry;
}

const std::map<int, std::wstring>& FrameworkStrings() {
    static const std::map<int, std::wstring> strings = {
        {IdsParseInt, L"Please enter an integer."},
        {IdsParseReal, L"Please enter a number."},
        {IdsParseIntRange, L"Please enter an integer between %1 and %2."},
        {IdsParseRealRange, L"Please enter a number between %1 and %2."},
        {IdsParseStringSize, L"Please enter no more than %1 characters."},
        {IdsParseDateTime, L"Please enter a valid date and/or time."},
        {IdsFileOpenFailed, L"Cannot open file %1."},
        {IdsWaitElapsed, L"%1 s"},
    };
    return strings;
}

// Returns the first non-null result, so `find` has to return a pointer. The decltype only names
// the type; a null programModule is not dereferenced there.
template <class Find> auto Search(Find find) -> decltype(find(*programModule)) {
    for (ResourceModule* m : {currentModule, programModule})
        if (m)
            if (auto r = find(*m))
                return r;
    return nullptr;
}

} // namespace

// With duplicate ids the first control wins. The pointer leads into `controls` and is valid only
// while that vector is unchanged.
const ControlTemplate* DialogTemplate::Find(int controlId) const {
    for (const ControlTemplate& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

std::unique_ptr<ResourceModule> ResourceModule::Parse(const std::string& text, const std::string& folder,
                                                      std::string* error) {
    auto m = std::make_unique<ResourceModule>();
    m->folder_ = folder;
    std::string why;
    Parser p(*m, text);
    if (!p.Run(why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return m;
}

std::unique_ptr<ResourceModule> ResourceModule::LoadFile(const std::string& hostPath, std::string* error) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + hostPath;
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // "lang/de.vrc" gives "lang". A bare "de.vrc" gives "." because LoadImageFile takes an empty
    // folder as having no files on disk.
    std::string folder = hostPath.find('/') == std::string::npos ? "." : hostPath.substr(0, hostPath.rfind('/'));
    return Parse(text.str(), folder, error);
}

ResourceModule* ResourceModule::Embedded(const std::string& name) {
    auto it = EmbeddedRegistry().find(name);
    if (it == EmbeddedRegistry().end())
        return nullptr;
    EmbeddedEntry& e = it->second;
    // Parsed on the first request and kept, so later calls return the same pointer, owned by the
    // registry. A text that does not parse gives null and is tried again on the next call.
    if (!e.parsed) {
        std::string error;
        // The folder is empty, so this module's images can come only from the files added below.
        e.parsed = Parse(std::string(reinterpret_cast<const char*>(e.text), e.size), {}, &error);
        if (!e.parsed)
            return nullptr;
        for (std::size_t i = 0; i < e.fileCount; ++i)
            e.parsed->AddFile(e.files[i].name,
                              std::vector<std::uint8_t>(e.files[i].data, e.files[i].data + e.files[i].size));
    }
    return e.parsed.get();
}

EmbeddedModuleRegistration::EmbeddedModuleRegistration(const char* name, const unsigned char* text, std::size_t size,
                                                       const EmbeddedFile* files, std::size_t fileCount) {
    // Registering a name again replaces its entry and destroys the module already parsed from it,
    // along with pointers obtained from Embedded.
    EmbeddedRegistry()[name] = EmbeddedEntry{text, size, files, fileCount, nullptr};
}

// Null means absent, while an entry with empty text is found and ends the search in LoadString.
// The pointer stays valid as long as the module keeps the entry.
const std::wstring* ResourceModule::FindString(int id) const {
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
}

const MenuResource* ResourceModule::FindMenu(int id) const {
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

const DialogTemplate* ResourceModule::FindDialog(int id) const {
    auto it = dialogs.find(id);
    return it == dialogs.end() ? nullptr : &it->second;
}

void ResourceModule::AddFile(const std::string& name, std::vector<std::uint8_t> bytes) {
    files_[name] = std::move(bytes);
}

gdi::Bitmap ResourceModule::LoadImageFile(const std::string& name) const {
    // Added bytes take precedence over the folder, and bytes that do not decode do not fall back
    // to a file on disk. The image is decoded anew on each call.
    auto it = files_.find(name);
    if (it != files_.end())
        return gdi::Bitmap::FromBytes(it->second.data(), it->second.size());
    if (folder_.empty())
        return {};
    return gdi::Bitmap::FromFile(folder_ + "/" + name);
}

gdi::Bitmap ResourceModule::LoadBitmap(int id) const {
    auto it = bitmaps.find(id);
    return it == bitmaps.end() ? gdi::Bitmap() : LoadImageFile(it->second);
}

gdi::Bitmap ResourceModule::LoadIcon(int id) const {
    auto it = icons.find(id);
    return it == icons.end() ? gdi::Bitmap() : LoadImageFile(it->second);
}

std::wstring ResourceModule::VersionValue(const std::wstring& key) const {
    auto it = version.find(key);
    return it == version.end() ? std::wstring() : it->second;
}

void SetProgramResources(ResourceModule* module) {
    programModule = module;
}
void SetCurrentResources(ResourceModule* module) {
    currentModule = module;
}
ResourceModule* ProgramResources() {
    return programModule;
}
// Null only when neither module is set.
ResourceModule* CurrentResources() {
    return currentModule ? currentModule : programModule;
}

std::wstring LoadString(int id) {
    // The framework strings come last, so a module replaces a validation message by defining the
    // same id, such as 0xF110. An id unknown everywhere gives an empty string.
    if (const std::wstring* s = Search([id](ResourceModule& m) { return m.FindString(id); }))
        return *s;
    auto it = FrameworkStrings().find(id);
    return it == FrameworkStrings().end() ? std::wstring() : it->second;
}

const MenuResource* FindMenuResource(int id) {
    return Search([id](ResourceModule& m) { return m.FindMenu(id); });
}

// The template comes whole from one module: a dialog in the current module hides the program's,
// and their controls are not merged.
const DialogTemplate* FindDialogResource(int id) {
    return Search([id](ResourceModule& m) { return m.FindDialog(id); });
}

// Search is not used here because an entry alone is not enough. When the current module lists the
// id but its image cannot be loaded, the loop goes on to the program's image.
gdi::Bitmap LoadBitmapResource(int id) {
    for (ResourceModule* m : {currentModule, programModule})
        if (m && m->bitmaps.count(id)) {
            gdi::Bitmap b = m->LoadBitmap(id);
            if (!b.IsNull())
                return b;
        }
    return {};
}

gdi::Bitmap LoadIconResource(int id) {
    // Same fallback as for bitmaps: an icon that loads as null passes the turn to the next module.
    for (ResourceModule* m : {currentModule, programModule})
        if (m && m->icons.count(id)) {
            gdi::Bitmap b = m->LoadIcon(id);
            if (!b.IsNull())
                return b;
        }
    return {};
}

std::wstring FormatMessageText(const std::wstring& format, const std::vector<std::wstring>& args) {
    std::wstring out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // One digit is read, so "%10" is argument 1 followed by "0". A placeholder without an
        // argument vanishes, and a % not followed by 1 to 9 is copied. Inserted arguments are not
        // scanned again, so a "%2" inside one stays as it is.
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] >= L'1' && format[i + 1] <= L'9') {
            std::size_t n = static_cast<std::size_t>(format[i + 1] - L'1');
            if (n < args.size())
                out += args[n];
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

} // namespace ui
