// Reads arbitrary bytes as the text of a resource module (the program's own, or a language module
// a user drops beside it): a module either reads or is refused with the line and the reason. A
// module that reads is written out again in the same format and must read to the same module,
// so every string, menu, dialog, image and version value kept is one the format can state.
#include "platform/ui/resources.h"
#include "tests/support/fuzz_check.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace ui;
using fuzz_support::Check;

namespace {

std::string Utf8(const std::wstring& text) {
    return QString::fromStdWString(text).toUtf8().toStdString();
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out + "\"";
}

std::string Quoted(const std::wstring& text) {
    return Quoted(Utf8(text));
}

// A word stands unquoted when the tokenizer gives it back whole: no separator or quote in it,
// not empty, and not what would start a comment.
bool PlainWord(const std::string& word) {
    return !word.empty() && word[0] != '#' && word.find_first_of(" \t\r\n,\"") == std::string::npos;
}

void WriteMenuItems(const std::vector<MenuItem>& items, std::string& out) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            out += "SEPARATOR\n";
            continue;
        }
        out +=
            item.popup ? "POPUP " + Quoted(item.text) : "MENUITEM " + std::to_string(item.id) + " " + Quoted(item.text);
        out += std::string(item.grayed ? " GRAYED" : "") + (item.checked ? " CHECKED" : "") + "\n";
        if (item.popup) {
            WriteMenuItems(item.items, out);
            out += "END\n";
        }
    }
}

std::string Rectangle(int id, const Rect& r) {
    // The parser keeps far edges within the int range: the sizes it read are their differences.
    return std::to_string(id) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

// The module in the resource text format; false when it holds what the format cannot state.
bool Write(const ResourceModule& module, std::string& out) {
    out = "STRINGTABLE\n";
    for (const auto& [id, text] : module.strings)
        out += std::to_string(id) + " " + Quoted(text) + "\n";
    out += "END\n";
    for (const auto& [id, menu] : module.menus) {
        out += "MENU " + std::to_string(id) + "\n";
        WriteMenuItems(menu.items, out);
        out += "END\n";
    }
    for (const auto& [id, dialog] : module.dialogs) {
        out += "DIALOG " + Rectangle(id, dialog.rect) + "\n";
        out += "CAPTION " + Quoted(dialog.caption) + "\n";
        out += "FONT " + std::to_string(dialog.fontPoints) + " " + Quoted(dialog.fontFace) + "\n";
        // Style words may have been quoted: quoting them all reads the same.
        out += "STYLE";
        for (const std::string& flag : dialog.flags)
            out += " " + Quoted(flag);
        out += "\nBEGIN\n";
        for (const ControlTemplate& control : dialog.controls) {
            out += control.keyword + " " + Rectangle(control.id, control.rect) + " " + Quoted(control.text);
            for (const std::string& flag : control.flags) {
                if (!PlainWord(flag) || flag == "ITEMS")
                    return false;
                out += " " + flag;
            }
            if (!control.items.empty()) {
                out += " ITEMS";
                for (const std::wstring& item : control.items)
                    out += " " + Quoted(item);
            }
            out += "\n";
        }
        out += "END\n";
    }
    for (const auto& [id, file] : module.bitmaps)
        out += "BITMAP " + std::to_string(id) + " " + Quoted(file) + "\n";
    for (const auto& [id, file] : module.icons)
        out += "ICON " + std::to_string(id) + " " + Quoted(file) + "\n";
    // Every value by its full path: a plain key line keeps the path as written.
    out += "VERSION\n";
    for (const auto& [key, value] : module.version) {
        const std::string word = Utf8(key);
        if (!PlainWord(word) || word == "END" || word == "TRANSLATION" || word == "BLOCK")
            return false;
        out += word + " " + Quoted(value) + "\n";
    }
    out += "END\n";
    return true;
}

bool SameMenuItems(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].text != b[i].text || a[i].popup != b[i].popup ||
            a[i].separator != b[i].separator || a[i].grayed != b[i].grayed || a[i].checked != b[i].checked ||
            !SameMenuItems(a[i].items, b[i].items))
            return false;
    return true;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameDialog(const DialogTemplate& a, const DialogTemplate& b) {
    if (a.id != b.id || !SameRect(a.rect, b.rect) || a.caption != b.caption || a.fontFace != b.fontFace ||
        a.fontPoints != b.fontPoints || a.flags != b.flags || a.controls.size() != b.controls.size())
        return false;
    for (size_t i = 0; i < a.controls.size(); ++i) {
        const ControlTemplate& x = a.controls[i];
        const ControlTemplate& y = b.controls[i];
        if (x.id != y.id || x.kind != y.kind || x.keyword != y.keyword || !SameRect(x.rect, y.rect) ||
            x.text != y.text || x.flags != y.flags || x.items != y.items)
            return false;
    }
    return true;
}

bool Same(const ResourceModule& a, const ResourceModule& b) {
    if (a.strings != b.strings || a.bitmaps != b.bitmaps || a.icons != b.icons || a.version != b.version ||
        a.menus.size() != b.menus.size() || a.dialogs.size() != b.dialogs.size())
        return false;
    for (const auto& [id, menu] : a.menus) {
        const auto other = b.menus.find(id);
        if (other == b.menus.end() || other->second.id != menu.id || !SameMenuItems(menu.items, other->second.items))
            return false;
    }
    for (const auto& [id, dialog] : a.dialogs) {
        const auto other = b.dialogs.find(id);
        if (other == b.dialogs.end() || !SameDialog(dialog, other->second))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::unique_ptr<ResourceModule> module = ResourceModule::Parse(text, {}, &error);
    if (!module) {
        Check(!error.empty());
        return 0;
    }
    // What the program looks up first: the strings and templates of the low ids.
    for (int id = 0; id < 300; ++id) {
        if (const DialogTemplate* dialog = module->FindDialog(id))
            for (const ControlTemplate& control : dialog->controls)
                Check(dialog->Find(control.id) != nullptr && dialog->Find(control.id)->id == control.id);
        Check(module->FindString(id) == (module->strings.count(id) ? &module->strings.at(id) : nullptr));
        module->FindMenu(id);
    }
    module->VersionValue(L"FileVersion");
    std::string written;
    if (!Write(*module, written))
        return 0;
    const std::unique_ptr<ResourceModule> again = ResourceModule::Parse(written, {}, &error);
    Check(again != nullptr);
    Check(Same(*module, *again));
    return 0;
}
