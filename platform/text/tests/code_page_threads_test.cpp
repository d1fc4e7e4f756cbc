/*
 * Converts text in three threads while a fourth switches the shared ANSI code page 200 times, and
 * counts the conversions whose length comes out wrong.
 */
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Converters run in receiver and storage threads while the settings page may switch the code page.
TEST(CodePageThreads, conversions_stay_whole_while_the_setting_changes) {
    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        const unsigned pages[] = {1250, text::kCodePage1252, 850, text::kCodePage437};
        for (int i = 0; i < 200; ++i)
            text::SetAnsiCodePage(pages[i % 4]);
        stop = true;
    });
    std::vector<std::thread> workers;
    std::atomic<int> bad{0};
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            while (!stop) {
                const std::string bytes = text::WideToAnsi(L"Z\u00FCrich e\u0301");
                // The input has 9 wide characters but 8 bytes are expected: e and U+0301 must join
                // into the single byte for é.
                if (bytes.size() != 8 || text::AnsiToWide(bytes).size() != 8)
                    ++bad;
            }
        });
    }
    switcher.join();
    for (auto& w : workers)
        w.join();
    // The last switch, i = 199, left page 437 set for whatever runs next.
    text::SetAnsiCodePage(text::kCodePage1252);
    EXPECT_EQ(bad, 0);
}

} // namespace
