/*
 * Checks the handle-based registry calls and the Profile class against hive files in a temporary
 * device root. Data is written through handles or a profile, the hives are unloaded, and the next
 * call loads them from disk, so a value that matches afterwards was really stored. Unloading also
 * closes the open handles, so keys must be opened anew after it. The fixture unloads before and
 * after each test, which keeps one test's hives out of the next.
 */
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"

#include "platform/registry/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace registry;

namespace {

// Each test gets a fresh device root and hives loaded from it.
class RegistryTest : public registry::testing::FreshRegistry {};

TEST_F(RegistryTest, each_hive_lives_in_its_own_file_under_the_device_root) {
    fs::create_directories(Host("Windows/REGISTRY")); // an existing folder is found whatever its case
    EXPECT_EQ(HiveFilePath(kCurrentUser), Host("Windows/REGISTRY/HKCU.reg"));
    EXPECT_EQ(HiveFilePath(kLocalMachine), Host("Windows/REGISTRY/HKLM.reg"));
    // A number that is not a root handle has no hive file, which shows as an empty path.
    EXPECT_EQ(HiveFilePath(12345), "");

    {
        ScopedKey incoming;
        ASSERT_EQ(CreateKey(kLocalMachine, L"Software\\Microsoft\\Bluetooth\\Serial\\Ports\\Incoming", incoming.Out()),
                  kSuccess);
        ASSERT_EQ(SetValue(incoming.Get(), L"Port", Value::String(L"COM5")), kSuccess);
        ASSERT_EQ(SetValue(incoming.Get(), L"Server", Value::Dword(1)), kSuccess);
        ScopedKey user;
        // Something is written under both roots, since the checks below expect a file for each
        // hive.
        ASSERT_EQ(CreateKey(kCurrentUser, L"Software\\Rudizodiv", user.Out()), kSuccess);
        ASSERT_EQ(SetValue(user.Get(), L"system_height", Value::Dword(100)), kSuccess);
    }
    EXPECT_TRUE(fs::is_regular_file(HiveFilePath(kCurrentUser)));
    EXPECT_TRUE(fs::is_regular_file(HiveFilePath(kLocalMachine)));

    UnloadHives();
    ScopedKey key;
    // The Bluetooth key was created under the local machine, so finding it here would mean that
    // the two hives share data.
    EXPECT_EQ(OpenKey(kCurrentUser, L"Software\\Microsoft\\Bluetooth", key.Out()), kNotFound);
    ASSERT_EQ(OpenKey(kLocalMachine, L"software\\microsoft\\bluetooth\\serial\\ports\\incoming", key.Out()), kSuccess);
    Value value;
    ASSERT_EQ(QueryValue(key.Get(), L"Port", value), kSuccess);
    EXPECT_EQ(value, Value::String(L"COM5"));
    ASSERT_EQ(OpenKey(kCurrentUser, L"Software\\Rudizodiv", key.Out()), kSuccess);
    KeyInfo info;
    ASSERT_EQ(QueryInfoKey(key.Get(), info), kSuccess);
    EXPECT_EQ(info.values, 1u);
    std::wstring name;
    ASSERT_EQ(EnumValue(key.Get(), 0, name, &value), kSuccess);
    EXPECT_EQ(name, L"system_height");
    EXPECT_EQ(value, Value::Dword(100));
    EXPECT_EQ(StoreStatus(kCurrentUser).state, HiveStatus::State::Fine);
}

TEST_F(RegistryTest, closed_and_unknown_handles_are_refused) {
    Key key = 0, child = 0;
    ASSERT_EQ(CreateKey(kCurrentUser, L"Software\\A", key), kSuccess);
    ASSERT_EQ(CreateKey(key, L"B", child), kSuccess);
    EXPECT_NE(key, child);
    EXPECT_EQ(CloseKey(key), kSuccess);
    Value value;
    struct Case {
        const char* label;
        Key handle;
    } cases[] = {{"closed", key}, {"never opened", 777777}, {"zero", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::wstring name;
        Key out = 0;
        EXPECT_EQ(QueryValue(c.handle, L"x", value), kInvalidHandle);
        EXPECT_EQ(SetValue(c.handle, L"x", Value::Dword(1)), kInvalidHandle);
        EXPECT_EQ(EnumKey(c.handle, 0, name), kInvalidHandle);
        // B does exist under the key that the closed handle stood for, so the refusal comes from
        // the handle and not from a missing subkey.
        EXPECT_EQ(OpenKey(c.handle, L"B", out), kInvalidHandle);
        EXPECT_EQ(CloseKey(c.handle), kInvalidHandle);
    }
    // The key's own handle is gone, not the key: its child handle still works.
    EXPECT_EQ(SetValue(child, L"x", Value::Dword(1)), kSuccess);
    // Root handles are never closed, and deleting a root is refused.
    EXPECT_EQ(CloseKey(kCurrentUser), kSuccess);
    // Getting kNotFound rather than kInvalidHandle shows that the root handle still works after
    // CloseKey.
    EXPECT_EQ(QueryValue(kCurrentUser, L"missing", value), kNotFound);
    EXPECT_EQ(DeleteKey(kCurrentUser, L""), kInvalidParameter);

    UnloadHives();
    EXPECT_EQ(SetValue(child, L"x", Value::Dword(2)), kInvalidHandle) << "unloading closes every handle";
}

TEST_F(RegistryTest, damaged_hive_is_visible_to_the_program) {
    fs::create_directories(Host("Windows/Registry"));
    WriteHost("Windows/Registry/HKCU.reg", "garbage\n");
    ::testing::internal::CaptureStderr();
    // This is the first use of the hive in the test, so the file is loaded and the damage reported
    // during this call.
    HiveStatus status = StoreStatus(kCurrentUser);
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status.state, HiveStatus::State::Damaged);
    EXPECT_NE(reported.find(Host("Windows/Registry/HKCU.reg")), std::string::npos);
    // keptAs is a full host path, while ReadHost takes one relative to the device root; the extra
    // 1 drops the slash after the root.
    EXPECT_EQ(ReadHost(status.keptAs.substr(Root().size() + 1)), "garbage\n");
    // Damage stays with the one hive. No file was written for the other, and a missing file counts
    // as Fine.
    EXPECT_EQ(StoreStatus(kLocalMachine).state, HiveStatus::State::Fine);
}

TEST_F(RegistryTest, profile_reads_defaults_until_written_and_keeps_signed_numbers) {
    Profile profile(kCurrentUser, L"Brenlow", L"Veltra Field");
    EXPECT_EQ(profile.KeyPath(), L"Software\\Brenlow\\Veltra Field");

    // Nothing stored yet: every read gives its default, and reading creates nothing.
    EXPECT_EQ(profile.GetInt(L"Settings", L"TimeOnPoint", 5), 5);
    EXPECT_EQ(profile.GetString(L"File", L"Recent"), L"");
    EXPECT_EQ(profile.GetString(L"Settings", L"AntennaName", L"none"), L"none");
    // Starts with a byte in it to show that a failed GetBinary empties the vector.
    std::vector<std::uint8_t> bytes{9};
    EXPECT_FALSE(profile.GetBinary(L"Settings", L"Blob", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(fs::exists(HiveFilePath(kCurrentUser)));

    // The rows include both ends of the int range. The lowest is spelled as a subtraction because
    // 2147483648 is itself too large for an int.
    struct Row {
        const wchar_t* entry;
        int stored;
    } rows[] = {{L"SurveyType", 2},
                {L"AntennaVerticalOffset", -19},
                {L"MaxPDOP", 2147483647},
                {L"Lowest", -2147483647 - 1},
                {L"Zero", 0}};
    for (const auto& row : rows)
        ASSERT_TRUE(profile.WriteInt(L"Settings", row.entry, row.stored));
    ASSERT_TRUE(profile.WriteString(L"File", L"Recent", L"\\My Documents\\Jobs\\Mößlingen.csv"));
    ASSERT_TRUE(profile.WriteBinary(L"Settings", L"Blob", {0, 1, 255}));
    // Stored as text so that the integer read further down meets a value of the wrong type.
    ASSERT_TRUE(profile.WriteString(L"Settings", L"StakeoutHRMS", L"abc"));

    UnloadHives();
    for (const auto& row : rows)
        EXPECT_EQ(profile.GetInt(L"settings", row.entry, 12345), row.stored);
    EXPECT_EQ(profile.GetString(L"FILE", L"recent"), L"\\My Documents\\Jobs\\Mößlingen.csv");
    ASSERT_TRUE(profile.GetBinary(L"Settings", L"Blob", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 255}));
    // A value of another type reads as missing.
    EXPECT_EQ(profile.GetInt(L"Settings", L"StakeoutHRMS", 6), 6);
    EXPECT_EQ(profile.GetString(L"Settings", L"SurveyType", L"d"), L"d");
    EXPECT_FALSE(profile.GetBinary(L"Settings", L"SurveyType", bytes));
    // The value sits where the framework puts it: a REG_DWORD under the section key.
    ScopedKey key;
    ASSERT_EQ(OpenKey(kCurrentUser, L"Software\\Brenlow\\Veltra Field\\Settings", key.Out()), kSuccess);
    Value value;
    ASSERT_EQ(QueryValue(key.Get(), L"AntennaVerticalOffset", value), kSuccess);
    // A negative number is stored as its 32-bit two's complement: 4294967296 - 19 = 4294967277,
    // which is 0xFFFFFFED.
    EXPECT_EQ(value, Value::Dword(0xFFFFFFEDu));

    EXPECT_TRUE(profile.DeleteEntry(L"Settings", L"SurveyType"));
    // What counts is that the entry is absent afterwards, so deleting it twice, or from a section
    // that never existed, succeeds.
    EXPECT_TRUE(profile.DeleteEntry(L"Settings", L"SurveyType"));
    EXPECT_TRUE(profile.DeleteEntry(L"NoSuchSection", L"x"));
    EXPECT_EQ(profile.GetInt(L"Settings", L"SurveyType", 0), 0);
    EXPECT_TRUE(profile.DeleteSection(L"Settings"));
    EXPECT_EQ(profile.GetInt(L"Settings", L"MaxPDOP", 100), 100);
    // Deleting Settings must not touch File, the section beside it.
    EXPECT_EQ(profile.GetString(L"File", L"Recent"), L"\\My Documents\\Jobs\\Mößlingen.csv");
}

} // namespace
