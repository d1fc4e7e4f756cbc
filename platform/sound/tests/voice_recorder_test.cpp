/*
 * Follows a recording from the chosen capture backend through the recorder and the writer to the
 * finished file, and checks the parser that reads such files back. Python makes the input files,
 * and Python and soxi read the result, so the writer is not judged by the project's own reader
 * alone. The silent source runs on a clock moved by hand. The parser cases work on byte strings
 * built in place and need no directory.
 */
#include "platform/sound/capture_source.h"
#include "platform/sound/pcm_wav_parse.h"
#include "platform/sound/voice_recorder.h"
#include "platform/sound/wav_writer.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class VoiceRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/veltra_sound_XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The backend choice outlives the test, and the file it may name is about to be deleted.
        sound::SelectCaptureBackend("silent");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    static std::string Run(const std::string& command) { return test_support::CommandOutput(command); }
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        // Stream-buffer iterators skip no whitespace, so the bytes arrive unchanged. A file that
        // does not open gives an empty vector.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A 16 kHz mono input of `frames` frames written by python's wave module (not by our writer).
    std::string PythonInput(int frames) const {
        const std::string input = Path("input.wav");
        // The \n escapes become real line breaks, which the shell's double quotes pass on to
        // python as separate statements. The samples jump across the 16-bit range (-32768, -24849,
        // ...), so a lost, shifted or byte-swapped sample shows in a comparison. With 0 frames the
        // file holds a header and no samples.
        Run("/usr/bin/python3 -c \"import wave,struct\nw=wave.open('" + input +
            "','wb')\nw.setnchannels(1)\nw.setsampwidth(2)\nw.setframerate(16000)\n"
            "w.writeframes(b''.join(struct.pack('<h',((i*7919)%65536)-32768) for i in range(" +
            std::to_string(frames) + ")))\nw.close()\"");
        return input;
    }
    std::string dir_;
};

TEST_F(VoiceRecorderTest, a_memo_from_the_file_backend_reads_the_same_in_python_and_soxi) {
    const std::string input = PythonInput(40000);
    sound::SelectCaptureBackend("file:" + input);
    const std::string memo = Path("Sound1.wav");
    sound::VoiceRecorder recorder;
    ASSERT_TRUE(recorder.Start(memo));
    EXPECT_FALSE(recorder.Pump()); // the file is used up at once
    // Until the header is complete the memo's name holds nothing.
    EXPECT_FALSE(Exists(memo));
    EXPECT_TRUE(Exists(sound::WavWriter::TemporaryPath(memo)));
    ASSERT_TRUE(recorder.Stop());
    EXPECT_TRUE(Exists(memo));
    EXPECT_FALSE(Exists(sound::WavWriter::TemporaryPath(memo)));
    // 40000 / 16000 is 2.5, cut to whole seconds. The frame count survives Stop, so the time can
    // still be asked for afterwards.
    EXPECT_EQ(recorder.ElapsedSeconds(), 2);

    // Python prints the rate, the channels, the sample width in bytes and the frame count, then
    // whether the memo's samples equal the input's byte for byte.
    EXPECT_EQ(
        Run("/usr/bin/python3 -c \"import wave\nw=wave.open('" + memo +
            "')\nprint(w.getframerate(),w.getnchannels(),w.getsampwidth(),w.getnframes())\nprint(w.readframes(40000)"
            "==wave.open('" +
            input + "').readframes(40000))\""),
        "16000 1 2 40000\nTrue\n");
    // The same facts from a second, unrelated reader; here the sample width is given in bits.
    EXPECT_EQ(Run("soxi -r '" + memo + "'"), "16000\n");
    EXPECT_EQ(Run("soxi -c '" + memo + "'"), "1\n");
    EXPECT_EQ(Run("soxi -b '" + memo + "'"), "16\n");
    EXPECT_EQ(Run("soxi -s '" + memo + "'"), "40000\n");
    // Our own reader agrees with the input too.
    sound::PcmWav in, out;
    const auto inBytes = Bytes(input), outBytes = Bytes(memo);
    ASSERT_TRUE(sound::ParsePcmWav(inBytes.data(), inBytes.size(), in));
    ASSERT_TRUE(sound::ParsePcmWav(outBytes.data(), outBytes.size(), out));
    EXPECT_EQ(in.samples, out.samples);
}

// The time, in milliseconds, that FakeClock hands out. A test sets it before it opens the source
// and then moves it by hand.
std::int64_t fakeNow = 0;
std::int64_t FakeClock() {
    return fakeNow;
}

TEST_F(VoiceRecorderTest, the_silent_source_gives_zeros_at_the_pace_of_its_clock) {
    fakeNow = 1000;
    auto silent = sound::OpenSilentCapture(FakeClock);
    // Filled with 5, so a zero found later was written by Read, and a 5 shows where Read stopped.
    std::vector<std::int16_t> buffer(10000, 5);
    // No time has passed since the source was opened, so no frame is due yet.
    EXPECT_EQ(silent->Read(buffer.data(), buffer.size()), 0);
    fakeNow += 250;
    // 250 ms at 16000 frames a second are 4000 frames.
    EXPECT_EQ(silent->Read(buffer.data(), buffer.size()), 4000);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[3999], 0);
    EXPECT_EQ(buffer[4000], 5);
    // The clock stands still, and the frames already handed out are not given twice.
    EXPECT_EQ(silent->Read(buffer.data(), buffer.size()), 0);
    fakeNow += 1000;
    // Another 1000 ms make 16000 frames due. They come as 100 + 10000 + 5900: what does not fit in
    // one read stays owed to the next.
    EXPECT_EQ(silent->Read(buffer.data(), 100), 100); // at most what fits
    EXPECT_EQ(silent->Read(buffer.data(), buffer.size()), 10000);
    EXPECT_EQ(silent->Read(buffer.data(), buffer.size()), 5900);
}

TEST_F(VoiceRecorderTest, nothing_recorded_leaves_no_file) {
    // An input without a frame.
    const std::string empty = PythonInput(0);
    sound::SelectCaptureBackend("file:" + empty);
    const std::string memo = Path("Sound2.wav");
    sound::VoiceRecorder recorder;
    ASSERT_TRUE(recorder.Start(memo));
    // Stop pumps a last time, finds that no frame was written, and abandons the temporary file
    // instead of committing an empty memo.
    EXPECT_FALSE(recorder.Stop());
    EXPECT_FALSE(Exists(memo));
    EXPECT_FALSE(Exists(sound::WavWriter::TemporaryPath(memo)));
    // A recording that is dropped before Stop (the program closing) leaves neither file.
    sound::SelectCaptureBackend("file:" + PythonInput(100));
    {
        // This recorder goes out of scope without Stop, so the removal of the temporary file rests
        // on its writer's destructor.
        sound::VoiceRecorder dropped;
        ASSERT_TRUE(dropped.Start(memo));
        dropped.Pump();
    }
    EXPECT_FALSE(Exists(memo));
    EXPECT_FALSE(Exists(sound::WavWriter::TemporaryPath(memo)));
    // A folder that does not exist: nothing starts.
    EXPECT_FALSE(recorder.Start(Path("missing/Sound1.wav")));
}

TEST_F(VoiceRecorderTest, an_unfit_input_falls_back_to_silence) {
    // One spec names a backend whose file is missing, the other no known backend. Both must still
    // yield a capture, so that recording can go on.
    for (const std::string& spec : {"file:" + Path("missing.wav"), std::string("bogus")}) {
        sound::SelectCaptureBackend(spec);
        auto capture = sound::OpenCapture();
        ASSERT_NE(capture, nullptr) << spec;
        std::int16_t frame = 0;
        // A negative count would mean that the capture has ended. Zero is fine here, as hardly any
        // time may have passed since the opening.
        EXPECT_GE(capture->Read(&frame, 1), 0) << spec; // silence never ends
    }
}

// Builds a WAV in which `dataLength` is what the data chunk claims, apart from what `data` really
// holds, so that the two can disagree. `before` puts chunks ahead of the format chunk.
std::vector<std::uint8_t> Wav(const std::string& format, const std::string& data, std::uint32_t dataLength,
                              const std::string& before = {}) {
    // The explicit length keeps the zero bytes, at the first of which a string made from the bare
    // literal would end. The dots stand in the place of the RIFF size, so the accepted rows also
    // show that the parser does not depend on it.
    std::string b = "RIFF....WAVE" + before + "fmt " + std::string("\x10\0\0\0", 4) + format + "data";
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((dataLength >> (8 * i)) & 0xFF));
    b += data;
    return {b.begin(), b.end()};
}

TEST(PcmWavParse, reads_16_bit_pcm_and_refuses_the_rest) {
    // PCM, mono, 16000 Hz, 32000 bytes/s, block 2, 16 bits.
    const std::string mono16("\x01\0\x01\0\x80\x3e\0\0\0\x7d\0\0\x02\0\x10\0", 16);
    const std::string stereo16("\x01\0\x02\0\x80\x3e\0\0\0\xfa\0\0\x04\0\x10\0", 16);
    const std::string float32("\x03\0\x01\0\x80\x3e\0\0\0\xfa\0\0\x04\0\x20\0", 16);
    const std::string zeroRate("\x01\0\x01\0\0\0\0\0\0\0\0\0\x02\0\x10\0", 16);
    const std::string samples("\x01\x00\xff\xff\x00\x80", 6); // 1, -1, -32768
    // `samples` is compared only for rows with `ok` set. The same 6 bytes are three mono frames
    // but only one stereo frame of 4 bytes, so the stereo row loses the last two.
    struct Row {
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::vector<std::int16_t> samples;
    } rows[] = {
        {Wav(mono16, samples, 6), true, {1, -1, -32768}},
        {Wav(mono16, samples, 100), true, {1, -1, -32768}},    // claims more than is there
        {Wav(mono16, samples.substr(0, 5), 6), true, {1, -1}}, // a half sample at the end
        {Wav(stereo16, samples, 6), true, {1, -1}},            // whole frames only
        {Wav(mono16, samples, 6, std::string("LIST\x03\0\0\0abc\0", 12)), true, {1, -1, -32768}}, // padded chunk
        {Wav(float32, samples, 6), false, {}},
        {Wav(zeroRate, samples, 6), false, {}},
        {Wav(mono16, samples, 6, std::string("LIST\xff\0\0\0", 8)), false, {}}, // a chunk past the end
        {{'R', 'I', 'F', 'F'}, false, {}},
    };
    for (const Row& r : rows) {
        // `r` must stay a reference into `rows`: the subtraction gives the row's index, which it
        // would not do for a copy.
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        sound::PcmWav wav;
        ASSERT_EQ(sound::ParsePcmWav(r.bytes.data(), r.bytes.size(), wav), r.ok);
        if (r.ok) {
            EXPECT_EQ(wav.samples, r.samples);
        }
    }
    // The data chunk before the format: refused.
    std::string swapped = "RIFF....WAVEdata" + std::string("\x02\0\0\0\x01\0", 6);
    // The temporary object lives until the end of the full expression, so the reference to it is
    // valid for the whole call.
    EXPECT_FALSE(sound::ParsePcmWav(reinterpret_cast<const std::uint8_t*>(swapped.data()), swapped.size(),
                                    *std::make_unique<sound::PcmWav>()));
}

} // namespace
