/*
 * Feeds short XML texts, from memory and from files in the test directory, through DomDocument and
 * checks what comes out: node kinds and order, attribute values after decoding, failed loads and
 * unresolved entities. ChildNames flattens one level of children into a list, so that a single
 * comparison covers both kind and order.
 */
#include "platform/xml/dom_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The element names of a node's children, "#comment" / "#text" / "#other" for the others.
std::vector<std::string> ChildNames(const xml::DomNode& parent) {
    std::vector<std::string> names;
    for (xml::DomNode child = parent.GetFirstChild(); child; child = child.GetNextSibling()) {
        switch (child.GetType()) {
        case xml::DomNode::kElement:
            names.push_back(child.GetName());
            break;
        case xml::DomNode::kComment:
            names.push_back("#comment");
            break;
        case xml::DomNode::kText:
            names.push_back("#text");
            break;
        default:
            names.push_back("#other");
        }
    }
    return names;
}

} // namespace

TEST(DomDocument, walks_elements_and_comments_without_blank_text) {
    xml::DomDocument document;
    ASSERT_TRUE(document.LoadMemory("<root>\n\t<!-- note -->\n\t<a name='x'/>\n\t<b>text</b>\n</root>", nullptr));
    xml::DomNode root = document.GetRoot();
    EXPECT_EQ(root.GetName(), "root");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"#comment", "a", "b"}));
    std::string value;
    // The comment is the first child only because the line break and tab before it were dropped,
    // so one step on is the element a.
    xml::DomNode a = root.GetFirstChild().GetNextSibling();
    ASSERT_TRUE(a.GetAttribute("name", value));
    EXPECT_EQ(value, "x");
    EXPECT_FALSE(a.GetAttribute("other", value));
    EXPECT_EQ(ChildNames(a.GetNextSibling()), (std::vector<std::string>{"#text"}));
    // Non-elements have no name and no attributes.
    EXPECT_EQ(root.GetFirstChild().GetName(), "");
    EXPECT_FALSE(root.GetFirstChild().GetAttribute("name", value));
}

TEST(DomDocument, the_given_encoding_decodes_a_file_without_declaration) {
    // "Bäume & 'x'" in Windows-1252, written with the predefined references.
    const std::string bytes = "<s name='B\xE4ume &amp; &apos;x&apos; &lt;'/>";
    const std::string path = ::testing::TempDir() + "dom_cp1252.xml";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before LoadFile opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    xml::DomDocument document;
    ASSERT_TRUE(document.LoadFile(path, xml::CodePageEncodingName(1252).c_str()));
    std::string value;
    ASSERT_TRUE(document.GetRoot().GetAttribute("name", value));
    // The single byte E4 has become the UTF-8 pair C3 A4, and the references are resolved.
    EXPECT_EQ(value, "B\xC3\xA4ume & 'x' <");
    // Read as UTF-8 the same bytes are malformed.
    EXPECT_FALSE(document.LoadFile(path, "UTF-8"));
    // The failed second load has also dropped the tree of the first.
    EXPECT_FALSE(document.GetRoot());
    std::remove(path.c_str());
}

TEST(DomDocument, refuses_what_is_not_well_formed_or_missing) {
    xml::DomDocument document;
    // In turn: no input, an unclosed element, a mismatched end tag, no element at all, a repeated
    // attribute and two roots.
    for (const char* text : {"", "<a>", "<a></b>", "text", "<a x='1' x='2'/>", "<a/><b/>"})
        EXPECT_FALSE(document.LoadMemory(text, nullptr)) << text;
    EXPECT_FALSE(document.LoadFile("/nonexistent/dom.xml", nullptr));
    EXPECT_FALSE(document.GetRoot());
}

TEST(DomDocument, external_entities_are_neither_loaded_nor_substituted) {
    const std::string secret = ::testing::TempDir() + "dom_secret.txt";
    std::ofstream(secret) << "SECRET";
    const std::string text = "<!DOCTYPE r [<!ENTITY x SYSTEM 'file://" + secret + "'>]><r>&x;</r>";
    xml::DomDocument document;
    // The load succeeds because a declared entity that is left unexpanded does not make the
    // document ill-formed.
    ASSERT_TRUE(document.LoadMemory(text, nullptr));
    // The reference stays a reference node; no text of the file reaches the tree.
    EXPECT_EQ(ChildNames(document.GetRoot()), (std::vector<std::string>{"#other"}));
    // An entity loaded from the file would hang its text below the declaration.
    xml::DomNode declaration = document.GetRoot().GetFirstChild().GetFirstChild();
    EXPECT_FALSE(declaration.GetFirstChild());
    std::remove(secret.c_str());
}

TEST(DomDocument, code_page_names) {
    EXPECT_EQ(xml::CodePageEncodingName(1252), "CP1252");
    EXPECT_EQ(xml::CodePageEncodingName(1250), "CP1250");
    // The one code page that does not follow the CP pattern.
    EXPECT_EQ(xml::CodePageEncodingName(65001), "UTF-8");
}
