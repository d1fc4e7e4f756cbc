// Shared helpers of the shapefile tests: a fresh device root, whole-file reads and writes by device
// path, and big- and little-endian words.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "platform/files/file_ops.h"

// Bytes are read and written with plain host streams rather than the storage classes, so a test
// can judge or damage a file without relying on the code it tests.
class ShapeFilesTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    }
    std::string Bytes(const std::wstring& path) const {
        std::ifstream in(HostPath(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file; earlier contents are truncated away, not overlaid.
    void Put(const std::wstring& path, const std::string& bytes) const {
        std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    bool Exists(const std::wstring& path) const { return files::PathExists(path); }
    // The names in the folder that a pack left behind.
    int Temporaries() const {
        int count = 0;
        // Searching backwards from position 0 can match only at the start, so a name with the
        // prefix further in is not counted.
        for (const auto& entry : std::filesystem::directory_iterator(HostPath(L"\\My Documents")))
            if (entry.path().filename().string().rfind("~vfl", 0) == 0)
                ++count;
        return count;
    }
    // Each char goes through uint8_t first, because a signed char such as 0xFF would widen to
    // 0xFFFFFFFF and swamp the other bytes. The caller must make sure that four bytes exist at the
    // offset.
    static uint32_t BE(const std::string& b, size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint8_t(b[at + 3]);
    }
    static uint32_t LE(const std::string& b, size_t at) {
        return uint32_t(uint8_t(b[at + 3])) << 24 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 1])) << 8 | uint8_t(b[at]);
    }
    // Overwrites four bytes in place and never grows the string.
    static void PutBE(std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (24 - 8 * i));
    }
    static void PutLE(std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    }
    static void PutDouble(std::string& b, size_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            b[at + i] = char(bits >> (8 * i));
    }
    // Starts at the highest byte so that each shift makes room for the next lower one, undoing
    // PutDouble on any host byte order.
    static double Double(const std::string& b, size_t at) {
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | uint8_t(b[at + i]);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};
