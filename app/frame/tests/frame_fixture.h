// A fresh device root, registry and data-protection key folder per test.
#pragma once

#include "platform/files/tests/temp_root.h"
#include "platform/registry/registry.h"
#include "tests/support/command_output.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace frame_testing {

class FreshProgramRoot : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        registry::UnloadHives();
        config_ = Root() + "-config";
        std::filesystem::create_directories(config_);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override {
        registry::UnloadHives();
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(config_);
        TempRoot::TearDown();
    }
    std::string HiveText() const { return ReadHost("Windows/Registry/HKCU.reg"); }

private:
    std::string config_;
};

// What a peer tool prints (standard output); false when it could not run or failed.
inline bool PeerOutput(const std::string& command, std::string& output) {
    int status = 0;
    output += test_support::CommandOutput(command, &status);
    return status == 0;
}

} // namespace frame_testing
