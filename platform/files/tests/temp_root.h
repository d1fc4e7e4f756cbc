// A fresh device root per test, removed afterwards.
#pragma once

#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace files::testing {

// The id of a process that has ended: temporaries named after it are stale.
inline std::string DeadPid() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

class TempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-root-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_TRUE(files::SetDeviceRoot(m_root));
        m_standardEntries = CountEntries();
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    const std::string& Root() const { return m_root; }
    std::string Host(const std::string& relative) const { return m_root + "/" + relative; }
    void WriteHost(const std::string& relative, const std::string& bytes) const {
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    std::string ReadHost(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Entries of the root besides the standard folders every root has.
    size_t EntryCount() const { return CountEntries() - m_standardEntries; }

private:
    size_t CountEntries() const {
        auto it = std::filesystem::directory_iterator(m_root);
        return static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
    }
    size_t m_standardEntries = 0;

    std::string m_root;
};

} // namespace files::testing
