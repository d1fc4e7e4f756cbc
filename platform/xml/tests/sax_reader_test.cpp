#include "platform/xml/sax_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the text in pieces of at most `piece` bytes, and fails after `failAfter` reads when set.
class TextSource : public xml::ByteSource {
public:
    explicit TextSource(std::string text, std::size_t piece = xml::kChunkSize, int failAfter = -1)
        : text_(std::move(text)), piece_(piece), failAfter_(failAfter) {}

    long Read(char* buffer, std::size_t count) override {
        if (failAfter_ >= 0 && reads_++ >= failAfter_)
            return -1;
        const std::size_t n = std::min({count, piece_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }

private:
    std::string text_;
    std::size_t piece_;
    int failAfter_;
    int reads_ = 0;
    std::size_t at_ = 0;
};

// Records "<name a=v ...>" and "</name>" for every element, with the asked-for attributes.
class Recorder : public xml::SaxHandler {
public:
    explicit Recorder(std::vector<std::string> names = {"k", "v", "id"}) : names_(std::move(names)) {}

    void StartElement(std::string_view name, const xml::SaxAttributes& attributes) override {
        std::string line = "<" + std::string(name);
        std::string value;
        for (const std::string& attribute : names_)
            if (attributes.Find(attribute, value))
                line += " " + attribute + "=" + value;
        events.push_back(line + ">");
    }
    void EndElement(std::string_view name) override { events.push_back("</" + std::string(name) + ">"); }

    std::vector<std::string> events;

private:
    std::vector<std::string> names_;
};

TEST(SaxReader, reports_elements_with_local_names_and_resolved_attribute_values) {
    TextSource source(R"(<?xml version="1.0"?>
<osm xmlns:x="urn:x"><x:tag k="a &amp; b" v="&lt;&#38;&#x263A;&gt;" x:id="7"/>
<tag k="&amp;amp;" v="2"></tag>text<!-- note --></osm>)");
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(xml::ParseSax(source, recorder, &error)) << error;
    // The prefixed attribute is in a namespace and is not found as "id".
    const std::vector<std::string> expected = {
        "<osm>", "<tag k=a & b v=<&\xE2\x98\xBA>>", "</tag>", "<tag k=&amp; v=2>", "</tag>", "</osm>"};
    EXPECT_EQ(recorder.events, expected);
}

// Walking the attribute list gives what Find gives: the same names, namespaces and resolved values.
TEST(SaxReader, the_attribute_list_walked_agrees_with_find) {
    class Walker : public xml::SaxHandler {
    public:
        void StartElement(std::string_view, const xml::SaxAttributes& attributes) override {
            for (int i = 0; i < attributes.Count(); ++i) {
                std::string walked, found;
                xml::SaxAttributes::Decode(attributes.RawValue(i), walked);
                const bool inNamespace = attributes.InNamespace(i);
                const bool findable = attributes.Find(attributes.LocalName(i), found);
                lines.push_back(std::string(attributes.LocalName(i)) + (inNamespace ? " ns " : " ") + walked);
                if (!inNamespace) {
                    EXPECT_TRUE(findable && found == walked) << lines.back();
                }
            }
        }
        void EndElement(std::string_view) override {}
        std::vector<std::string> lines;
    };
    TextSource source(R"(<osm xmlns:x="urn:x"><x:t x:k="in" k="a &amp; b&#38;c" v="&lt;&#x263A;"/><t v=""/></osm>)");
    Walker walker;
    ASSERT_TRUE(xml::ParseSax(source, walker));
    const std::vector<std::string> expected = {"k ns in", "k a & b&c", "v <\xE2\x98\xBA", "v "};
    EXPECT_EQ(walker.lines, expected);
}

TEST(SaxReader, reads_the_same_from_chunks_of_any_size) {
    std::string text = "<osm>";
    for (int i = 0; i < 3000; ++i)
        text += "<tag k=\"key" + std::to_string(i) + "\" v=\"\xC3\xA9\"/>";
    text += "</osm>";
    Recorder whole;
    TextSource all(text);
    ASSERT_TRUE(xml::ParseSax(all, whole));
    Recorder bytes;
    TextSource single(text, 1);
    ASSERT_TRUE(xml::ParseSax(single, bytes));
    EXPECT_EQ(bytes.events, whole.events);
    EXPECT_EQ(whole.events.size(), 6002u);
}

TEST(SaxReader, decodes_the_encoding_the_file_declares_or_marks) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    // "é" as ISO-8859-1 under a declaration, and the whole document as UTF-16LE with a byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<t k=\"\xE9\"/>")) {
        utf16 += c;
        utf16 += '\0';
    }
    const Case cases[] = {
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t k=\"\xE9\"/>"},
        {"utf-16", utf16},
    };
    for (const Case& c : cases) {
        TextSource source(c.bytes);
        Recorder recorder;
        std::string error;
        ASSERT_TRUE(xml::ParseSax(source, recorder, &error)) << c.label << ": " << error;
        ASSERT_EQ(recorder.events.size(), 2u) << c.label;
        EXPECT_EQ(recorder.events[0], "<t k=\xC3\xA9>") << c.label;
    }
}

TEST(SaxReader, fails_on_input_that_is_empty_ill_formed_or_cut) {
    const char* const inputs[] = {"", "<osm>", "<osm><tag></osm>", "<a/><b/>", "not xml"};
    for (const char* input : inputs) {
        TextSource source(input);
        Recorder recorder;
        std::string error;
        EXPECT_FALSE(xml::ParseSax(source, recorder, &error)) << input;
        EXPECT_FALSE(error.empty()) << input;
    }
}

TEST(SaxReader, a_failing_read_ends_the_parse_and_keeps_what_was_reported) {
    std::string text = "<osm>";
    for (int i = 0; i < 20000; ++i)
        text += "<tag k=\"a\"/>";
    text += "</osm>";
    // Pieces of 1000 bytes; the fourth read fails.
    TextSource source(text, 1000, 3);
    Recorder recorder;
    std::string error;
    EXPECT_FALSE(xml::ParseSax(source, recorder, &error));
    EXPECT_FALSE(recorder.events.empty());
    EXPECT_LT(recorder.events.size(), 2u * 20000u);
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
}

TEST(SaxReader, expands_no_entity_and_loads_nothing_from_outside) {
    // An internal entity chain (a "billion laughs"), an external parsed entity and an external DTD:
    // none may be expanded or fetched. A reference to an entity it did not expand leaves the
    // document ill-formed; what was reported before it stays reported.
    std::string bomb = "<!DOCTYPE osm [<!ENTITY a \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    std::string previous = "a";
    for (char name = 'b'; name <= 'k'; ++name) {
        bomb += std::string("<!ENTITY ") + name + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&" + previous + ";";
        bomb += "\">";
        previous = std::string(1, name);
    }
    bomb += "]><osm><tag k=\"&k;\"/></osm>";
    const std::string inputs[] = {
        bomb,
        "<!DOCTYPE osm [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><osm><tag k=\"1\"/>&e;</osm>",
        "<!DOCTYPE osm SYSTEM \"http://127.0.0.1:9/osm.dtd\"><osm><tag k=\"&e;\"/></osm>",
    };
    for (const std::string& input : inputs) {
        TextSource source(input);
        Recorder recorder;
        xml::ParseSax(source, recorder);
        for (const std::string& event : recorder.events) {
            EXPECT_EQ(event.find("xxxx"), std::string::npos) << event;
            EXPECT_LT(event.size(), 40u) << event;
        }
    }
    // With an external subset (not loaded) the unknown reference is only a warning and reads as nothing.
    TextSource source(inputs[2]);
    Recorder recorder;
    EXPECT_TRUE(xml::ParseSax(source, recorder));
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events[1], "<tag k=>");
}

} // namespace
