#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "app/storage/shape/mapped_file.h"
#include "app/storage/shape/tests/shape_test_files.h"

namespace {

class MappedFileTest : public ShapeFilesTest {};

TEST_F(MappedFileTest, small_file_is_mapped_whole_and_seeks_keep_the_view) {
    Put(L"\\My Documents\\a.bin", std::string(100, 'a'));
    CMappedFile file(L"\\My Documents\\a.bin");
    ASSERT_EQ(file.Open(true, true, false, false, false), 1);
    EXPECT_EQ(file.IsMapped(), 1);
    EXPECT_EQ(file.GetViewSize(), 0);
    const uint8_t* base = file.GetCurrentAddress();
    for (int64_t at : {0, 50, 99}) {
        ASSERT_EQ(file.Seek(at, 1, CMappedFile::kBegin), 1);
        EXPECT_EQ(file.GetCurrentAddress(), base + at);
        EXPECT_EQ(file.GetViewOffset(), 0);
    }
}

TEST_F(MappedFileTest, the_window_moves_to_granularity_multiples_and_runs_to_the_end_near_it) {
    std::string bytes(3 * 1048576, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    Put(L"\\My Documents\\big.bin", bytes);
    CMappedFile file(L"\\My Documents\\big.bin");
    ASSERT_EQ(file.Open(true, true, false, false, false), 1);
    EXPECT_EQ(file.GetViewSize(), 1048576);
    char got[20];
    ASSERT_EQ(file.Seek(1500000, 0, CMappedFile::kBegin), 1);
    ASSERT_EQ(file.Read(got, 20), 20);
    EXPECT_EQ(file.GetViewOffset(), 1441792);
    EXPECT_EQ(file.GetViewSize(), 1048576 + 58208);
    EXPECT_EQ(std::string(got, 20), bytes.substr(1500000, 20));
    ASSERT_EQ(file.Seek(2900000, 20, CMappedFile::kBegin), 1);
    ASSERT_EQ(file.Read(got, 20), 20);
    EXPECT_EQ(file.GetViewSize(), 0);
    EXPECT_EQ(file.GetViewOffset(), 2883584);
    EXPECT_EQ(std::string(got, 20), bytes.substr(2900000, 20));
    // A read across the window's end moves the window rather than reading past the view.
    ASSERT_EQ(file.Seek(1441792 + 1048576 + 58208 - 4, 0, CMappedFile::kBegin), 1);
    ASSERT_EQ(file.Read(got, 20), 20);
    EXPECT_EQ(std::string(got, 20), bytes.substr(1441792 + 1048576 + 58208 - 4, 20));
}

TEST_F(MappedFileTest, failures_leave_their_codes) {
    Put(L"\\My Documents\\a.bin", std::string(100, 'a'));
    CMappedFile file(L"\\My Documents\\a.bin");
    ASSERT_EQ(file.Open(true, true, false, false, false), 1);
    EXPECT_EQ(file.Seek(100, 0, CMappedFile::kBegin), 0);
    EXPECT_EQ(file.GetLastError(), CMappedFile::kBadSeek);
    EXPECT_EQ(file.Seek(90, 20, CMappedFile::kBegin), 0);
    EXPECT_EQ(file.GetLastError(), CMappedFile::kBadSeek);
    ASSERT_EQ(file.Seek(0, 0, CMappedFile::kBegin), 1);
    EXPECT_EQ(file.Write("bb", 2), 0);
    EXPECT_EQ(file.GetLastError(), CMappedFile::kCannotOpen);
    file.Close();
    EXPECT_EQ(Bytes(L"\\My Documents\\a.bin"), std::string(100, 'a'));

    CMappedFile missing(L"\\My Documents\\none.bin");
    EXPECT_EQ(missing.Open(true, true, false, false, false), 0);
    EXPECT_EQ(missing.GetLastError(), CMappedFile::kMissing);
    EXPECT_EQ(file.Create(false, false), 0);
    EXPECT_EQ(file.GetLastError(), CMappedFile::kCannotCreate);
}

TEST_F(MappedFileTest, a_file_above_two_gibibytes_is_refused) {
    const std::string host = HostPath(L"\\My Documents\\huge.bin");
    const int fd = ::open(host.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, CMappedFile::kMaxFileSize + 1), 0);
    ::close(fd);
    CMappedFile file(L"\\My Documents\\huge.bin");
    EXPECT_EQ(file.Open(true, true, false, false, false), 0);
    EXPECT_EQ(file.GetLastError(), CMappedFile::kCannotOpen);
}

TEST_F(MappedFileTest, copy_content_replaces_the_destination) {
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    Put(L"\\My Documents\\from.bin", bytes);
    Put(L"\\My Documents\\to.bin", std::string(9000, 'x'));
    CMappedFile from(L"\\My Documents\\from.bin");
    CMappedFile to(L"\\My Documents\\to.bin");
    ASSERT_EQ(from.Open(true, true, false, false, false), 1);
    ASSERT_EQ(to.Open(false, true, false, true, false), 1);
    EXPECT_EQ(CMappedFile::CopyContent(from, to), 1);
    to.Close();
    EXPECT_EQ(Bytes(L"\\My Documents\\to.bin"), bytes);
}

// The same writes through the buffer and through a write map: both read back as written and leave
// the same file; only the map has each write in the file when it returns.
TEST_F(MappedFileTest, buffered_and_mapped_writes_read_back_and_reach_the_file_as_written) {
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "buffered");
        const std::wstring path = mapped ? L"\\My Documents\\mapped.bin" : L"\\My Documents\\buffered.bin";
        CMappedFile file(path);
        ASSERT_EQ(file.Create(true, false), 1);
        file.SetWriteBuffering(true);
        if (mapped)
            ASSERT_EQ(file.MapForWriting(), 1);
        std::string model;
        const auto write = [&](int64_t at, const std::string& bytes) {
            ASSERT_EQ(file.Seek(at, 0, CMappedFile::kBegin), 1);
            ASSERT_EQ(file.Write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
            if (model.size() < at + bytes.size())
                model.resize(at + bytes.size(), '\0');
            model.replace(static_cast<size_t>(at), bytes.size(), bytes);
            EXPECT_EQ(file.GetLength(), static_cast<int64_t>(model.size()));
        };
        const std::string big(CMappedFile::kWriteBufferSize + 10, 'B');
        const struct {
            int64_t at; // -1: at the end
            std::string bytes;
        } writes[] = {
            {0, std::string(100, 'h')}, // a header
            {-1, "record one"},         // appends continue the run
            {-1, "record two"},
            {115, "OVER"}, // inside the buffered run
            {-1, "\x1a"},  // an end mark, then a record written over it
            {-1 - 1, "record three\x1a"},
            {-1, big}, // larger than the buffer: straight to the file
            {-1, "tail"},
            {0, "H"},                                       // elsewhere: the run is written out first
            {static_cast<int64_t>(300000), "past the end"}, // leaves a hole of zeros, past a map's first step
        };
        for (const auto& w : writes) {
            const int64_t at = w.at >= 0 ? w.at : static_cast<int64_t>(model.size()) + w.at + 1;
            write(at, w.bytes);
        }
        // Through the buffer nothing of the last run is in the file yet; through the map all of
        // it is, the file running on in its reserve. A read sees it all the same.
        const std::string now = Bytes(path);
        if (mapped) {
            ASSERT_GE(now.size(), model.size());
            EXPECT_EQ(now.substr(0, model.size()), model);
        } else {
            EXPECT_LT(now.size(), model.size());
        }
        char got[12];
        ASSERT_EQ(file.Seek(300000, 0, CMappedFile::kBegin), 1);
        ASSERT_EQ(file.Read(got, 12), 12);
        EXPECT_EQ(std::string(got, 12), "past the end");
        write(110, "x");
        // A cut and a write past the cut: the bytes cut off read as zeros.
        ASSERT_EQ(file.SetLength(300004), 1);
        model.resize(300004);
        write(300006, "z");
        EXPECT_EQ(file.Close(), 1);
        EXPECT_EQ(Bytes(path), model);
    }
}

} // namespace
