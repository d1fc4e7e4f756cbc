#include "platform/xml/sax_reader.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace xml {

namespace {

struct ParseContext {
    SaxHandler* handler;
    std::string* error;
};

std::string_view View(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

void OnStartElement(void* user, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes) {
    auto* context = static_cast<ParseContext*>(user);
    context->handler->StartElement(View(localName),
                                   SaxAttributes(reinterpret_cast<const char**>(attributes), attributeCount));
}

void OnEndElement(void* user, const xmlChar* localName, const xmlChar*, const xmlChar*) {
    static_cast<ParseContext*>(user)->handler->EndElement(View(localName));
}

// Keeps the first diagnostic instead of printing it.
void OnError(void* user, xmlErrorPtr error) {
    auto* context = static_cast<ParseContext*>(user);
    if (context->error != nullptr && context->error->empty() && error != nullptr && error->message != nullptr)
        *context->error = error->message;
}

bool Failed(std::string* error, const char* why) {
    if (error != nullptr && error->empty())
        *error = why;
    return false;
}

struct ContextFree {
    void operator()(xmlParserCtxtPtr context) const {
        if (context != nullptr) {
            // The push parser made no document of its own (no SAX2 tree handlers), but free one if it did.
            if (context->myDoc != nullptr)
                xmlFreeDoc(context->myDoc);
            xmlFreeParserCtxt(context);
        }
    }
};

} // namespace

bool SaxAttributes::Find(std::string_view localName, std::string& value) const {
    for (int i = 0; i < count_; ++i) {
        if (InNamespace(i) || localName != std::string_view(LocalName(i)))
            continue;
        Decode(RawValue(i), value);
        return true;
    }
    return false;
}

void SaxAttributes::Decode(std::string_view raw, std::string& value) {
    // Without entity substitution libxml2 hands an "&" that a reference stood for on as "&#38;",
    // so that a reference it left alone stays distinguishable; that form is resolved here.
    value.clear();
    size_t from = 0;
    for (size_t at = raw.find("&#38;"); at != std::string_view::npos; at = raw.find("&#38;", from)) {
        value.append(raw, from, at - from);
        value.push_back('&');
        from = at + 5;
    }
    value.append(raw, from, std::string_view::npos);
}

bool ParseSax(ByteSource& source, SaxHandler& handler, std::string* error) {
    // libxml2 sets its globals up on first use; that first use must not race between threads.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = OnStartElement;
    sax.endElementNs = OnEndElement;
    sax.serror = OnError;
    // No entity, DTD or resolver handlers: declarations are not kept and nothing is fetched or
    // substituted, so an entity bomb or an external reference has nothing to expand.

    ParseContext context{&handler, error};
    if (error != nullptr)
        error->clear();
    std::vector<char> chunk(kChunkSize);
    long count = source.Read(chunk.data(), chunk.size());
    if (count < 0)
        return Failed(error, "the input cannot be read");
    // The first bytes go in with the context, so that the encoding is detected from them.
    std::unique_ptr<xmlParserCtxt, ContextFree> parser(
        xmlCreatePushParserCtxt(&sax, &context, chunk.data(), static_cast<int>(count), nullptr));
    if (!parser)
        return Failed(error, "no parser");
    // Outside input: no network; no XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    for (;;) {
        count = source.Read(chunk.data(), chunk.size());
        if (count < 0)
            return Failed(error, "reading the input failed or was stopped");
        // Only well-formedness counts: xmlParseChunk also reports namespace and other errors the
        // parser recovers from.
        xmlParseChunk(parser.get(), chunk.data(), static_cast<int>(count), count == 0 ? 1 : 0);
        if (!parser->wellFormed)
            return Failed(error, "the input is not well-formed XML");
        if (count == 0)
            return true;
    }
}

} // namespace xml
