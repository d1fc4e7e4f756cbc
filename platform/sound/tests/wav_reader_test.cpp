/*
 * Checks the header reader on files from the plain header builder and on files put together chunk
 * by chunk. The builders nest: a format body goes into a chunk, and chunks go into a RIFF frame
 * with a matching size, so a case can break one thing and keep the rest valid. Accepted files are
 * judged by the format and the place of their samples, refused ones also by a result left blank.
 */
#include "platform/sound/tests/wav_bytes.h"
#include "platform/sound/wav_reader.h"

#include <gtest/gtest.h>

namespace {

using sound::ReadWavHeader;
using sound::WavFormat;
using sound::testing::Format;
using sound::testing::Wav;

// Low byte first; each cast keeps only the lowest eight bits, so 1000 becomes e8 03 00 00.
std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A file from its chunks: RIFF size taken from the whole.
std::string Riff(const std::string& chunks) {
    // The 4 counts "WAVE", which lies inside the RIFF size; the "RIFF" id and the size field
    // itself do not.
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

// The size field gives the body without its pad byte: "odd" claims 3 bytes but takes 8 + 3 + 1 =
// 12 in the file.
std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string c = id + Le32(static_cast<std::uint32_t>(body.size())) + body;
    if (pad && body.size() % 2)
        c.push_back('\0');
    return c;
}

// The fmt body of PCM: tag, channels, rate, bytes a second, block align, bits.
std::string FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
                    std::uint16_t bits) {
    std::string b;
    b += {static_cast<char>(tag), static_cast<char>(tag >> 8)};
    b += {static_cast<char>(channels), static_cast<char>(channels >> 8)};
    // The bytes a second follow from `align` as given, right or wrong; the reader does not look at
    // this field.
    b += Le32(rate) + Le32(rate * align);
    b += {static_cast<char>(align), static_cast<char>(align >> 8)};
    b += {static_cast<char>(bits), static_cast<char>(bits >> 8)};
    return b;
}

TEST(WavReader, plain_files_of_each_kind_read_back_their_format_and_samples) {
    // Ten frames take 20, 40, 10 and 20 bytes in these formats, so the frame count comes out right
    // only if the frame size does.
    for (const WavFormat& f : {Format(1, 22050, 16), Format(2, 44100, 16), Format(1, 8000, 8), Format(2, 11025, 8)}) {
        const std::string samples(f.FrameBytes() * 10, '\x11');
        const std::string file = Wav(f, samples);
        ASSERT_EQ(file.size(), 44u + samples.size());
        WavFormat read;
        ASSERT_TRUE(ReadWavHeader(file, read)) << f.channels << " " << f.bitsPerSample;
        EXPECT_EQ(read.channels, f.channels);
        EXPECT_EQ(read.sampleRate, f.sampleRate);
        EXPECT_EQ(read.bitsPerSample, f.bitsPerSample);
        EXPECT_EQ(read.dataOffset, 44u);
        EXPECT_EQ(read.dataLength, samples.size());
        EXPECT_EQ(read.Frames(), 10u);
    }
}

TEST(WavReader, other_chunks_are_stepped_over_with_their_pad_byte) {
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 22050, 2, 16));
    // The odd-sized LIST stands before the format on purpose: a reader that forgot the pad byte
    // would take the next id one byte early and miss "fmt ".
    const std::string file = Riff(Chunk("LIST", "odd") + fmt + Chunk("fact", "1234") + Chunk("data", "abcdef"));
    WavFormat read;
    ASSERT_TRUE(ReadWavHeader(file, read));
    EXPECT_EQ(file.substr(read.dataOffset, read.dataLength), "abcdef");
    // An 18-byte fmt chunk (with its extension size) is PCM all the same.
    const std::string longFmt = Chunk("fmt ", FmtBody(1, 2, 8000, 2, 8) + std::string(2, '\0'));
    // `read` still holds the mono format of the file before, so the 2 channels below can only come
    // from this call.
    ASSERT_TRUE(ReadWavHeader(Riff(longFmt + Chunk("data", "xy")), read));
    EXPECT_EQ(read.channels, 2);
}

TEST(WavReader, a_data_chunk_longer_than_the_file_is_cut_to_whole_frames_there) {
    const std::string fmt = Chunk("fmt ", FmtBody(1, 2, 22050, 4, 16));
    // Claims 1000 bytes, holds 7: one whole frame of four bytes is left.
    const std::string file = Riff(fmt) + "data" + Le32(1000) + "1234567";
    WavFormat read;
    ASSERT_TRUE(ReadWavHeader(file, read));
    EXPECT_EQ(read.dataLength, 4u);
    EXPECT_LE(read.dataOffset + read.dataLength, file.size());
}

TEST(WavReader, files_that_are_not_plain_pcm_are_refused) {
    const std::string data = Chunk("data", "abcd");
    const std::string good = Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 2, 16)) + data);
    // The other fields of a broken format are kept in step, so that a row fails for its own
    // reason: 24-bit has an align of 3 and three channels one of 6, and neither fails on the align
    // check. The size 0xFFFFFFF0 is chosen because a 32-bit sum with the body's offset of 20 would
    // wrap to 4 and seem to lie within the file.
    struct Case {
        const char* label;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"RIFF alone", "RIFF"},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"float samples", Riff(Chunk("fmt ", FmtBody(3, 1, 22050, 4, 32)) + data)},
        {"extensible tag", Riff(Chunk("fmt ", FmtBody(0xFFFE, 1, 22050, 2, 16)) + data)},
        {"24-bit", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 3, 24)) + data)},
        {"three channels", Riff(Chunk("fmt ", FmtBody(1, 3, 22050, 6, 16)) + data)},
        {"no channels", Riff(Chunk("fmt ", FmtBody(1, 0, 22050, 0, 16)) + data)},
        {"rate 0", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 2, 16)) + data)},
        {"block align wrong", Riff(Chunk("fmt ", FmtBody(1, 2, 22050, 2, 16)) + data)},
        {"fmt too short", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 2, 16).substr(0, 14)) + data)},
        {"data before fmt", Riff(data + Chunk("fmt ", FmtBody(1, 1, 22050, 2, 16)))},
        {"no data chunk", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 2, 16)))},
        {"fmt passing the end", Riff("fmt " + Le32(0xFFFFFFF0u) + FmtBody(1, 1, 22050, 2, 16))},
        {"header cut in fmt", good.substr(0, 30)},
        {"chunk past the end after fmt", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 2, 16)) + "LIST" + Le32(99) + "ab")},
    };
    for (const auto& c : cases) {
        WavFormat read;
        EXPECT_FALSE(ReadWavHeader(c.file, read)) << c.label;
        EXPECT_EQ(read.dataLength, 0u) << c.label;
        // This counts above all for rows refused after a good format chunk, such as the one
        // without data: by then the channels have been read, yet the caller must not see them.
        EXPECT_EQ(read.channels, 0) << c.label << ": nothing of a refused header is kept";
    }
    // If this file were refused too, the rows cut from it would prove nothing.
    WavFormat read;
    EXPECT_TRUE(ReadWavHeader(good, read)) << "the unbroken file of the table";
}

} // namespace
