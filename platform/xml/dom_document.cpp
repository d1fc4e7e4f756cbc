/*
 * Wraps a libxml2 tree: a load parses the whole input into a document that DomDocument owns, and
 * the nodes reached from GetRoot onward are bare pointers into that tree. A new load frees the old
 * tree, so nodes taken before it must not be used afterwards.
 */
#include "platform/xml/dom_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <mutex>

namespace xml {

namespace {

// No network, no DTD, no entity substitution (the options that would turn them on are left
// out), no blank text nodes, no diagnostics on stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Runs from the DomDocument constructor; call_once makes the setup of libxml2's globals happen a
// single time even when threads construct documents together.
void InitialiseParser() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

DomNode::Type DomNode::GetType() const {
    if (node_ == nullptr)
        return kNone;
    switch (node_->type) {
    case XML_ELEMENT_NODE:
        return kElement;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        return kText;
    case XML_COMMENT_NODE:
        return kComment;
    // Entity references end up here, since the parser leaves them unsubstituted.
    default:
        return kOther;
    }
}

std::string DomNode::GetName() const {
    if (!IsElement() || node_->name == nullptr)
        return {};
    return reinterpret_cast<const char*>(node_->name);
}

bool DomNode::GetAttribute(const char* name, std::string& value) const {
    if (!IsElement())
        return false;
    const xmlChar* key = reinterpret_cast<const xmlChar*>(name);
    // Asking first tells a missing attribute from an empty one, and leaves value untouched when
    // there is none.
    if (xmlHasProp(node_, key) == nullptr)
        return false;
    // xmlGetProp returns a copy that the caller owns, hence the xmlFree once value holds the text.
    xmlChar* text = xmlGetProp(node_, key);
    value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return true;
}

DomNode DomNode::GetFirstChild() const {
    return DomNode(node_ != nullptr ? node_->children : nullptr);
}

DomNode DomNode::GetNextSibling() const {
    return DomNode(node_ != nullptr ? node_->next : nullptr);
}

void DomDocument::Free::operator()(_xmlDoc* document) const {
    xmlFreeDoc(document);
}

DomDocument::DomDocument() {
    InitialiseParser();
}

DomDocument::~DomDocument() = default;

bool DomDocument::LoadFile(const std::string& hostPath, const char* encoding) {
    // The parse finishes before reset frees the previous tree; a null result leaves the document
    // empty.
    document_.reset(xmlReadFile(hostPath.c_str(), encoding, kParseOptions));
    return document_ != nullptr && xmlDocGetRootElement(document_.get()) != nullptr;
}

bool DomDocument::LoadMemory(const std::string& bytes, const char* encoding) {
    document_.reset(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, kParseOptions));
    return document_ != nullptr && xmlDocGetRootElement(document_.get()) != nullptr;
}

DomNode DomDocument::GetRoot() const {
    return DomNode(document_ != nullptr ? xmlDocGetRootElement(document_.get()) : nullptr);
}

std::string CodePageEncodingName(unsigned codePage) {
    return codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage);
}

} // namespace xml
