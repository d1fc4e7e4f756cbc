// A read-only XML document tree over libxml2, for small side files read whole (the DXF job's
// attribute schema). Qt-free. Names, attribute values and text come out as UTF-8, whatever the
// file's own encoding was.
//
// The parser is set up for files from outside: no network access, no DTD loading, no entity
// substitution (entity references stay references), and whitespace-only text between elements is
// not reported. Parse diagnostics are suppressed: the caller decides what a failed load means.
#pragma once

#include <memory>
#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace xml {

// One node of a loaded document, or the null node. Valid while its document lives.
class DomNode {
public:
    enum Type { kNone = 0, kElement, kText, kComment, kOther };

    DomNode() = default;
    explicit DomNode(_xmlNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    Type GetType() const;
    bool IsElement() const { return GetType() == kElement; }
    // The element's name (without a namespace prefix); empty for other nodes.
    std::string GetName() const;
    // True and the value when the element has the attribute.
    bool GetAttribute(const char* name, std::string& value) const;
    // The first child node (of any type), or the null node.
    DomNode GetFirstChild() const;
    // The next sibling node (of any type), or the null node.
    DomNode GetNextSibling() const;

private:
    _xmlNode* node_ = nullptr;
};

class DomDocument {
public:
    DomDocument();
    ~DomDocument();
    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    // Loads a host file. `encoding` names the file's encoding as iconv knows it ("CP1252",
    // "UTF-8"); it overrides a declaration in the file, and is needed for files without one.
    // Null takes the file's own declaration (UTF-8 without one). False when the file cannot be
    // read or is not well-formed; the previous document is dropped either way.
    bool LoadFile(const std::string& hostPath, const char* encoding);
    // The same on bytes in memory.
    bool LoadMemory(const std::string& bytes, const char* encoding);
    // The root element, or the null node when nothing is loaded.
    DomNode GetRoot() const;

private:
    struct Free {
        void operator()(_xmlDoc* document) const;
    };
    std::unique_ptr<_xmlDoc, Free> document_;
};

// The iconv name of a Windows code page: 65001 is "UTF-8", any other n is "CP<n>".
std::string CodePageEncodingName(unsigned codePage);

} // namespace xml
