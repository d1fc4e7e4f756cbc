/*
 * Checks how a version text is looked up in a module's VERSION resource. Resource texts are parsed
 * in place and queried by key, and the last test reads the module embedded in the program through
 * the getter that takes no module.
 */
#include "app/forms/program_version.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramVersion, the_last_translation_holding_the_key_gives_the_text) {
    std::string error;
    auto module = ui::ResourceModule::Parse(R"vrc(VERSION
    FileVersion "0.0.0.1"
    TRANSLATION 0x0409 0x04E4
    TRANSLATION 0x0407 0x04e4
    TRANSLATION 0x040C 0x04E4
    BLOCK "040904E4"
        FileVersion "3.7.0"
        ProductName "Veltra Field"
    END
    BLOCK "040704e4"
        FileVersion "3.7.0 (de)"
    END
END
)vrc",
                                            {}, &error);
    ASSERT_NE(module, nullptr) << error;
    // The French translation has no block: the German one, the last that holds the key, wins.
    EXPECT_EQ(GetFileVersionString(module.get(), L"FileVersion"), L"3.7.0 (de)");
    // Only the 0x0409 block holds this key, so the German block that wins for FileVersion does not
    // hide it: the search goes on per key.
    EXPECT_EQ(GetFileVersionString(module.get(), L"ProductName"), L"Veltra Field");
    // A key that no block holds gives an empty text.
    EXPECT_EQ(GetFileVersionString(module.get(), L"Comments"), L"");
    // Without translations the block's plain values are not the program's version.
    auto plain = ui::ResourceModule::Parse("VERSION\n    FileVersion \"1.0\"\nEND\n");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetFileVersionString(plain.get(), L"FileVersion"), L"");
    EXPECT_EQ(GetFileVersionString(nullptr, L"FileVersion"), L"");
    // Three texts that must not parse: a translation value one past 0xFFFF, a block without its
    // END, and a translation with one number instead of two.
    for (const char* bad : {"VERSION\n TRANSLATION 0x10000 0\nEND\n", "VERSION\n BLOCK \"0409\"\n A \"b\"\n",
                            "VERSION\n TRANSLATION 1\nEND\n"})
        EXPECT_EQ(ui::ResourceModule::Parse(bad), nullptr) << bad;
}

TEST(ProgramVersion, the_programs_module_is_3_7_0) {
    ui::ResourceModule* m = ui::ResourceModule::Embedded("rudizodiv");
    ASSERT_NE(m, nullptr);
    // GetProgramFileVersion takes no module, so the module has to be registered first.
    ui::SetProgramResources(m);
    EXPECT_EQ(GetProgramFileVersion(), L"3.7.0");
}

} // namespace
