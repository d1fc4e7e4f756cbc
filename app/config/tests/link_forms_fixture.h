// The link forms' tests: a fresh device root (the link lists and the registry live there) and the
// program's resources, for each test.
#pragma once

#include "platform/files/device_root.h"
#include "platform/registry/registry.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class LinkFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/veltra-links-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root_ = made;
        std::filesystem::create_directories(root_ + "/Devices");
        registry::UnloadHives();
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    }
    void TearDown() override {
        registry::UnloadHives();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string root_;
};
