// Writes that the device cuts short, made real with a file-size limit in a forked child.
#include <gtest/gtest.h>

#include <functional>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/mapped_file.h"
#include "app/storage/shape/shape_file.h"
#include "app/storage/shape/shape_storage.h"
#include "app/storage/shape/survey_shape_storage.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "app/storage/tests/child_process.h"

namespace {

class ShortWriteTest : public ShapeFilesTest {
protected:
    // The body's return value comes back as the status: 0 means that all its checks held, and
    // another number tells which one failed. Bodies return codes instead of using test assertions,
    // since a failure recorded in the child would not reach the parent's results.
    static int RunLimited(off_t limit, const std::function<int()>& body) {
        return storage_testing::RunWithFileSizeLimit(limit, body);
    }
    // Keeps the order of the paths, so two snapshots are equal only when each file matches byte
    // for byte. A file that cannot be opened reads as empty.
    std::vector<std::string> Snapshot(const std::vector<std::wstring>& paths) const {
        std::vector<std::string> bytes;
        for (const std::wstring& path : paths)
            bytes.push_back(Bytes(path));
        return bytes;
    }
    off_t Size(const std::wstring& path) const { return static_cast<off_t>(Bytes(path).size()); }
};

TEST_F(ShortWriteTest, a_cut_write_leaves_the_path_and_both_counts_in_the_error_text) {
    CMappedFile file(L"\\My Documents\\cut.bin");
    ASSERT_EQ(file.Create(true, false), 1);
    // The file is still empty, so exactly 1000 of the 3000 bytes fit under the limit.
    const int status = RunLimited(1000, [&file] {
        ClearFileErrorText();
        const std::string bytes(3000, 'x');
        if (file.Write(bytes.data(), 3000) != 1000 || file.GetLastError() != CMappedFile::kShortWrite)
            return 1;
        // Kept for its length as well: error texts accumulate, and the next failure's path must
        // begin exactly where this text ends.
        const std::wstring text = FileErrorText();
        if (text != L"\\My Documents\\cut.bin\nBytes to write: 3000\nBytes written: 1000\n")
            return 2;
        // Nothing more fits: the system's text for the error follows the path.
        if (file.Write("y", 1) != 0 || FileErrorText().rfind(L"\\My Documents\\cut.bin\n", text.size()) != text.size())
            return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(ShortWriteTest, a_failed_append_is_cut_back_from_every_file) {
    const std::wstring shp = L"\\My Documents\\p.shp";
    const std::vector<std::wstring> paths = {shp, L"\\My Documents\\p.shx", L"\\My Documents\\p.dbf"};
    {
        ShapeStorage storage(shp);
        ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldText, L"NOTE", 254, 0), 1);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(storage.AddPoint({double(i), 0, 0}, nullptr, nullptr), 1);
    }
    // Taken after the storage has gone out of scope, so that nothing of it is still open when the
    // files are read.
    const std::vector<std::string> before = Snapshot(paths);
    // The table is the largest file: the limit lets the shapefile grow and cuts the table's record.
    ASSERT_GT(Size(paths[2]), Size(shp) + 100);
    // A record takes 255 bytes, a deletion flag and 254 characters, so 100 spare bytes cut it
    // partway. By then the shapefile may already have grown, which is what has to be undone.
    const int status = RunLimited(Size(paths[2]) + 100, [&shp] {
        ShapeStorage storage(shp);
        if (!storage.Open())
            return 1;
        AttributeValues values = {};
        SetAttributeText(values[0], L"cut");
        if (storage.AddPoint({9, 9, 0}, values, nullptr) != 0)
            return 2;
        // The storage that met the failure must itself still count three features, not only one
        // opened later.
        return storage.GetFeatureCount() == 3 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Snapshot(paths), before);
    // A normal append after the failure shows that the files still agree: the storage and the
    // table must both arrive at four.
    ShapeStorage storage(shp);
    ASSERT_EQ(storage.Open(), 1);
    ASSERT_EQ(storage.AddPoint({9, 9, 0}, nullptr, nullptr), 1);
    EXPECT_EQ(storage.GetFeatureCount(), 4);
    CDbfFile table(paths[2]);
    ASSERT_EQ(table.Open(true, false, 0), 1);
    EXPECT_EQ(table.GetRecordCount(), 4);
}

TEST_F(ShortWriteTest, a_survey_point_whose_gps_row_cannot_be_written_adds_nothing) {
    const std::wstring shp = L"\\My Documents\\job.shp";
    const std::vector<std::wstring> paths = {shp, L"\\My Documents\\job.shx", L"\\My Documents\\job.dbf",
                                             L"\\My Documents\\job.gps"};
    {
        SurveyShapeStorage storage(shp);
        ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
        ASSERT_EQ(storage.AddPoint({1, 2, 3}, nullptr, nullptr), 1);
    }
    const std::vector<std::string> before = Snapshot(paths);
    // A GPS row is longer than 50 bytes, so this file is the one that stops the append. The
    // shapefile, index and table must then give up whatever they had already taken.
    const int status = RunLimited(Size(paths[3]) + 50, [&shp] {
        SurveyShapeStorage storage(shp);
        if (!storage.Open())
            return 1;
        GpsData data;
        data.latitude = 46;
        return storage.AddPoint({4, 5, 6}, nullptr, &data) == 0 && storage.GetFeatureCount() == 1 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Snapshot(paths), before);
}

TEST_F(ShortWriteTest, a_deletion_whose_pack_fails_changes_no_file) {
    const std::wstring shp = L"\\My Documents\\d.shp";
    const std::vector<std::wstring> paths = {shp, L"\\My Documents\\d.shx", L"\\My Documents\\d.dbf"};
    {
        ShapeStorage storage(shp);
        ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldText, L"NOTE", 254, 0), 1);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(storage.AddPoint({double(i), 0, 0}, nullptr, nullptr), 1);
    }
    // The packed shapefile and index fit under the limit below, so either would differ from this
    // snapshot if it replaced its original before the table's copy was complete.
    const std::vector<std::string> before = Snapshot(paths);
    // The packed table (one record less) does not fit; the packed shapefile and index do.
    const int status = RunLimited(Size(paths[2]) - 255 - 100, [&shp] {
        // Opening works although the table is already larger than the limit, because the limit
        // stops writes past it, not reads.
        ShapeStorage storage(shp);
        if (!storage.Open())
            return 1;
        return storage.DeleteFeature(1) == 0 && storage.GetFeatureCount() == 6 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Snapshot(paths), before);
    // The copies that were packed before the failure must be removed too.
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(ShortWriteTest, a_table_append_that_fails_is_taken_back) {
    const std::wstring path = L"\\My Documents\\t.dbf";
    CDbfFile table(path);
    ASSERT_EQ(table.Create(0), 1);
    ASSERT_EQ(table.AddField(L"NOTE", 'C', 200, 0), 1);
    ASSERT_EQ(table.Open(false, false, 0), 1);
    ASSERT_EQ(table.AppendRecord(), 1);
    ASSERT_EQ(table.Close(), 1);
    const std::string before = Bytes(path);
    // A record is 201 bytes, a flag and 200 characters, so 50 spare bytes cannot hold the second
    // one.
    const int status = RunLimited(Size(path) + 50, [&path] {
        CDbfFile limited(path);
        // Appending and setting the text must still succeed here: the record is held back until
        // Commit, where the lack of room first shows.
        if (!limited.Open(false, false, 0) || !limited.AppendRecord() || !limited.SetText(0, L"x"))
            return 1;
        if (limited.Commit() != 0 || limited.GetLastError() != CDbfFile::kWriteFailed)
            return 2;
        // The failed commit also takes the record out of the count, back to the one written
        // earlier.
        return limited.GetRecordCount() == 1 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    // The size is compared first, then everything from byte 4, where the record count starts. The
    // bytes before it hold the version and the date.
    const std::string after = Bytes(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(4), before.substr(4)); // only the header date may be rewritten
}

TEST_F(ShortWriteTest, a_buffer_that_cannot_be_written_out_is_taken_back) {
    const std::wstring path = L"\\My Documents\\buffered.bin";
    CMappedFile file(path);
    ASSERT_EQ(file.Create(true, false), 1);
    const int status = RunLimited(1000, [&file] {
        ClearFileErrorText();
        file.SetWriteBuffering(true);
        const std::string head(100, 'h');
        const std::string more(3000, 'x');
        // Flushed at once so that 100 bytes are really in the file; this is the length the later
        // failure must return to.
        if (file.Write(head.data(), 100) != 100 || file.FlushBuffer() != 1)
            return 1;
        // The buffer takes it; writing it out meets the limit.
        if (file.Write(more.data(), 3000) != 3000 || file.GetLength() != 3100)
            return 2;
        // With 100 bytes in the file, 900 of the 3000 fit before the limit. Those 900 are taken
        // back as well, so the length drops from 3100 to 100.
        if (file.FlushBuffer() != 0 || file.GetLastError() != CMappedFile::kShortWrite)
            return 3;
        if (FileErrorText() != L"\\My Documents\\buffered.bin\nBytes to write: 3000\nBytes written: 900\n")
            return 4;
        // The file ends where it did before; what fits is still written there.
        if (file.GetLength() != 100 || !file.Seek(0, 0, CMappedFile::kEnd) || file.Write("t", 1) != 1 ||
            file.Close() != 1)
            return 5;
        return 0;
    });
    EXPECT_EQ(status, 0);
    // The single byte follows the head directly, which shows that no part of the failed buffer
    // stayed between them.
    EXPECT_EQ(Bytes(path), std::string(100, 'h') + "t");
}

TEST_F(ShortWriteTest, bulk_appends_cut_short_keep_whole_records_in_every_file) {
    // Written through write maps on the device's own store, through buffers on a card.
    for (const std::wstring folder : {L"\\My Documents", L"\\Storage Card"}) {
        SCOPED_TRACE(std::string(folder.begin(), folder.end()));
        ASSERT_TRUE(files::CreateFolders(folder));
        const std::wstring shp = folder + L"\\bulk.shp";
        const std::wstring dbf = folder + L"\\bulk.dbf";
        {
            CDbfFile table(dbf);
            ASSERT_EQ(table.Create(0), 1);
            ASSERT_EQ(table.AddField(L"ID", 'N', 9, 0), 1);
        }
        // Many records of each file are in it before the limit stops one.
        const int status = RunLimited(150000, [&] {
            // A shape record takes 28 bytes after a 100-byte header, so at most 5353 fit in 150000
            // bytes; a table row takes 10, so at most 14993 fit. The loop's 20000 rounds are
            // enough to stop both, while the index, at 8 bytes a record, stays far below the
            // limit.
            CShapeFile shapes(shp);
            CDbfFile table(dbf);
            const double box[6] = {};
            if (!shapes.Create(1, box))
                return 1;
            if (!table.Open(false, false, 0))
                return 6;
            int shapesFailed = -1;
            int tableFailed = -1;
            for (int i = 0; i < 20000 && (shapesFailed < 0 || tableFailed < 0); ++i) {
                // The content of a point record: the type word, then x at byte 4 and y at byte 12.
                // x carries the record's number, so a lost or shifted record shows when it is read
                // back.
                std::string record(20, '\0');
                PutLE(record, 0, 1);
                PutDouble(record, 4, i);
                // Each file stops at its own first failure while the other goes on, so both limits
                // are met in one run.
                if (shapesFailed < 0 && !shapes.AppendRecord(reinterpret_cast<const uint8_t*>(record.data()), 20))
                    shapesFailed = i;
                if (tableFailed < 0 && (!table.AppendRecord() || !table.SetInt(0, i)))
                    tableFailed = i;
            }
            // What was in the files before the failing write stays (a buffer that could not be
            // written out is taken back whole); nothing after it is counted.
            if (shapesFailed < 0 || tableFailed < 0)
                return 2;
            // A first failure at i means that i appends were accepted, so the count cannot exceed
            // i. It may be lower, since accepted records can be lost with their buffer.
            if (shapes.GetRecordCount() <= 0 || shapes.GetRecordCount() > shapesFailed)
                return 3;
            if (table.GetRecordCount() <= 0 || table.GetRecordCount() > tableFailed)
                return 4;
            return shapes.Close() == 1 && table.Close() == 1 ? 0 : 5;
        });
        ASSERT_EQ(status, 0);
        const std::string main = Bytes(shp);
        const std::string index = Bytes(folder + L"\\bulk.shx");
        // The index has a 100-byte header and 8 bytes per record. The division rounds down, so the
        // next check catches a partial entry: 105 bytes give 0 records, and 100 is not 105.
        const size_t shapes = (index.size() - 100) / 8;
        EXPECT_EQ(index.size(), 100 + 8 * shapes);
        // 28 is the 8-byte record header plus the 20 bytes of content.
        EXPECT_EQ(main.size(), 100 + 28 * shapes);
        // The header stores the length in 16-bit words, so a file of 2900 bytes holds 1450 here. A
        // length left over from before the cut would not match.
        EXPECT_EQ(BE(main, 24) * 2ull, main.size());
        EXPECT_EQ(BE(index, 24) * 2ull, index.size());
        CShapeFile shapesRead(shp);
        ASSERT_EQ(shapesRead.Open(true, false), 1);
        ASSERT_EQ(shapesRead.GetRecordCount(), static_cast<int>(shapes));
        for (int i = 0; i < shapesRead.GetRecordCount(); ++i) {
            int length = 0;
            const uint8_t* record = shapesRead.ReadRecord(i, length);
            ASSERT_NE(record, nullptr) << i;
            double x = 0;
            // The returned content starts at the type word, without the record header, so x is at
            // byte 4. Copying avoids a misaligned read.
            std::memcpy(&x, record + 4, 8);
            ASSERT_EQ(x, i);
        }
        const std::string table = Bytes(dbf);
        const size_t rows = LE(table, 4);
        // 65 is the 32-byte header, one 32-byte field descriptor and a terminator; 10 is the flag
        // and nine digits; the last byte is the end mark. Three rows make 96 bytes.
        EXPECT_EQ(table.size(), 65 + 10 * rows + 1);
        EXPECT_EQ(table.back(), '\x1a');
        CDbfFile tableRead(dbf);
        ASSERT_EQ(tableRead.Open(true, false, 0), 1);
        ASSERT_EQ(tableRead.GetRecordCount(), static_cast<int>(rows));
        for (int i = 0; i < tableRead.GetRecordCount(); ++i) {
            // GetInt reads from the selected record, so the selection has to come first.
            ASSERT_EQ(tableRead.SelectRecord(i), 1);
            ASSERT_EQ(tableRead.GetInt(0), i);
        }
    }
}

} // namespace
