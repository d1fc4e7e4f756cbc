/*
 * Checks how the launcher's settings are stored, by running models through the settings file and
 * the registry of a test device tree. Fixed models go out through the writers and come back
 * through the readers, with prepared data files as the outside reference for the bytes.
 * Deliberately broken bytes separate two outcomes: a refused file leaves the registry to answer,
 * while a damaged one keeps what was read before the break. The load and save tests depend on
 * order, since registry values have to be in place before the file is written and loaded for a
 * test to show which store won.
 */
#include "launcher/launcher_settings.h"

#include "platform/registry/tests/registry_fixture.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "platform/ui/modal_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace launcher;

namespace {

// Binary mode keeps CR LF and the UTF-16 bytes as they are on disk. A file that cannot be opened
// gives an empty string, so a missing data file shows up as a failed comparison in the caller.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The model tests/make_settings_files.py writes.
LauncherModel TwoGroupModel() {
    // The values have to agree with the prepared data files, because the tests compare against
    // those byte for byte. Changing one here means regenerating the files as well.
    LauncherModel m;
    LauncherSettings& s = m.settings;
    s.systemHeight = 120;
    s.showIconSec = 3;
    s.reverseArrow = 1;
    s.groupLabelFixWidth = 0;
    s.groupLabelWidth = 40;
    s.tabBorder3d = 1;
    s.tabLineExtend = 0;
    s.menuAtBottom = 1;
    s.gearIconPath = L"\\Windows\\ctlpnl.exe";
    s.gearIconCmd = L"cplmain.cpl,2";
    s.arrowIconEnable = 0;
    // This margin and the two tab values below are file-only settings. They differ from the
    // defaults 0, 1 and 1, so a reader that skips their lines is noticed.
    s.menuBarMargin = 5;
    s.tabLineWrapAround = 0;
    s.tapEmptyAdvances = 0;
    LauncherGroup& g0 = m.groups[0];
    g0.hMargin = 2;
    g0.vMargin = 3;
    g0.winLeftMargin = 4;
    g0.winTopMargin = 5;
    g0.winRightMargin = 6;
    g0.winBottomMargin = 7;
    g0.iconSize = 32;
    g0.iconNameEnable = 1;
    g0.iconNameWidth = 60;
    g0.iconNameBottom = 1;
    g0.iconNameHeight = 20;
    g0.backBmpFile = L"\\My Documents\\back.bmp";
    g0.stretchBackBmp = 1;
    g0.importPath = L"\\Windows\\Programs";
    // The second item carries quotes and a space in its arguments, an icon file and a nonzero
    // number, so the fields the first leaves empty are exercised too. The last number follows the
    // item's position, which the comparison after reading relies on.
    g0.items = {{L"Veltra", L"\\Program Files\\Veltra Field\\Rudizodiv.exe", L"", L"", 0, 0},
                {L"Notes", L"\\My Documents\\notes.txt", L"-r \"a b\"", L"\\Windows\\icons.vrc", 105, 1}};
    LauncherGroup& g1 = m.groups[1];
    g1.groupName = L"Survey";
    g1.groupCheck = 0;
    // Groups from 2 on stay at their defaults, so the written file also covers groups without
    // items.
    g1.items = {{L"Root", L"\\", L"", L"", 0, 0}};
    return m;
}

class LauncherSettingsTest : public registry::testing::FreshRegistry {
protected:
    // Creating a folder that already exists is no error, so a test may call this repeatedly; later
    // bytes replace the earlier ones.
    void WriteSettings(const std::string& bytes) {
        fs::create_directories(Host("Windows"));
        WriteHost("Windows/Rudizodiv.dat", bytes);
    }
    // Items and values a registry read would bring, so a test sees which store answered.
    void PutRegistryGroup0() {
        LauncherModel fromRegistry;
        fromRegistry.groups[0].groupName = L"FromRegistry";
        fromRegistry.groups[0].items = {{L"Reg", L"\\reg.exe", L"", L"", 0, 0}};
        // 77 is neither the default height of 100 nor the 120 of the file model, so the height
        // alone tells which store was read.
        fromRegistry.settings.systemHeight = 77;
        WriteRegistryData(fromRegistry);
    }
    // Records message boxes for the whole test, which lets the save tests assert that none was
    // shown.
    ui::MessageBoxRecorder boxes_;
};

TEST_F(LauncherSettingsTest, written_file_is_the_scripts_line_list_and_reads_back_the_same_model) {
    const LauncherModel model = TwoGroupModel();
    ASSERT_TRUE(WriteSettingsFile(model));
    const std::string bytes = ReadHost("Windows/Rudizodiv.dat");
    EXPECT_EQ(bytes, ReadData("version_1204.dat"));
    // What iconv -f UTF-16 gives: the mark consumed, CR LF kept.
    std::wstring wide = text::Utf16LeToWide(bytes);
    // The first character must be the byte order mark; the loop below starts after it, because the
    // text reference has none.
    ASSERT_EQ(wide.substr(0, 1), L"\uFEFF");
    std::string utf8;
    for (wchar_t c : wide.substr(1)) {
        ASSERT_LT(static_cast<unsigned>(c), 0x80u); // the model is ASCII
        utf8 += static_cast<char>(c);
    }
    EXPECT_EQ(utf8, ReadData("two_groups.txt"));

    LauncherModel read;
    // Group 3 of the model is empty, so this leftover item must be gone after the read. It shows
    // that reading replaces a group's items rather than adding to them.
    read.groups[3].items = {{L"stale", L"x", L"", L"", 0, 0}};
    ASSERT_EQ(ReadSettingsFile(read), FileRead::Accepted);
    EXPECT_EQ(read, model);
}

TEST_F(LauncherSettingsTest, versions_decide_which_lines_a_file_has) {
    const LauncherModel full = TwoGroupModel();
    const LauncherModel defaults;
    struct Case {
        int version;
        bool accepted;
    } cases[] = {{1199, false}, {1201, true}, {1204, true}};
    // Each version starts from a fresh model, so a value found in it came from that file or is a
    // default. Version 1199 must leave the model untouched, and the remaining checks are skipped
    // for it because they expect the full content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        LauncherModel m;
        EXPECT_EQ(ReadSettingsBytes(ReadData("version_" + std::to_string(c.version) + ".dat"), m) == FileRead::Accepted,
                  c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(m, defaults);
            continue;
        }
        EXPECT_EQ(m.groups, full.groups); // import paths are there from 1201 on
        // 1204 carries the three newest lines and gives 5, 0, 0; 1201 is accepted without them and
        // the defaults 0, 1, 1 stay.
        const bool fileOnly = c.version > 1203;
        EXPECT_EQ(m.settings.menuBarMargin, fileOnly ? 5 : 0);
        EXPECT_EQ(m.settings.tabLineWrapAround, fileOnly ? 0 : 1);
        EXPECT_EQ(m.settings.tapEmptyAdvances, fileOnly ? 0 : 1);
        EXPECT_EQ(m.settings.gearIconCmd, full.settings.gearIconCmd);
    }
}

TEST_F(LauncherSettingsTest, a_refused_file_leaves_the_registry_to_answer) {
    PutRegistryGroup0();
    WriteSettings(ReadData("version_1199.dat"));
    LauncherModel m;
    LoadLauncherSettings(m);
    EXPECT_EQ(m.groups[0].groupName, L"FromRegistry");
    ASSERT_EQ(m.groups[0].items.size(), 1u);
    EXPECT_EQ(m.groups[0].items[0].fileName, L"\\reg.exe");
    EXPECT_EQ(m.settings.systemHeight, 77);
}

TEST_F(LauncherSettingsTest, damaged_files_are_refused_and_keep_what_was_read_before) {
    const std::string good = SettingsFileBytes(TwoGroupModel());
    const std::wstring goodText = text::Utf16LeToWide(good);
    auto withItemCount = [&](const std::wstring& count) {
        // Group 0's item count "2" follows its import path.
        std::wstring t = goodText;
        // Including the import path makes the search hit group 0's count and not some other line
        // that reads 2. If the text were absent, find would give npos and replace would throw, so
        // a changed format cannot pass unnoticed.
        const std::wstring key = L"\\Windows\\Programs\r\n2\r\n";
        t.replace(t.find(key), key.size(), L"\\Windows\\Programs\r\n" + count + L"\r\n");
        return text::WideToUtf16Le(t);
    };
    struct Case {
        const char* label;
        std::string bytes;
        int systemHeight; // the first panel value: read before any failure after line 4
        FileRead result;
        // Set just for the case that loses the last 6 bytes. These are three UTF-16 units, the
        // final group's count line "0" with its CR LF, so group 0 was complete long before the
        // data ran out.
        bool group0Read = false;
    } cases[] = {
        {"empty", "", 100, FileRead::Refused},
        {"truncated in group 0", good.substr(0, good.size() / 3), 120, FileRead::Damaged},
        {"last item count missing", good.substr(0, good.size() - 6), 120, FileRead::Damaged, true},
        {"huge item count", withItemCount(L"2147483647"), 120, FileRead::Damaged},
        {"negative item count", withItemCount(L"-3"), 120, FileRead::Damaged},
        {"foreign magic", text::WideToUtf16Le(L"\uFEFF\r\nOther\r\n1204\r\n1855\r\n120\r\n"), 100, FileRead::Refused},
        {"wrong group count",
         [&] {
             std::wstring t = goodText;
             t.replace(t.find(L"1855\r\n8\r\n19"), 12, L"1855\r\n9\r\n19");
             return text::WideToUtf16Le(t);
         }(),
         120, FileRead::Damaged},
    };
    // Refused cases expect the default height 100, since nothing was taken from the bytes. Damaged
    // ones expect 120, because the panel values come before the groups and survive a later
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LauncherModel m;
        EXPECT_EQ(ReadSettingsBytes(c.bytes, m), c.result);
        EXPECT_EQ(m.settings.systemHeight, c.systemHeight);
        // A group damaged part way is the default one; one read whole stays.
        EXPECT_EQ(m.groups[0], c.group0Read ? TwoGroupModel().groups[0] : LauncherModel().groups[0]);
    }
}

// Items in groups 0 to 3; the damage is put into group 3.
LauncherModel FourGroupModel() {
    LauncherModel m = TwoGroupModel();
    m.groups[2].items = {{L"Two", L"\\two.exe", L"", L"", 0, 0}};
    m.groups[3].groupName = L"Third";
    // Two items make the count line "2" stand directly before "Three", the spot the damage test
    // searches for.
    m.groups[3].items = {{L"Three", L"\\three.exe", L"", L"", 0, 0}, {L"Four", L"\\four.exe", L"", L"", 0, 1}};
    return m;
}

TEST_F(LauncherSettingsTest, a_file_damaged_in_group_3_keeps_groups_0_to_2_is_kept_aside_and_never_emptied) {
    const LauncherModel model = FourGroupModel();
    const std::wstring goodText = text::Utf16LeToWide(SettingsFileBytes(model));
    // Guards the cases below: with npos, substr(0, npos) would return the whole text and the
    // supposedly damaged file would be good.
    ASSERT_NE(goodText.find(L"\r\n2\r\nThree"), std::wstring::npos);
    struct Case {
        const char* label;
        std::wstring text;
    } cases[] = {
        {"cut short", goodText.substr(0, goodText.find(L"\\three.exe"))},
        {"item count beyond the file", goodText.substr(0, goodText.find(L"\r\n2\r\nThree")) + L"\r\n99\r\n" +
                                           goodText.substr(goodText.find(L"Three"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PutRegistryGroup0(); // must not answer: its groups would replace the ones that read
        const std::string damaged = text::WideToUtf16Le(c.text);
        WriteSettings(damaged);
        // A recorder per case lets the count start at zero, so exactly one message is expected
        // each time.
        ui::MessageBoxRecorder boxes;
        LauncherModel loaded;
        LoadLauncherSettings(loaded);

        // Groups before the damage must match the file, while group 3 and those after it fall back
        // to defaults. In the cut case that also drops the item whose name had already been read.
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(loaded.groups[g], model.groups[g]) << "group " << g;
        for (int g = 3; g < kGroupCount; ++g)
            EXPECT_EQ(loaded.groups[g], LauncherModel().groups[g]) << "group " << g;
        // The height must be the file's 120 and not the registry's 77, so the registry was not
        // consulted for panel values either.
        EXPECT_EQ(loaded.settings, model.settings);

        std::vector<fs::path> aside;
        // The name after the prefix is not fixed, so the folder is searched for it; rfind with
        // position 0 tests for a match at the start only.
        for (const auto& e : fs::directory_iterator(Host("Windows")))
            if (e.path().filename().string().rfind("Rudizodiv.dat.damaged-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << "kept byte for byte";
        ASSERT_EQ(boxes.Calls().size(), 1u);
        const std::wstring told = boxes.LastText();
        EXPECT_NE(told.find(L"damaged"), std::wstring::npos) << text::WideToUtf8(told);
        // The user has to be told the device path of the kept copy, not just that something was
        // damaged.
        EXPECT_NE(told.find(L"\\Windows\\" + aside[0].filename().wstring()), std::wstring::npos)
            << text::WideToUtf8(told);

        // The file now holds what read, so a later load and the next save keep groups 0 to 2.
        LauncherModel again;
        EXPECT_EQ(ReadSettingsFile(again), FileRead::Accepted);
        SaveLauncherSettings(again, nullptr);
        LauncherModel afterSave;
        ASSERT_EQ(ReadSettingsFile(afterSave), FileRead::Accepted);
        EXPECT_EQ(afterSave, loaded);
        // Without this the next case would find two kept copies and fail its count.
        fs::remove(aside[0]);
    }
}

TEST_F(LauncherSettingsTest, texts_keep_255_characters_and_the_lines_after_them_stay_in_step) {
    LauncherModel m = TwoGroupModel();
    // 300 characters are cut to 255, while the file name of exactly 255 is kept whole. Comparing
    // the entire model catches the 45 surplus characters being taken for the next line, which
    // would shift all later fields.
    m.groups[0].items[0].name = std::wstring(300, L'n');
    m.groups[0].items[0].fileName = std::wstring(255, L'f');
    LauncherModel read;
    ASSERT_EQ(ReadSettingsBytes(SettingsFileBytes(m), read), FileRead::Accepted);
    m.groups[0].items[0].name.resize(255);
    EXPECT_EQ(read, m);
}

TEST_F(LauncherSettingsTest, registry_items_come_in_index_order) {
    {
        registry::ScopedKey key;
        // The keys are created in alphabetical order but numbered 3, 1, 2, so the expected Beta,
        // Gamma, Alpha can come only from sorting by Index. The numbers start at 1, so an index is
        // a sort key here and not a position.
        const std::pair<const wchar_t*, int> items[] = {{L"Alpha", 3}, {L"Beta", 1}, {L"Gamma", 2}};
        for (auto [name, index] : items) {
            ASSERT_EQ(registry::CreateKey(registry::kCurrentUser,
                                          std::wstring(L"Software\\Rudizodiv\\FileList2\\") + name, key.Out()),
                      registry::kSuccess);
            registry::SetValue(key.Get(), L"Index", registry::Value::Dword(index));
            registry::SetValue(key.Get(), L"FileName", registry::Value::String(std::wstring(L"\\") + name));
        }
    }
    LauncherModel m;
    ReadRegistryGroups(m);
    ASSERT_EQ(m.groups[2].items.size(), 3u);
    EXPECT_EQ(m.groups[2].items[0].name, L"Beta");
    EXPECT_EQ(m.groups[2].items[1].name, L"Gamma");
    EXPECT_EQ(m.groups[2].items[2].name, L"Alpha");
    EXPECT_EQ(m.groups[2].items[2].fileName, L"\\Alpha");
}

TEST_F(LauncherSettingsTest, a_save_that_cannot_write_the_file_keeps_everything_in_the_registry) {
    fs::create_directories(Host("Windows/Rudizodiv.dat")); // a folder: the file can be neither read nor written
    LauncherModel saved = TwoGroupModel();
    SaveLauncherSettings(saved, nullptr);
    EXPECT_TRUE(boxes_.Calls().empty());

    // Drops the loaded hives, so the load has to take the values from what the save stored and not
    // from memory.
    registry::UnloadHives();
    LauncherModel loaded;
    LoadLauncherSettings(loaded);
    EXPECT_EQ(loaded.groups, [&] {
        auto groups = saved.groups;
        for (auto& g : groups)
            g.importPath = LauncherGroup().importPath; // the registry keeps no import path
        return groups;
    }());
    // The registry copy lacks three panel values, so a load from it is expected to give their
    // defaults instead of 5, 0 and 0.
    LauncherSettings expected = saved.settings;
    const LauncherSettings defaults;
    expected.menuBarMargin = defaults.menuBarMargin; // file-only values
    expected.tabLineWrapAround = defaults.tabLineWrapAround;
    expected.tapEmptyAdvances = defaults.tapEmptyAdvances;
    EXPECT_EQ(loaded.settings, expected);
}

TEST_F(LauncherSettingsTest, a_save_to_the_file_removes_the_registry_copy) {
    PutRegistryGroup0();
    SaveLauncherSettings(TwoGroupModel(), nullptr);
    EXPECT_TRUE(boxes_.Calls().empty());
    for (int g = 0; g < kGroupCount; ++g) {
        registry::ScopedKey key;
        // Group 0's keys have no number; the others are FileList1, GroupSetting1 and so on.
        const std::wstring suffix = g ? std::to_wstring(g) : L"";
        EXPECT_EQ(registry::OpenKey(registry::kCurrentUser, L"Software\\Rudizodiv\\FileList" + suffix, key.Out()),
                  registry::kNotFound);
        EXPECT_EQ(registry::OpenKey(registry::kCurrentUser, L"Software\\Rudizodiv\\GroupSetting" + suffix, key.Out()),
                  registry::kNotFound);
    }
    LauncherModel loaded;
    LoadLauncherSettings(loaded);
    EXPECT_EQ(loaded, TwoGroupModel());

    // The file gone: the groups come up empty from the recreated keys.
    fs::remove(Host("Windows/Rudizodiv.dat"));
    // The model still holds the groups of the previous load, so empty lists prove that loading
    // clears them. The expected height is 120, not the 77 put into the registry at the start.
    LoadLauncherSettings(loaded);
    for (const LauncherGroup& g : loaded.groups)
        EXPECT_TRUE(g.items.empty());
    EXPECT_EQ(loaded.settings.systemHeight, 120);
}

} // namespace
