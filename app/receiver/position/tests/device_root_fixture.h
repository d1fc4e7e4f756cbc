// A fresh device root per test, with the program's data files installed beside the program, and
// the device clock set back to the host clock afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/time/device_clock.h"

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-position-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        ASSERT_TRUE(files::CreateFolders(files::ProgramFolder()));
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        devclock::SetOffset(std::chrono::nanoseconds(0));
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Copies a file of the tests' data folder (or of the source tree) beside the program.
    void InstallBesideProgram(const std::string& hostFile, const std::wstring& name) {
        std::string target;
        ASSERT_TRUE(files::ToHostPath(files::BesideProgram(name), target));
        std::filesystem::copy_file(hostFile, target, std::filesystem::copy_options::overwrite_existing);
    }

    // Sets the device clock to noon UTC of a date.
    static void SetDeviceDate(int year, int month, int day) {
        devclock::SystemTime time;
        time.year = static_cast<uint16_t>(year);
        time.month = static_cast<uint16_t>(month);
        time.day = static_cast<uint16_t>(day);
        time.hour = 12;
        ASSERT_TRUE(devclock::SetSystemTime(time));
    }

    std::string HostPath(const std::wstring& devicePath) const {
        std::string host;
        files::ToHostPath(devicePath, host);
        return host;
    }

    std::string root_;
};
