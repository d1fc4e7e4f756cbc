/*
 * Loads resource modules from the embedded sample, from text and from a file, and checks lookups,
 * fallback, parse errors and placeholder filling. Lookups by the free functions try the current
 * language module first and then fall back to the program's own module and the framework's texts.
 * Both module settings are global, so a test that needs the sample sets it again first, and the
 * one that installs a language module clears it before that module is destroyed.
 */
#include "platform/ui/resources.h"
#include "ui_test_support.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(ResourceModule, embedded_module_holds_strings_menus_dialogs_images_and_version) {
    ui::ResourceModule& m = ui_test::UseSampleResources();
    EXPECT_EQ(ui::LoadString(464), L"Cannot connect GPS");
    // The 14 characters are the 12 of the name and two real line breaks.
    EXPECT_EQ(ui::LoadString(164).substr(0, 14), L"Veltra Field\n\n");

    const ui::MenuResource* menu = ui::FindMenuResource(164);
    // Fatal, because the lines below index into the items and would read past the end of a shorter
    // list.
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].id, 32788);
    const ui::MenuItem& popup = menu->items[1];
    EXPECT_TRUE(popup.popup);
    ASSERT_EQ(popup.items.size(), 6u);
    EXPECT_TRUE(popup.items[2].separator);
    EXPECT_EQ(popup.items[3].items[1].id, 32820);

    const ui::DialogTemplate* about = ui::FindDialogResource(285);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->caption, L"About Veltra Field");
    EXPECT_EQ(about->rect, (ui::Rect{0, 0, 156, 129}));
    const ui::ControlTemplate* text = about->Find(203);
    ASSERT_NE(text, nullptr);
    // Rectangles hold edges, not sizes: this control is 149 - 12 = 137 units wide and 81 - 64 = 17
    // high.
    EXPECT_EQ(text->rect, (ui::Rect{12, 64, 149, 81}));
    EXPECT_EQ(text->text, L"Field data collection and\nland surveying");

    const ui::DialogTemplate* form = ui::FindDialogResource(300);
    ASSERT_NE(form, nullptr);
    const ui::ControlTemplate* combo = form->Find(1006);
    EXPECT_TRUE(combo->Has("DROPDOWNLIST"));
    EXPECT_TRUE(combo->Has("TABSTOP"));
    EXPECT_EQ(combo->items, (std::vector<std::wstring>{L"Left", L"Right"}));

    EXPECT_EQ(ui::LoadIconResource(183).Width(), 40);
    EXPECT_EQ(ui::LoadBitmapResource(181).Width(), 64);
    // An unknown id yields a null bitmap that the caller can test for.
    EXPECT_TRUE(ui::LoadBitmapResource(999).IsNull());
    EXPECT_EQ(m.VersionValue(L"FileVersion"), L"1.0.0.1");
}

TEST(ResourceModule, language_module_replaces_texts_and_falls_back_for_the_rest) {
    ui_test::UseSampleResources();
    std::string error;
    auto lang = ui::ResourceModule::Parse("STRINGTABLE\n 464 \"GPS nicht verbunden\"\n 61712 \"Ganze Zahl!\"\nEND\n",
                                          {}, &error);
    ASSERT_NE(lang, nullptr) << error;
    // Only a plain pointer is passed and lang keeps ownership, so the setting must be cleared
    // before lang goes out of scope.
    ui::SetCurrentResources(lang.get());
    EXPECT_EQ(ui::LoadString(464), L"GPS nicht verbunden");
    EXPECT_EQ(ui::LoadString(975), L"Disconnect data link?");   // from the program's module
    EXPECT_EQ(ui::LoadString(ui::IdsParseInt), L"Ganze Zahl!"); // framework text overridden
    EXPECT_EQ(ui::LoadString(ui::IdsParseReal), L"Please enter a number.");
    // An id that no module defines gives an empty string.
    EXPECT_EQ(ui::LoadString(4242), L"");
    ui::SetCurrentResources(nullptr);
}

TEST(ResourceModule, language_module_file_reads_its_images_beside_it) {
    std::string dir = ::testing::TempDir() + "/langmodule";
    std::string cmd =
        "mkdir -p " + dir + " && cp " VELTRA_SOURCE_ROOT "/platform/ui/tests/data/veltra.png " + dir + "/";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadFile opens it. The literal is split after \x9C because a hex escape swallows every hex
    // digit that follows, and the next letters, b and e, are hex digits.
    std::ofstream(dir + "/GermanLang.vrc") << "ICON 183 \"veltra.png\"\nSTRINGTABLE\n 1 \"\xC3\x9C"
                                              "bernehmen\"\nEND\n";
    auto m = ui::ResourceModule::LoadFile(dir + "/GermanLang.vrc");
    ASSERT_NE(m, nullptr);
    // The bytes C3 9C are the UTF-8 form of U+00DC, so the file is read as UTF-8.
    EXPECT_EQ(*m->FindString(1), L"\u00DCbernehmen");
    EXPECT_EQ(m->LoadIcon(183).Height(), 40);
    EXPECT_EQ(ui::ResourceModule::LoadFile(dir + "/missing.vrc"), nullptr);
}

TEST(ResourceModule, syntax_errors_name_the_line) {
    struct Row {
        const char* text;
        const char* error;
    } rows[] = {
        {"STRINGTABLE\n 1 \"a\"\n", "2: STRINGTABLE without END"},
        {"STRINGTABLE\n one \"a\"\nEND\n", "2: expected: id \"text\""},
        {"\n\nMENU 5\n MENUITEM 1 \"x\" BOLD\nEND\n", "4: unknown menu option BOLD"},
        {"DIALOG 1 0 0 10\n", "1: expected: DIALOG id x y width height"},
        {"DIALOG 1 0 0 10 10\nBEGIN\n SLIDER 5 0 0 1 1\nEND\n", "3: unknown control SLIDER"},
        {"STRINGTABLE\n 1 \"open\nEND\n", "2: unterminated string"},
        {"ACCELERATORS\n", "1: unknown block ACCELERATORS"},
        {"STRINGTABLE\n 7 \"a\"\nEND\nSTRINGTABLE\n 7 \"b\"\nEND\n", "5: string 7 defined twice"},
        // Numbers beyond the int range, and rectangles whose far edge leaves it.
        {"STRINGTABLE\n 4294967303 \"a\"\nEND\n", "2: expected: id \"text\""},
        {"DIALOG 1 2147483647 0 10 10\nBEGIN\nEND\n", "1: dialog rectangle out of range"},
        {"DIALOG 1 0 0 10 10\nBEGIN\n LTEXT 5 -2147483648 0 -1 1\nEND\n", "3: LTEXT rectangle out of range"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(ui::ResourceModule::Parse(r.text, {}, &error), nullptr) << r.text;
        EXPECT_EQ(error, r.error);
    }
}

TEST(FormatMessageText, fills_numbered_placeholders) {
    EXPECT_EQ(ui::FormatMessageText(L"Please enter an integer between %1 and %2.", {L"1", L"3600"}),
              L"Please enter an integer between 1 and 3600.");
    // Arguments are picked by number, not by position. %3 has no argument and becomes empty, and a
    // percent sign without a digit stays as it is.
    EXPECT_EQ(ui::FormatMessageText(L"%2-%1-%3 100%", {L"a", L"b"}), L"b-a- 100%");
}

} // namespace
