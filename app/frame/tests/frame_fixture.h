// A fresh device root, registry and data-protection key folder per test.
#pragma once

#include "platform/files/tests/temp_root.h"
#include "platform/registry/registry.h"

#include <cstdlib>
#include <filesystem>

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

} // namespace frame_testing
