/*
 * Runs four writers and two readers against one hive at the same time. The writers store pairs of
 * values and create and delete scratch keys, while the readers compare the pairs and enumerate the
 * scratch keys. Once all threads have finished, the hives are unloaded and each writer's last
 * values must be found on disk.
 */
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"

#include "platform/registry/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace registry;

namespace {

class RegistryThreads : public registry::testing::FreshRegistry {};

TEST_F(RegistryThreads, concurrent_writers_and_readers_see_whole_values_and_lose_no_write) {
    constexpr int kWriters = 4;
    constexpr int kWrites = 40;
    Profile profile(kCurrentUser, L"Brenlow", L"Veltra Field");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            // w is copied into the lambda, since the loop goes on changing it after the thread
            // starts. The name keeps each writer to its own values.
            std::wstring entry = L"Writer" + std::to_wstring(w);
            for (int i = 1; i <= kWrites; ++i) {
                // Each writer keeps a number and a text that must always agree.
                EXPECT_TRUE(profile.WriteInt(L"Settings", entry, i));
                EXPECT_TRUE(profile.WriteString(L"Settings", entry + L"Text", std::to_wstring(i)));
                // A key created and deleted per round, so enumeration runs beside tree changes.
                ScopedKey key;
                ASSERT_EQ(CreateKey(kCurrentUser, L"Software\\Scratch\\" + entry, key.Out()), kSuccess);
                EXPECT_EQ(SetValue(key.Get(), L"i", Value::Dword(static_cast<std::uint32_t>(i))), kSuccess);
                EXPECT_EQ(DeleteKey(kCurrentUser, L"Software\\Scratch\\" + entry), kSuccess);
                // The handle is still open although its key is gone, so the answer is a deleted
                // key and not an invalid handle.
                EXPECT_EQ(SetValue(key.Get(), L"i", Value::Dword(0)), kKeyDeleted);
            }
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            while (!done) {
                for (int w = 0; w < kWriters; ++w) {
                    std::wstring entry = L"Writer" + std::to_wstring(w);
                    // The text is written after the number and both only grow, so a number read
                    // after the text is never behind it.
                    int text = std::stoi(profile.GetString(L"Settings", entry + L"Text", L"0"));
                    // Reading the number first would give false alarms: it could be 6, the writer
                    // could then store 7 in both, and the text would read 7.
                    int number = profile.GetInt(L"Settings", entry, 0);
                    if (number < text)
                        ++torn;
                }
                ScopedKey scratch;
                if (OpenKey(kCurrentUser, L"Software\\Scratch", scratch.Out()) == kSuccess) {
                    std::wstring name;
                    // Keys come and go between calls, so an index may skip or repeat a name; the
                    // prefix is all that can be relied on.
                    for (std::uint32_t i = 0; EnumKey(scratch.Get(), i, name) == kSuccess; ++i)
                        EXPECT_EQ(name.rfind(L"Writer", 0), 0u);
                }
            }
        });
    for (int w = 0; w < kWriters; ++w)
        threads[static_cast<size_t>(w)].join();
    // Must be set before the readers are joined, as they loop until they see it.
    done = true;
    for (size_t t = kWriters; t < threads.size(); ++t)
        threads[t].join();

    EXPECT_EQ(torn.load(), 0);
    UnloadHives();
    for (int w = 0; w < kWriters; ++w) {
        std::wstring entry = L"Writer" + std::to_wstring(w);
        EXPECT_EQ(profile.GetInt(L"Settings", entry, 0), kWrites);
        EXPECT_EQ(profile.GetString(L"Settings", entry + L"Text"), std::to_wstring(kWrites));
    }
}

} // namespace
