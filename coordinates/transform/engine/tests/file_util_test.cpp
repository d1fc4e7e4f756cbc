/*
 * Checks the path helpers on plain strings and the file operations on real files below the device
 * root. Files are prepared and read back through host paths, while the helper itself is given
 * device paths, so the mapping between the two is exercised as well.
 */
#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/tests/test_root.h"

#include <gtest/gtest.h>

namespace {

TEST(CKRAVFileUtil, splits_paths_at_backslashes_and_slashes) {
    const CKRAVFileUtil util;
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* directoryWithDrive;
        const wchar_t* directoryWithoutDrive;
        const wchar_t* extension;
        const wchar_t* title;
    };
    // The directory keeps its final separator, and the flag 0 drops only the drive. The extension
    // starts after the last dot of the name, so "x.tar.gz" gives "gz" and "x.tar", and "x." has an
    // empty extension.
    const Case cases[] = {
        {L"C:\\data\\x.geo", L"x.geo", L"C:\\data\\", L"\\data\\", L"geo", L"x"},
        {L"a/b\\c", L"c", L"a/b\\", L"a/b\\", L"", L"c"},
        {L"plain", L"plain", L"", L"", L"", L"plain"},
        {L"x.tar.gz", L"x.tar.gz", L"", L"", L"gz", L"x.tar"},
        {L"dir\\EGM.96.geo", L"EGM.96.geo", L"dir\\", L"dir\\", L"geo", L"EGM.96"},
        {L"x.", L"x.", L"", L"", L"", L"x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        EXPECT_EQ(util.GetFileName(c.path), c.name);
        EXPECT_EQ(util.GetDirectory(c.path, 1), c.directoryWithDrive);
        EXPECT_EQ(util.GetDirectory(c.path, 0), c.directoryWithoutDrive);
        EXPECT_EQ(util.GetExtension(c.path), c.extension);
        EXPECT_EQ(util.GetFileTitle(c.path), c.title);
    }
    // A backslash is added only where the directory is not empty and does not already end in
    // either separator.
    EXPECT_EQ(util.Join(L"", L"f"), L"f");
    EXPECT_EQ(util.Join(L"\\d\\", L"f"), L"\\d\\f");
    EXPECT_EQ(util.Join(L"\\d", L"f"), L"\\d\\f");
    EXPECT_EQ(util.Join(L"d/", L"f"), L"d/f");
}

TEST(CKRAVFileUtil, copies_in_chunks_and_never_over_an_existing_file) {
    const CKRAVFileUtil util;
    // 2500 bytes in chunks of 1024 make two full chunks and a last one of 452, so the partial
    // chunk is covered.
    const std::string content(2500, 'k');
    krav_test::WriteDeviceFile("copy/source.bin", content);
    const std::string existing = krav_test::WriteDeviceFile("copy/existing.bin", "keep");

    EXPECT_EQ(util.Copy(L"\\copy\\source.bin", L"\\copy\\existing.bin", 1024), 0);
    // The refused copy must also leave the old content untouched.
    EXPECT_EQ(krav_test::ReadHostFile(existing), "keep");

    ASSERT_EQ(util.Copy(L"\\copy\\source.bin", L"\\copy\\made.bin", 1024), 1);
    EXPECT_EQ(krav_test::ReadHostFile(krav_test::DeviceRoot() + "/copy/made.bin"), content);
    // The lookup ignores case: the file was created in lower case.
    EXPECT_EQ(util.Exists(L"\\COPY\\MADE.BIN"), 1);
    EXPECT_EQ(util.Delete(L"\\copy\\made.bin"), 1);
    EXPECT_EQ(util.Exists(L"\\copy\\made.bin"), 0);
    // Deleting a file that is already gone reports 0.
    EXPECT_EQ(util.Delete(L"\\copy\\made.bin"), 0);
    EXPECT_EQ(util.Copy(L"\\copy\\missing.bin", L"\\copy\\other.bin", 1024), 0);
}

} // namespace
