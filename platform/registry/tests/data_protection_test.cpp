/*
 * Checks that protected texts open again only unchanged, under the same context string and with
 * the same key file. The fixture points XDG_CONFIG_HOME at an empty folder before each test and
 * removes it afterwards, so every key file is created by the first ProtectText call of the test
 * itself. The tests then alter the text, the context, the key or the key's permissions, and expect
 * a refusal.
 */
#include "platform/registry/data_protection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own configuration folder, so the key is made afresh.
class DataProtection : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test programs running at the same time out of
        // each other's folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("veltra-dp-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder of this name, with an old key in it.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(DataProtection, round_trips_texts_and_hides_them) {
    for (const std::wstring& plain :
         {std::wstring(), std::wstring(L"1234"), std::wstring(L"p\u00e4ss w\u00f6rd \u20ac!")}) {
        std::wstring sealed;
        ASSERT_TRUE(registry::ProtectText(plain, L"NtripPassword", sealed));
        EXPECT_TRUE(registry::LooksProtected(sealed));
        // An empty string is found at position 0 of any text, so this check would fail for the
        // empty case.
        if (!plain.empty()) {
            EXPECT_EQ(sealed.find(plain), std::wstring::npos);
        }
        // Starts non-empty, so the empty text passes only if UnprotectText really overwrites it.
        std::wstring back = L"x";
        ASSERT_TRUE(registry::UnprotectText(sealed, L"NtripPassword", back));
        EXPECT_EQ(back, plain);
    }
    // A fresh nonce each time: the same secret never gives the same stored text twice.
    std::wstring a, b;
    ASSERT_TRUE(registry::ProtectText(L"same", L"GsmPinCode", a));
    ASSERT_TRUE(registry::ProtectText(L"same", L"GsmPinCode", b));
    EXPECT_NE(a, b);
}

TEST_F(DataProtection, refuses_changed_moved_or_foreign_texts) {
    std::wstring sealed;
    ASSERT_TRUE(registry::ProtectText(L"secret", L"GprsPassword", sealed));
    std::wstring flipped = sealed;
    // Choosing between A and B makes sure the middle character changes: an A becomes B, anything
    // else becomes A.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == L'A' ? L'B' : L'A';
    std::wstring out;
    const struct {
        std::wstring text;
        std::wstring context;
    } cases[] = {
        {flipped, L"GprsPassword"},                   // changed
        {sealed, L"NtripPassword"},                   // moved to another value
        {sealed.substr(0, 12), L"GprsPassword"},      // cut short
        {L"secret", L"GprsPassword"},                 // never protected
        {L"VDP1:not base64 at all", L"GprsPassword"}, // not an encoding
        {L"VDP1:", L"GprsPassword"},                  // the prefix alone
    };
    for (const auto& c : cases)
        EXPECT_FALSE(registry::UnprotectText(c.text, c.context, out)) << std::string(c.text.begin(), c.text.end());

    // Another user's key (here: a new key) cannot open it.
    std::filesystem::remove(registry::DataProtectionKeyPath());
    std::wstring other;
    // This call has to succeed first: it puts a new key in place, so the refusal below comes from
    // a different key and not from a missing one.
    ASSERT_TRUE(registry::ProtectText(L"x", L"y", other));
    EXPECT_FALSE(registry::UnprotectText(sealed, L"GprsPassword", out));
}

TEST_F(DataProtection, keeps_its_key_private_and_refuses_an_open_one) {
    std::wstring sealed;
    ASSERT_TRUE(registry::ProtectText(L"secret", L"PasswordLayerModification", sealed));
    const std::string key = registry::DataProtectionKeyPath();
    EXPECT_EQ(key, folder_.string() + "/veltra-field/data-protection.key");
    struct stat st {};
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions: read and
    // write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder_ / "veltra-field").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Now group and others can read the key file. Both directions must refuse it, although the key
    // itself is unchanged.
    chmod(key.c_str(), 0644);
    std::wstring out;
    EXPECT_FALSE(registry::UnprotectText(sealed, L"PasswordLayerModification", out));
    EXPECT_FALSE(registry::ProtectText(L"again", L"PasswordLayerModification", out));
    // Both failed calls were given this string, so it also shows that neither left any output
    // behind.
    EXPECT_TRUE(out.empty());
}

} // namespace
