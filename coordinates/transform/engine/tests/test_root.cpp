/*
 * Gives the test program a temporary folder as its device root and starts the library in it, then
 * deletes the folder at the end. The file helpers resolve relative paths against the shared
 * g_root, which stays empty until SetUp has run, so they are for use inside tests.
 */
#include "coordinates/transform/engine/tests/test_root.h"

#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace krav_test {

namespace {
std::string g_root;

class DeviceRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/krav-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        g_root = made;
        ASSERT_TRUE(files::SetDeviceRoot(g_root));
        KRAVStartLibrary(g_root.c_str(), L"\\Program Files\\Veltra Field\\Rudizodiv.exe");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    }
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DeviceRootEnvironment);
} // namespace

const std::string& DeviceRoot() {
    return g_root;
}

std::string WriteDeviceFile(const std::string& relativePath, const std::string& bytes) {
    // The argument must be relative: an absolute path would replace g_root instead of extending
    // it.
    const std::filesystem::path path = std::filesystem::path(g_root) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void RemoveDevicePath(const std::string& relativePath) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(g_root) / relativePath, ignored);
}

} // namespace krav_test
