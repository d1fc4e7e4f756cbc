// The library lock: two threads parse and write WKT at once, each with its own factory, one of
// them in projection-file mode.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "coordinates/objects/tulm.h"

namespace {

std::wstring ReadFixture(const char* name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return std::wstring(text.begin(), text.end()); // the fixtures are ASCII
}

// Reads the text and copies what the system writes, the copy made while holding the library lock
// so that the other thread cannot overwrite the class buffer in between.
std::wstring ReadAndWrite(CTULMCoordinateSystemFactory& factory, const std::wstring& text, bool prj) {
    CTULMLibraryLock lock;
    SetPrjLoading(prj);
    const CS_CoordinateSystem* system = factory.CreateFromWKT(text.c_str());
    SetPrjLoading(false);
    return system != nullptr ? std::wstring(system->GetWKT()) : std::wstring();
}

TEST(CTULMLibraryLock, two_threads_parse_and_write_at_once) {
    const std::wstring compound = ReadFixture("proj/gdal/32633+5773.wkt");
    const std::wstring prj = ReadFixture("proj/esri/2227.prj");
    std::wstring expectedCompound, expectedPrj;
    {
        CTULMCoordinateSystemFactory a, b;
        expectedCompound = ReadAndWrite(a, compound, false);
        expectedPrj = ReadAndWrite(b, prj, true);
    }
    ASSERT_FALSE(expectedCompound.empty());
    ASSERT_FALSE(expectedPrj.empty());

    auto worker = [](const std::wstring& text, bool prjMode, const std::wstring& expected, int& mismatches) {
        for (int i = 0; i < 200; ++i) {
            CTULMCoordinateSystemFactory factory;
            if (ReadAndWrite(factory, text, prjMode) != expected)
                ++mismatches;
            // Without the caller's lock the entry points still guard themselves.
            const CS_CoordinateSystem* again = factory.CreateFromWKT(expected.c_str());
            if (again == nullptr || factory.GetUniqueName(TULM_LINEAR_UNIT, L"Meters") == nullptr)
                ++mismatches;
        }
    };
    int mismatchesA = 0, mismatchesB = 0;
    std::thread a(worker, std::cref(compound), false, std::cref(expectedCompound), std::ref(mismatchesA));
    std::thread b(worker, std::cref(prj), true, std::cref(expectedPrj), std::ref(mismatchesB));
    a.join();
    b.join();
    EXPECT_EQ(mismatchesA, 0);
    EXPECT_EQ(mismatchesB, 0);
}

} // namespace
