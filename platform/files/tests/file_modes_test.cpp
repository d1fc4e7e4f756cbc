/*
 * Checks the conversions between text in memory and bytes on disk, the helpers that read or write
 * a whole file, and the streams that translate while reading and writing. The conversion tests
 * work on strings alone; the others go through device paths in a temporary root and look at the
 * raw bytes with ReadHost. In memory a line ends in LF, on disk in CR LF, and binary access
 * changes nothing.
 */
#include "platform/files/file_modes.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class FileModesTest : public files::testing::TempRoot {};

TEST(AnsiText, line_ends_are_written_as_crlf_and_read_back_without_the_cr) {
    struct Case {
        std::string text;
        std::string disk;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"no end", "no end"}, {"\n\n", "\r\n\r\n"}, {"lone\rcr\n", "lone\rcr\r\n"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::ToAnsiTextBytes(c.text), c.disk);
        EXPECT_EQ(files::FromAnsiTextBytes(c.disk), c.text);
    }
    // Of the two CRs after "x" the second stands before the LF and is dropped; the first and the
    // one at the very end stay.
    EXPECT_EQ(files::FromAnsiTextBytes("x\r\r\ny\r"), "x\r\ny\r") << "only the CR right before LF goes";
}

TEST(WideText, utf16le_with_and_without_byte_order_mark_round_trips) {
    struct Case {
        std::wstring text;
        bool bom;
        std::string disk;
    } cases[] = {
        {L"A\n", false, std::string("A\0\r\0\n\0", 6)},
        {L"A", true,
         std::string("\xFF\xFE"
                     "A\0",
                     4)},
        {L"\u00e9\u20ac", false, std::string("\xE9\0\xAC\x20", 4)},
        {L"\U0001F600", false, std::string("\x3D\xD8\x00\xDE", 4)}, // a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::ToWideTextBytes(c.text, c.bom), c.disk);
        // Starts as the opposite of the expected value, so the check below passes only if the call
        // sets it.
        bool bom = !c.bom;
        EXPECT_EQ(files::FromWideTextBytes(c.disk, &bom), c.text);
        EXPECT_EQ(bom, c.bom);
    }
}

TEST(WideText, damaged_utf16_survives_a_round_trip_or_reads_as_replacement) {
    // Unpaired surrogates stay as they are, so rewriting a file changes nothing of it.
    const std::string lone[] = {std::string("\x00\xD8"
                                            "A\0",
                                            4),
                                std::string("\x00\xDC", 2)};
    for (const auto& disk : lone)
        EXPECT_EQ(files::ToWideTextBytes(files::FromWideTextBytes(disk), false), disk);
    // The first two bytes form "A"; the third is half a unit and becomes the replacement
    // character.
    EXPECT_EQ(files::FromWideTextBytes(std::string("A\0B", 3)), L"A\uFFFD") << "a file cut inside a unit";
}

TEST_F(FileModesTest, whole_file_helpers_round_trip_through_the_device_path) {
    fs::create_directories(Host("My Documents"));
    fs::create_directories(Host("Windows"));
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\my documents\\list.txt", "one\ntwo\n"));
    EXPECT_EQ(ReadHost("My Documents/list.txt"), "one\r\ntwo\r\n");
    std::string text;
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\MY DOCUMENTS\\LIST.TXT", text));
    EXPECT_EQ(text, "one\ntwo\n");

    ASSERT_TRUE(files::WriteWideTextFile(L"\\Windows\\Rudizodiv.dat", L"Rudizodiv\n\u017elut\u00fd\n", true));
    std::wstring wide;
    bool bom = false;
    ASSERT_TRUE(files::ReadWideTextFile(L"\\windows\\rudizodiv.dat", wide, &bom));
    EXPECT_EQ(wide, L"Rudizodiv\n\u017elut\u00fd\n");
    EXPECT_TRUE(bom);

    // Starts as true, so the check below shows that a write without substitutions clears it.
    bool defaultUsed = true;
    ASSERT_TRUE(files::WriteAnsiTextFile(L"names.txt", L"\u017dlut\u00fd\n", &defaultUsed));
    EXPECT_FALSE(defaultUsed);
    EXPECT_EQ(ReadHost("names.txt"), "\x8Elut\xFD\r\n") << "Windows-1252 bytes with CR LF";
    ASSERT_TRUE(files::ReadAnsiTextFile(L"NAMES.txt", wide));
    EXPECT_EQ(wide, L"\u017dlut\u00fd\n");
    ASSERT_TRUE(files::WriteAnsiTextFile(L"names.txt", L"\u0159", &defaultUsed));
    EXPECT_TRUE(defaultUsed) << "the code page has no r with caron";
    // The character that cannot be encoded is stored as "?", yet the write succeeds, so the flag
    // is how a caller learns of the loss.
    EXPECT_EQ(ReadHost("names.txt"), "?");

    // Holds a CR LF pair and a zero byte, which translation or zero-terminated handling would
    // change; the length is given because of that zero.
    const std::string binary("\r\n\0\xFF\x1A", 5);
    ASSERT_TRUE(files::WriteBinaryFile(L"b.bin", binary));
    std::string back;
    ASSERT_TRUE(files::ReadBinaryFile(L"B.BIN", back));
    EXPECT_EQ(back, binary);

    EXPECT_FALSE(files::ReadBinaryFile(L"missing.bin", back));
    EXPECT_FALSE(files::ReadBinaryFile(L"\\My Documents", back)) << "a folder is no file";
    EXPECT_FALSE(files::WriteBinaryFile(L"..\\out.bin", binary));
    // The folder is missing and the write fails: writing a file does not create its parents.
    EXPECT_FALSE(files::WriteBinaryFile(L"\\nofolder\\x.bin", binary));
}

TEST_F(FileModesTest, text_streams_translate_line_ends_and_binary_streams_do_not) {
    {
        // The inner scope closes the stream, which flushes it, before the bytes on disk are
        // compared.
        files::UniqueFile out(files::OpenFile(L"gpx.txt", "w"));
        ASSERT_TRUE(out);
        std::fprintf(out.get(), "<trkseg>\n%d\n", 7);
    }
    EXPECT_EQ(ReadHost("gpx.txt"), "<trkseg>\r\n7\r\n");
    {
        // The other spelling must find the existing file; a second file would leave the first
        // without the appended line.
        files::UniqueFile out(files::OpenFile(L"GPX.TXT", "a"));
        ASSERT_TRUE(out);
        std::fputs("</trkseg>\n", out.get());
    }
    EXPECT_EQ(ReadHost("gpx.txt"), "<trkseg>\r\n7\r\n</trkseg>\r\n");

    // Reading: CR before LF dropped, a lone CR and one at the very end kept.
    WriteHost("in.txt", std::string("a\r\nb\rc\r\n") + std::string(5000, 'x') + "\r\n\r");
    files::UniqueFile in(files::OpenFile(L"in.txt", "rt"));
    ASSERT_TRUE(in);
    std::string all;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, in.get()))
        all += buffer;
    EXPECT_EQ(all, std::string("a\nb\rc\n") + std::string(5000, 'x') + "\n\r");
    // The CR held at the end of the file must not leak into the second pass.
    std::rewind(in.get());
    ASSERT_TRUE(std::fgets(buffer, sizeof buffer, in.get()));
    EXPECT_STREQ(buffer, "a\n") << "rewinding starts the translation afresh";

    files::UniqueFile raw(files::OpenFile(L"in.txt", "rb"));
    ASSERT_TRUE(raw);
    ASSERT_TRUE(std::fgets(buffer, sizeof buffer, raw.get()));
    EXPECT_STREQ(buffer, "a\r\n");
}

TEST_F(FileModesTest, open_refuses_bad_modes_folders_and_escaping_paths) {
    fs::create_directories(Host("folder"));
    // The invalid modes are an unknown letter, two that begin validly but go on wrongly, an empty
    // string and a null pointer.
    const char* modes[] = {"x", "rw", "r+q", "", nullptr};
    for (const char* mode : modes)
        EXPECT_EQ(files::OpenFile(L"f.txt", mode), nullptr) << (mode ? mode : "null");
    EXPECT_EQ(files::OpenFile(L"folder", "r"), nullptr);
    EXPECT_EQ(files::OpenFile(L"..\\f.txt", "w"), nullptr);
    EXPECT_EQ(files::OpenFile(L"missing.txt", "r"), nullptr);
    // None of the refused modes may have created the file before failing.
    EXPECT_FALSE(fs::exists(Host("f.txt")));
}

} // namespace
