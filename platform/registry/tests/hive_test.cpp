/*
 * Tests a hive through the file that backs it: change keys and values, open a second hive on the
 * same path, and compare what comes back. Other tests first place a damaged, hand-edited or
 * unreadable file, or swap in a writer that fails. Order matters in places: file bytes are saved
 * before a later change, and stderr is captured before the first status query. Refused changes are
 * checked for their return code and for leaving the stored data alone.
 */
#include "platform/registry/hive.h"

#include "platform/files/tests/temp_root.h"
#include "platform/registry/hive_text.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace registry;

namespace {

class HiveTest : public files::testing::TempRoot {
protected:
    std::string Path() const { return Host("Windows/Registry/HKCU.reg"); }
    // A second call gives a separate hive on the same path, which is how the tests tell stored
    // data from data held in memory.
    std::unique_ptr<Hive> Open(Hive::Writer writer = {}) const {
        return std::make_unique<Hive>(Path(), L"HKEY_CURRENT_USER", std::move(writer));
    }
    // Binary mode keeps line ends as they are for byte comparisons. A file that cannot be opened
    // reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts up until EnumKey returns anything but kSuccess, so an error ends the list just as
    // kNoMoreItems does.
    static std::vector<std::wstring> SubkeyNames(Hive& hive, const Hive::KeyRef& key) {
        std::vector<std::wstring> names;
        std::wstring name;
        for (std::uint32_t i = 0; hive.EnumKey(key, i, name) == kSuccess; ++i)
            names.push_back(name);
        return names;
    }
    static std::vector<std::wstring> ValueNames(Hive& hive, const Hive::KeyRef& key) {
        std::vector<std::wstring> names;
        std::wstring name;
        for (std::uint32_t i = 0; hive.EnumValue(key, i, name, nullptr) == kSuccess; ++i)
            names.push_back(name);
        return names;
    }
};

// The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
// end.
std::vector<std::uint8_t> EveryByte() {
    std::vector<std::uint8_t> bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

TEST_F(HiveTest, every_value_type_and_awkward_name_survives_a_reload_from_disk) {
    // The last two pieces look like escapes but are plain characters here, and must come back from
    // the file exactly as typed.
    const std::wstring awkward = L"line\nbreak \"quoted\" back\\slash\ttab\r\x01\x7f é 中 \U0001F600 \\u{41} %{41}";
    // 0xD800 is a lone surrogate and 0x110000 is one past the last Unicode code point, so neither
    // has a valid UTF-8 form, yet both must survive the reload.
    const std::wstring nonCharacters{static_cast<wchar_t>(0xD800), L'x', static_cast<wchar_t>(0x110000)};
    struct Case {
        std::wstring name;
        Value value;
    } cases[] = {
        {L"SurveyType", Value::Dword(1)},
        {L"Zero", Value::Dword(0)},
        {L"Max", Value::Dword(0xFFFFFFFFu)},
        {L"", Value::String(L"the key's default value")},
        {L"Empty", Value::String(L"")},
        {L"Awkward", Value::String(awkward)},
        {L"NonCharacters", Value::String(nonCharacters)},
        {awkward, Value::String(L"a value named awkwardly")},
        {L"NoBytes", Value::Binary({})},
        {L"EveryByte", Value::Binary(EveryByte())},
        {L"NoTexts", Value::MultiString({})},
        {L"Texts", Value::MultiString({L"", awkward, L"", L"ÄÖÜ"})},
    };
    const std::wstring keyPath = L"Software\\Brenlow\\Veltra Field\\Settings";
    // Brackets delimit key lines in the file, so a name that holds them must not be taken for the
    // end of its line.
    const std::wstring oddKey = L"%{41}] [x\x01" + nonCharacters + L"Σ";
    {
        // This hive ends with the block, so what the second one returns can come from nowhere but
        // the file.
        auto hive = Open();
        Hive::KeyRef key, odd, empty;
        ASSERT_EQ(hive->CreateKey(hive->Root(), keyPath, key), kSuccess);
        for (const auto& c : cases)
            ASSERT_EQ(hive->SetValue(key, c.name, c.value), kSuccess);
        ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\" + oddKey, odd), kSuccess);
        ASSERT_EQ(hive->SetValue(odd, L"v", Value::Dword(7)), kSuccess);
        ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\Empty\\Leaf", empty), kSuccess);
        ASSERT_EQ(hive->SetValue(hive->Root(), L"AtRoot", Value::Dword(3)), kSuccess);
    }
    std::string firstFile = Read(Path());
    ASSERT_FALSE(firstFile.empty());

    auto hive = Open();
    EXPECT_EQ(hive->Status().state, HiveStatus::State::Fine);
    Hive::KeyRef key;
    ASSERT_EQ(hive->OpenKey(hive->Root(), keyPath, key), kSuccess);
    for (const auto& c : cases) {
        Value read;
        ASSERT_EQ(hive->QueryValue(key, c.name, read), kSuccess) << text::WideToUtf8(c.name);
        EXPECT_EQ(read, c.value) << text::WideToUtf8(c.name);
    }
    std::vector<std::wstring> expectedOrder;
    for (const auto& c : cases)
        expectedOrder.push_back(c.name);
    EXPECT_EQ(ValueNames(*hive, key), expectedOrder);

    Hive::KeyRef software, odd, leaf;
    ASSERT_EQ(hive->OpenKey(hive->Root(), L"Software", software), kSuccess);
    // The odd name comes first because its percent sign (0x25) sorts below the letters.
    EXPECT_EQ(SubkeyNames(*hive, software), (std::vector<std::wstring>{oddKey, L"Brenlow", L"Empty"}));
    ASSERT_EQ(hive->OpenKey(software, oddKey, odd), kSuccess);
    Value v;
    EXPECT_EQ(hive->QueryValue(odd, L"v", v), kSuccess);
    EXPECT_EQ(v, Value::Dword(7));
    EXPECT_EQ(hive->OpenKey(hive->Root(), L"Software\\Empty\\Leaf", leaf), kSuccess) << "an empty key is kept";
    EXPECT_EQ(hive->QueryValue(hive->Root(), L"AtRoot", v), kSuccess);
    EXPECT_EQ(v, Value::Dword(3));

    // Equal trees write equal files: a rewrite after the reload produces the same bytes.
    ASSERT_EQ(hive->SetValue(key, L"SurveyType", Value::Dword(2)), kSuccess);
    // Passing through 2 makes both calls real changes; the second brings the tree back to its
    // earlier state, with SurveyType still in first place.
    ASSERT_EQ(hive->SetValue(key, L"SurveyType", Value::Dword(1)), kSuccess);
    EXPECT_EQ(Read(Path()), firstFile);
}

TEST_F(HiveTest, key_and_value_names_ignore_case_and_keep_their_first_spelling) {
    // The two spellings differ in case alone. Umlauts, Greek and Cyrillic are included because
    // folding just the ASCII letters would not match them.
    struct Case {
        const wchar_t* created;
        const wchar_t* opened;
    } cases[] = {
        {L"Software\\Rudizodiv\\FileList", L"SOFTWARE\\rudizodiv\\filelist"},
        {L"Ärger\\Öl", L"äRGER\\öL"},
        {L"Αλφα", L"αΛΦΑ"},
        {L"Привет", L"пРИВЕТ"},
    };
    auto hive = Open();
    for (const auto& c : cases) {
        Hive::KeyRef created, opened, again;
        ASSERT_EQ(hive->CreateKey(hive->Root(), c.created, created), kSuccess);
        ASSERT_EQ(hive->OpenKey(hive->Root(), c.opened, opened), kSuccess) << text::WideToUtf8(c.opened);
        EXPECT_EQ(opened, created);
        // Starts as true so that the check fails if CreateKey leaves the flag untouched for an
        // existing key.
        bool isNew = true;
        ASSERT_EQ(hive->CreateKey(hive->Root(), c.opened, again, &isNew), kSuccess);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(again, created);
    }
    Hive::KeyRef top;
    ASSERT_EQ(hive->OpenKey(hive->Root(), L"software", top), kSuccess);
    EXPECT_EQ(SubkeyNames(*hive, top), std::vector<std::wstring>{L"Rudizodiv"});

    Hive::KeyRef key;
    ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\Microsoft\\Bluetooth\\Serial\\Ports\\Incoming", key), kSuccess);
    ASSERT_EQ(hive->SetValue(key, L"Port", Value::String(L"COM5")), kSuccess);
    // Replaces the data but not the name, so the query gives COM6 while enumeration still lists
    // Port.
    ASSERT_EQ(hive->SetValue(key, L"PORT", Value::String(L"COM6")), kSuccess);
    Value read;
    ASSERT_EQ(hive->QueryValue(key, L"port", read), kSuccess);
    EXPECT_EQ(read.text, L"COM6");
    EXPECT_EQ(ValueNames(*hive, key), std::vector<std::wstring>{L"Port"});
    EXPECT_EQ(hive->DeleteValue(key, L"pOrT"), kSuccess);
    EXPECT_EQ(hive->QueryValue(key, L"Port", read), kNotFound);
}

TEST_F(HiveTest, subkeys_enumerate_by_folded_name_and_values_in_the_order_set) {
    auto hive = Open();
    Hive::KeyRef list;
    ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\Rudizodiv\\FileList", list), kSuccess);
    // Names compare character by character after folding to upper case: 10 precedes 9 because the
    // digit 1 sorts below 9, and _under comes last because the underscore (0x5F) lies above Z
    // (0x5A). Folding to lower case would put it before Alpha, as a is 0x61.
    for (const wchar_t* name : {L"zeta", L"Alpha", L"beta", L"Gamma", L"_under", L"10", L"9"}) {
        Hive::KeyRef item;
        ASSERT_EQ(hive->CreateKey(list, name, item), kSuccess);
    }
    EXPECT_EQ(SubkeyNames(*hive, list),
              (std::vector<std::wstring>{L"10", L"9", L"Alpha", L"beta", L"Gamma", L"zeta", L"_under"}));

    for (const wchar_t* name : {L"FileName", L"CommnadLine", L"IconPath", L"IconResource", L"Index"})
        ASSERT_EQ(hive->SetValue(list, name, Value::Dword(0)), kSuccess);
    ASSERT_EQ(hive->SetValue(list, L"filename", Value::String(L"x")), kSuccess); // rewrite keeps its place
    ASSERT_EQ(hive->DeleteValue(list, L"IconPath"), kSuccess);
    EXPECT_EQ(ValueNames(*hive, list),
              (std::vector<std::wstring>{L"FileName", L"CommnadLine", L"IconResource", L"Index"}));
    std::wstring name;
    EXPECT_EQ(hive->EnumValue(list, 4, name, nullptr), kNoMoreItems);

    KeyInfo info;
    ASSERT_EQ(hive->QueryInfo(list, info), kSuccess);
    EXPECT_EQ(info.subkeys, 7u);
    EXPECT_EQ(info.values, 4u);
    // Lengths count characters without a terminator: _under has 6 and IconResource has 12.
    EXPECT_EQ(info.longestSubkeyName, 6u);
    EXPECT_EQ(info.longestValueName, 12u);

    // The launcher clears a list by enumerating from the last subkey to the first and deleting each.
    for (std::uint32_t i = info.subkeys; i-- > 0;) {
        // The index runs from 6 down to 0. Deleting the last subkey leaves the lower indices as
        // they were; counting upwards would skip the key that slides into each freed place.
        ASSERT_EQ(hive->EnumKey(list, i, name), kSuccess);
        ASSERT_EQ(hive->DeleteKey(list, name), kSuccess);
    }
    EXPECT_EQ(hive->EnumKey(list, 0, name), kNoMoreItems);
}

TEST_F(HiveTest, delete_key_removes_the_whole_subtree_and_invalidates_keys_held_under_it) {
    auto hive = Open();
    Hive::KeyRef deep, sibling, group;
    ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\Rudizodiv\\FileList\\Item\\Deeper", deep), kSuccess);
    ASSERT_EQ(hive->SetValue(deep, L"v", Value::Dword(1)), kSuccess);
    ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\Rudizodiv\\GroupSetting", sibling), kSuccess);
    ASSERT_EQ(hive->SetValue(sibling, L"groupname", Value::String(L"Main")), kSuccess);
    ASSERT_EQ(hive->OpenKey(hive->Root(), L"Software\\Rudizodiv\\FileList", group), kSuccess);

    EXPECT_EQ(hive->DeleteKey(hive->Root(), L"software\\RUDIZODIV\\filelist"), kSuccess);
    Value v;
    // A reference held from before reports kKeyDeleted, while looking up the removed path by name
    // reports kNotFound.
    EXPECT_EQ(hive->QueryValue(deep, L"v", v), kKeyDeleted);
    EXPECT_EQ(hive->SetValue(group, L"v", Value::Dword(1)), kKeyDeleted);
    Hive::KeyRef again;
    EXPECT_EQ(hive->CreateKey(group, L"New", again), kKeyDeleted);
    EXPECT_EQ(hive->DeleteKey(hive->Root(), L"Software\\Rudizodiv\\FileList"), kNotFound);
    EXPECT_EQ(hive->DeleteKey(hive->Root(), L""), kInvalidParameter) << "the root stays";

    // Opened while the first hive still exists, so the deletion must have reached the file with
    // the call itself.
    auto reloaded = Open();
    EXPECT_EQ(reloaded->OpenKey(reloaded->Root(), L"Software\\Rudizodiv\\FileList", again), kNotFound);
    ASSERT_EQ(reloaded->OpenKey(reloaded->Root(), L"Software\\Rudizodiv\\GroupSetting", again), kSuccess);
    EXPECT_EQ(reloaded->QueryValue(again, L"groupname", v), kSuccess);
    EXPECT_EQ(v.text, L"Main");
}

TEST_F(HiveTest, malformed_key_paths_are_refused) {
    auto hive = Open();
    // An empty name is refused at the start, in the middle and at the end of a path. The last
    // entry is one character longer than the 255 accepted below.
    for (const std::wstring& path :
         std::vector<std::wstring>{L"\\Software", L"Software\\\\Brenlow", L"Software\\", std::wstring(256, L'k')}) {
        Hive::KeyRef key;
        EXPECT_EQ(hive->CreateKey(hive->Root(), path, key), kInvalidParameter) << text::WideToUtf8(path);
    }
    Hive::KeyRef key;
    EXPECT_EQ(hive->CreateKey(hive->Root(), std::wstring(255, L'k'), key), kSuccess);
}

TEST_F(HiveTest, damaged_file_is_reported_kept_aside_and_the_hive_starts_empty) {
    // The entries fail for different reasons. For example, 4294967296 is one more than 32 bits can
    // hold, a single hex digit is not a whole byte, "a" and "A" are the same name twice, and \xC3
    // opens a two-byte UTF-8 sequence that \x28 cannot continue.
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"foreign first line", "REGEDIT4\n[Software]\n"},
        {"bad escape", "VELTRA REGISTRY 1\n[Software]\n\"a\"=\"\\q\"\n"},
        {"unclosed text", "VELTRA REGISTRY 1\n[Software]\n\"a\"=\"abc\n"},
        {"unknown type", "VELTRA REGISTRY 1\n[Software]\n\"a\"=qword:1\n"},
        {"dword too large", "VELTRA REGISTRY 1\n[Software]\n\"a\"=dword:4294967296\n"},
        {"odd hex", "VELTRA REGISTRY 1\n[Software]\n\"a\"=hex:0\n"},
        {"value before key", "VELTRA REGISTRY 1\n\"a\"=dword:1\n"},
        {"value twice", "VELTRA REGISTRY 1\n[Software]\n\"a\"=dword:1\n\"A\"=dword:2\n"},
        {"truncated key line", "VELTRA REGISTRY 1\n[Software\n"},
        {"empty key name", "VELTRA REGISTRY 1\n[Software\\\\x]\n"},
        {"bad UTF-8", "VELTRA REGISTRY 1\n[Software]\n\"a\"=\"\xC3\x28\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the copy kept by the previous case as well, so each case starts with just its
        // own file.
        fs::remove_all(Host("Windows"));
        fs::create_directories(Host("Windows/Registry"));
        std::ofstream(Path(), std::ios::binary) << c.bytes;

        auto hive = Open();
        ::testing::internal::CaptureStderr();
        // The hive was constructed before the capture began, so the report has to come from this
        // first query and not from the constructor.
        HiveStatus status = hive->Status();
        std::string reported = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(status.state, HiveStatus::State::Damaged);
        EXPECT_NE(reported.find(Path()), std::string::npos) << reported;
        EXPECT_NE(reported.find(status.keptAs), std::string::npos);
        EXPECT_EQ(reported, status.message + "\n");
        ASSERT_NE(status.keptAs.find(Path() + ".damaged-"), std::string::npos);
        EXPECT_EQ(Read(status.keptAs), c.bytes) << "the damaged file is kept byte for byte";
        EXPECT_FALSE(fs::exists(Path()));

        Hive::KeyRef software;
        // Several cases have a good [Software] line ahead of the bad one; the key read up to there
        // must be dropped too.
        EXPECT_EQ(hive->OpenKey(hive->Root(), L"Software", software), kNotFound) << "nothing half taken";
        ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software", software), kSuccess);
        EXPECT_EQ(hive->SetValue(software, L"a", Value::Dword(5)), kSuccess) << "the program goes on";
        EXPECT_EQ(Read(status.keptAs), c.bytes);
        EXPECT_EQ(Open()->Status().state, HiveStatus::State::Fine);
    }
}

TEST_F(HiveTest, hand_edited_file_with_comments_and_crlf_line_ends_loads) {
    fs::create_directories(Host("Windows/Registry"));
    std::ofstream(Path(), std::ios::binary) << "VELTRA REGISTRY 1\r\n; by hand\r\n\r\n[Software\\Brenlow\\Veltra "
                                               "Field\\Settings]\r\n\"BarInitTime\"=dword:30\r\n";
    auto hive = Open();
    Hive::KeyRef key;
    ASSERT_EQ(hive->OpenKey(hive->Root(), L"Software\\Brenlow\\Veltra Field\\Settings", key), kSuccess);
    Value v;
    ASSERT_EQ(hive->QueryValue(key, L"BarInitTime", v), kSuccess);
    // The number in the file is decimal: 30 stays 30, where a hexadecimal reading would give 48.
    EXPECT_EQ(v, Value::Dword(30));
}

TEST_F(HiveTest, unreadable_store_is_reported_and_never_overwritten) {
    fs::create_directories(Path()); // a folder where the file should be
    auto hive = Open();
    ::testing::internal::CaptureStderr();
    HiveStatus status = hive->Status();
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status.state, HiveStatus::State::Unreadable);
    EXPECT_NE(reported.find(Path()), std::string::npos);
    // Unlike a damaged file, an unreadable one is left where it is, so there is no name of a kept
    // copy.
    EXPECT_TRUE(status.keptAs.empty());
    // The change fails as a whole: the query after it must not find the value in memory either.
    EXPECT_EQ(hive->SetValue(hive->Root(), L"a", Value::Dword(1)), kWriteFailed);
    Value v;
    EXPECT_EQ(hive->QueryValue(hive->Root(), L"a", v), kNotFound);
    EXPECT_TRUE(fs::is_directory(Path()));
}

TEST_F(HiveTest, failed_write_leaves_the_old_file_and_undoes_the_change) {
    {
        auto hive = Open();
        Hive::KeyRef key, sub;
        ASSERT_EQ(hive->CreateKey(hive->Root(), L"Software\\App", key), kSuccess);
        ASSERT_EQ(hive->SetValue(key, L"Kept", Value::String(L"old")), kSuccess);
        ASSERT_EQ(hive->SetValue(key, L"Other", Value::Dword(1)), kSuccess);
        ASSERT_EQ(hive->CreateKey(key, L"Sub\\Deeper", sub), kSuccess);
    }
    const std::string before = Read(Path());

    // The writer captures this by reference, so clearing it further down lets the same hive save
    // again.
    bool fail = true;
    auto hive = Open([&fail](const std::string& path, const std::string& bytes) {
        // While fail is set the real write is not called at all, so the file on disk cannot
        // change.
        return !fail && files::WriteFileAtomically(path, bytes);
    });
    Hive::KeyRef key;
    ASSERT_EQ(hive->OpenKey(hive->Root(), L"Software\\App", key), kSuccess);

    // The changes run in this order on one hive, so a change that is not fully undone would also
    // spoil the comparison for the cases after it.
    struct Case {
        const char* label;
        std::function<long()> change;
    } cases[] = {
        {"replace a value", [&] { return hive->SetValue(key, L"Kept", Value::String(L"new")); }},
        {"add a value", [&] { return hive->SetValue(key, L"Added", Value::Dword(2)); }},
        {"delete a value", [&] { return hive->DeleteValue(key, L"Other"); }},
        {"create keys",
         [&] {
             Hive::KeyRef k;
             return hive->CreateKey(key, L"New\\Newer", k);
         }},
        {"delete a key", [&] { return hive->DeleteKey(key, L"Sub"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.change(), kWriteFailed);
        EXPECT_EQ(Read(Path()), before);
        // Comparing the formatted tree with the file's text catches a value restored in the wrong
        // place as well as one with wrong data.
        EXPECT_EQ(FormatHiveText(*hive->Root(), L"HKEY_CURRENT_USER"), before) << "memory matches the file";
    }
    // Sub was deleted by the last case and then put back; its child must be reachable through it
    // again.
    Hive::KeyRef deeper;
    EXPECT_EQ(hive->OpenKey(key, L"Sub\\Deeper", deeper), kSuccess) << "a restored key is live again";

    fail = false;
    EXPECT_EQ(hive->SetValue(key, L"Kept", Value::String(L"new")), kSuccess);
    Value v;
    auto reloaded = Open();
    ASSERT_EQ(reloaded->OpenKey(reloaded->Root(), L"Software\\App", key), kSuccess);
    ASSERT_EQ(reloaded->QueryValue(key, L"Kept", v), kSuccess);
    EXPECT_EQ(v.text, L"new");
}

} // namespace
