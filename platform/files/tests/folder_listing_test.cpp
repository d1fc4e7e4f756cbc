/*
 * Checks the lookup that turns a name in any case into the spelling stored in a host folder, or an
 * empty string. The tests compare the running count of folder reads before and after many lookups,
 * to show that a listing is reused while the folder rests and still follows each change.
 */
#include "platform/files/folder_listing.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

class FolderListingTest : public files::testing::TempRoot {
protected:
    // Dates the folder an hour back, as a folder left alone since its last change is.
    void Settle() const {
        // UTIME_OMIT leaves the access time as it is; the second entry sets the modification time
        // to 3600 seconds ago.
        timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Root().c_str(), times, 0), 0);
    }
};

TEST_F(FolderListingTest, a_crowded_folder_is_read_once_until_it_changes) {
    for (int i = 0; i < 300; ++i)
        WriteHost("photo" + std::to_string(i) + ".jpg", "x");
    WriteHost("Job.SHP", "x");
    Settle();
    // The count is a running total, so just differences from it mean anything.
    const uint64_t before = files::FolderListingReads();
    for (int i = 0; i < 50; ++i) {
        // Missing names count too: 50 misses and 50 hits together may cost one read.
        EXPECT_EQ(files::FindInFolderListing(Root(), "job.cpg"), "");
        EXPECT_EQ(files::FindInFolderListing(Root(), "job.shp"), "Job.SHP");
    }
    EXPECT_EQ(files::FolderListingReads() - before, 1u);

    // Each change is seen at the next look, however soon it follows the listing.
    WriteHost("JOB.cpg", "UTF-8");
    EXPECT_EQ(files::FindInFolderListing(Root(), "job.cpg"), "JOB.cpg");
    // The rename alters nothing but case, so a kept listing would still answer with the old
    // spelling.
    ASSERT_EQ(std::rename(Host("JOB.cpg").c_str(), Host("Job.CPG").c_str()), 0);
    EXPECT_EQ(files::FindInFolderListing(Root(), "job.cpg"), "Job.CPG");
    ASSERT_EQ(std::remove(Host("Job.CPG").c_str()), 0);
    EXPECT_EQ(files::FindInFolderListing(Root(), "job.cpg"), "");

    // The changes above gave the folder a fresh modification time, so it is dated back again
    // before the reads are counted.
    Settle();
    const uint64_t settled = files::FolderListingReads();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(files::FindInFolderListing(Root(), "JOB.shp"), "Job.SHP");
    EXPECT_EQ(files::FolderListingReads() - settled, 1u);
}

TEST_F(FolderListingTest, names_differing_only_in_case_resolve_to_the_first_in_byte_order) {
    // Written in reverse of the expected order. Capitals come before small letters in byte order,
    // so "B.TXT" precedes "B.txt", which precedes "b.txt".
    WriteHost("b.txt", "1");
    WriteHost("B.txt", "2");
    WriteHost("B.TXT", "3");
    Settle();
    for (const char* asked : {"b.Txt", "B.tXT"})
        EXPECT_EQ(files::FindInFolderListing(Root(), asked), "B.TXT") << asked;
    EXPECT_EQ(files::FindInFolderListing(Host("missing"), "b.txt"), "");
    EXPECT_EQ(files::FindInFolderListing(Host("b.txt"), "b.txt"), "") << "a file is no folder";
}

} // namespace
