// The attribute schema of a DXF job: the layers in map order, each with its field names.
//
//   <storages>
//   \t<storage name='Trees'>
//   \t\t<attribute name='Species'/>
//   \t</storage>
//   </storages>            (no line end after the root's closing tag)
//
// ANSI text (CR LF line ends) without an XML declaration; '&', '<' and the apostrophe in names are
// written as references. It is written to ".dft", flushed and renamed over ".dfs".
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/posix_io.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"
#include "platform/xml/dom_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kFieldNameBuffer = 512;

// The name as an XML attribute value between apostrophes.
std::string Escape(const std::string& ansi) {
    std::string out;
    for (char c : ansi) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '\'')
            out += "&apos;";
        else
            out += c;
    }
    return out;
}

std::string Ansi(const std::wstring& wide) {
    std::string ansi;
    DxfToAnsi(wide, ansi);
    return ansi;
}

} // namespace

std::string DxfMap::SchemaBytes() {
    std::lock_guard<std::recursive_mutex> lock(DrawingLock());
    std::string text = text::Format("<%s>\n", "storages");
    for (int i = 0; i < GetVectorLayerCount(); ++i) {
        DxfStorage* storage = GetStorage(i);
        VectorStorage* fields =
            storage != nullptr ? storage : static_cast<VectorLayer*>(GetVectorLayer(i))->GetStorage();
        const std::wstring name = storage != nullptr ? storage->GetLayerName() : GetVectorLayer(i)->GetName();
        text += text::Format("\t<%s %s='%s'>\n", "storage", "name", Escape(Ansi(name)).c_str());
        for (int k = 0; k < fields->GetFieldCount(); ++k) {
            wchar_t field[kFieldNameBuffer] = {};
            fields->GetFieldName(k, field, kFieldNameBuffer);
            text += text::Format("\t\t<%s %s='%s'/>\n", "attribute", "name", Escape(Ansi(field)).c_str());
        }
        text += text::Format("\t</%s>\n", "storage");
    }
    text += text::Format("</%s>", "storages");
    return files::ToAnsiTextBytes(text);
}

int DxfMap::WriteSchema() {
    std::lock_guard<std::recursive_mutex> lock(DrawingLock());
    if (deferred_)
        return 1;
    std::string temporary, target;
    if (!files::ToHostPath(temporarySchema_, temporary) || !files::ToHostPath(schema_, target))
        return 0;
    const std::string bytes = SchemaBytes();
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    bool ok = files::WriteAll(fd, bytes.data(), bytes.size());
    if (ok)
        RunSaveHook(kSchemaWritten);
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        RunSaveHook(kSchemaFlushed);
    // The old schema stays until a whole new one replaces it; a failed rename is a failed write.
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return 0;
    }
    storedSchema_ = bytes;
    return 1;
}

int DxfMap::ReadSchema() {
    std::lock_guard<std::recursive_mutex> lock(DrawingLock());
    // A ".dft" beside a schema is left from a write cut short; without one it is the only schema.
    if (files::FileExists(schema_))
        files::DeleteFile(temporarySchema_);
    else if (files::FileExists(temporarySchema_))
        files::CopyFile(temporarySchema_, schema_, false);

    std::string host;
    if (!files::ToHostPath(schema_, host))
        return 1;
    xml::DomDocument document;
    if (!document.LoadFile(host, xml::CodePageEncodingName(text::AnsiCodePage()).c_str()))
        return 1;
    xml::DomNode root = document.GetRoot();
    if (!root)
        return 0;
    for (xml::DomNode child = root.GetFirstChild(); child; child = child.GetNextSibling()) {
        // Anything but a storage element, a comment too, ends the read; what was opened stays.
        std::string name;
        if (!child.IsElement() || child.GetName() != "storage" || !child.GetAttribute("name", name))
            return 0;
        std::vector<std::wstring> fields;
        for (xml::DomNode item = child.GetFirstChild(); item; item = item.GetNextSibling()) {
            std::string field;
            if (item.IsElement() && item.GetName() == "attribute" && item.GetAttribute("name", field))
                fields.push_back(text::Utf8ToWide(field));
        }
        if (auto* layer = dynamic_cast<DxfLayer*>(OpenLayer(text::Utf8ToWide(name), false, 0, 1, true)))
            layer->Storage().SetFieldNames(fields);
    }
    return 1;
}
