// Two processes on one hive file, as the home screen and the program share the device's HKCU: two
// Hive objects on one path stand for them.
#include "platform/registry/hive.h"

#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace registry;

namespace {

class HiveSharingTest : public files::testing::TempRoot {
protected:
    // Each call builds a separate Hive with its own tree, so what one object knows of another's
    // changes can only have come through the file.
    std::unique_ptr<Hive> Open() const {
        return std::make_unique<Hive>(Host("Windows/Registry/HKCU.reg"), L"HKEY_CURRENT_USER");
    }
    // Returns the first error code, so a failing assertion shows the registry result and not just
    // false.
    static long Set(Hive& hive, const wchar_t* key, const wchar_t* name, std::uint32_t v) {
        Hive::KeyRef k;
        if (long rc = hive.CreateKey(hive.Root(), key, k))
            return rc;
        return hive.SetValue(k, name, Value::Dword(v));
    }
    static bool Has(Hive& hive, const wchar_t* key, const wchar_t* name, std::uint32_t v) {
        Hive::KeyRef k;
        Value value;
        // A missing key, a missing value and a different number or type all count as "not there".
        return hive.OpenKey(hive.Root(), key, k) == kSuccess && hive.QueryValue(k, name, value) == kSuccess &&
               value == Value::Dword(v);
    }
};

TEST_F(HiveSharingTest, a_change_keeps_what_the_other_process_wrote) {
    auto program = Open();
    auto home = Open();
    Hive::KeyRef launcher;
    ASSERT_EQ(home->CreateKey(home->Root(), L"Software\\Rudizodiv", launcher), kSuccess);
    ASSERT_EQ(Set(*program, L"Software\\Brenlow\\Veltra Field", L"Units", 1), kSuccess);
    // The home screen's handle, taken before the program's write, still works after the merge.
    ASSERT_EQ(home->SetValue(launcher, L"system_height", Value::Dword(120)), kSuccess);
    // The program's tree dates from before system_height was set. Writing that tree out as it
    // stands would lose the home screen's value, so this second write must take it in first.
    ASSERT_EQ(Set(*program, L"Software\\Brenlow\\Veltra Field", L"Zoom", 3), kSuccess);

    // A Hive opened only now has no earlier state and shows what is in the file.
    auto later = Open();
    EXPECT_TRUE(Has(*later, L"Software\\Brenlow\\Veltra Field", L"Units", 1));
    EXPECT_TRUE(Has(*later, L"Software\\Brenlow\\Veltra Field", L"Zoom", 3));
    EXPECT_TRUE(Has(*later, L"Software\\Rudizodiv", L"system_height", 120));
}

TEST_F(HiveSharingTest, a_key_the_other_process_deleted_reads_as_deleted_at_the_next_change) {
    auto a = Open();
    auto b = Open();
    Hive::KeyRef gone;
    ASSERT_EQ(b->CreateKey(b->Root(), L"Software\\Rudizodiv\\FileList", gone), kSuccess);
    ASSERT_EQ(a->DeleteKey(a->Root(), L"Software\\Rudizodiv\\FileList"), kSuccess);
    // The key still existed when `b` last touched the file; the deletion by `a` must be noticed
    // during this write, and the write must not bring the key back.
    EXPECT_EQ(b->SetValue(gone, L"x", Value::Dword(1)), kKeyDeleted);
    auto later = Open();
    Hive::KeyRef k;
    EXPECT_EQ(later->OpenKey(later->Root(), L"Software\\Rudizodiv\\FileList", k), kNotFound);
    // Deleting FileList leaves its parent, which was created on the way to it.
    EXPECT_EQ(later->OpenKey(later->Root(), L"Software\\Rudizodiv", k), kSuccess);
}

TEST_F(HiveSharingTest, changes_of_two_real_processes_all_arrive) {
    // Each process writes its own values in turns that overlap; every value must survive.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto hive = Open();
        // A flag instead of ASSERT: a failed assertion would return from the test body and let the
        // child carry on inside the test runner. After the first failure the && skips the
        // remaining writes.
        bool ok = true;
        for (std::uint32_t i = 0; i < 40; ++i)
            ok = ok && Set(*hive, L"Software\\Child", (L"v" + std::to_wstring(i)).c_str(), i) == kSuccess;
        // _exit ends the child at once, without the fixture's teardown, which belongs to the
        // parent.
        _exit(ok ? 0 : 1);
    }
    auto hive = Open();
    for (std::uint32_t i = 0; i < 40; ++i)
        ASSERT_EQ(Set(*hive, L"Software\\Parent", (L"v" + std::to_wstring(i)).c_str(), i), kSuccess);
    int status = 0;
    // Waiting comes before the check below, so all of the child's writes are finished when the
    // file is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto later = Open();
    // Both keys must hold v0 to v39, each with its own index as the number; a lost update shows up
    // as the index printed.
    for (std::uint32_t i = 0; i < 40; ++i) {
        EXPECT_TRUE(Has(*later, L"Software\\Child", (L"v" + std::to_wstring(i)).c_str(), i)) << i;
        EXPECT_TRUE(Has(*later, L"Software\\Parent", (L"v" + std::to_wstring(i)).c_str(), i)) << i;
    }
}

} // namespace
