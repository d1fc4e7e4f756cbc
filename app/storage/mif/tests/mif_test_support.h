// What the MIF tests share: a fresh device root per test, host files inside it, and the reports
// the module makes through GDAL's error facility.
#pragma once

#include <gtest/gtest.h>

#include <cpl_error.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/device_root.h"

// Gives each test its own temporary directory, which SetUp makes the device root and TearDown
// deletes. The helpers reach that directory through the standard library, so a test can prepare or
// check bytes without the module. ErrorCapture works apart from the fixture, diverting CPL reports
// into a vector.
class MifDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-mif-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so root_ may take the pattern only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_TRUE(files::SetDeviceRoot(root_));
    }
    void TearDown() override {
        // With an error code remove_all reports failure without throwing, so leftovers don't fail
        // a test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string Host(const std::string& name) const { return root_ + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
    // A missing file reads as an empty string; Exists tells the two apart.
    std::string Read(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes can be read back
        // on return.
        std::ofstream(Host(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Lines joined with CR LF, each ended by one.
    static std::string Crlf(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        return bytes;
    }
    uintmax_t Size(const std::string& name) const { return std::filesystem::file_size(Host(name)); }

    std::string root_;
};

// Collects the reports made while it lives.
class ErrorCapture {
public:
    // CPL keeps its handler stack per thread, so captures must end on their own thread, newest
    // first.
    ErrorCapture() { CPLPushErrorHandlerEx(&ErrorCapture::Handler, this); }
    ~ErrorCapture() { CPLPopErrorHandler(); }
    // A copy would pop a second handler it never pushed.
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::vector<std::pair<CPLErr, std::string>> reports;
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& report : reports)
            texts.push_back(report.second);
        return texts;
    }

private:
    static void CPL_STDCALL Handler(CPLErr level, CPLErrorNum, const char* message) {
        static_cast<ErrorCapture*>(CPLGetErrorHandlerUserData())->reports.emplace_back(level, message);
    }
};
