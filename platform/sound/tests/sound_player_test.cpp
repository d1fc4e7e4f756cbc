/*
 * Drives the player from the WAV bytes to what comes out, with the output chosen through the
 * environment variable that is read at each play. Cases with the file output judge a play by the
 * bytes of that file on the host, or by its absence. The others use a device that does not open,
 * timed on a manual clock, or a hook that takes the play over.
 */
#include "platform/files/file_modes.h"
#include "platform/files/tests/temp_root.h"
#include "platform/sound/sound_player.h"
#include "platform/sound/tests/wav_bytes.h"
#include "platform/time/tick_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using sound::testing::Format;
using sound::testing::Wav;

class SoundPlayerTest : public files::testing::TempRoot {
protected:
    void TearDown() override {
        // The environment belongs to the whole process, so a choice left here would reach the
        // tests that run next.
        unsetenv("VELTRA_SOUND_OUT");
        TempRoot::TearDown();
    }
    void OutputTo(const std::string& choice) { setenv("VELTRA_SOUND_OUT", choice.c_str(), 1); }
};

TEST_F(SoundPlayerTest, the_file_output_appends_each_play_to_one_wav) {
    OutputTo("file:" + Host("out.wav"));
    const auto f = Format(1, 22050, 16);
    ASSERT_TRUE(files::WriteBinaryFile(L"\\a.wav", Wav(f, "AAAAAA")));
    ASSERT_TRUE(sound::PlaySoundFile(L"\\A.WAV")) << "device names ignore case";
    ASSERT_TRUE(sound::PlayWav(Wav(f, "bbbb"), L"b"));
    const std::string out = ReadHost("out.wav");
    sound::WavFormat read;
    ASSERT_TRUE(sound::ReadWavHeader(out, read));
    EXPECT_EQ(read.dataOffset, 44u);
    EXPECT_EQ(out.substr(44), "AAAAAAbbbb");
    // Building the same file afresh from the joined samples checks both size fields: 6 + 4 = 10
    // bytes of data, and 36 + 10 = 46 for RIFF.
    EXPECT_EQ(out, Wav(f, "AAAAAAbbbb")) << "both sizes of the header follow the samples";

    // Another format cannot join the file: the play fails and the file stays as it was.
    EXPECT_FALSE(sound::PlayWav(Wav(Format(2, 22050, 16), "cccc"), L"c"));
    EXPECT_EQ(ReadHost("out.wav"), out);
}

TEST_F(SoundPlayerTest, what_cannot_be_read_or_is_no_wav_does_not_play) {
    OutputTo("file:" + Host("out.wav"));
    EXPECT_FALSE(sound::PlaySoundFile(L"\\missing.wav"));
    // This passes the RIFF and WAVE checks; then "noth" is taken as a chunk id and "ing " as its
    // size, which lies far past the four bytes left.
    ASSERT_TRUE(files::WriteBinaryFile(L"\\text.wav", "RIFF....WAVEnothing here"));
    EXPECT_FALSE(sound::PlaySoundFile(L"\\text.wav"));
    // The output is opened only after the header has been accepted, so a refused file does not
    // even create it.
    EXPECT_FALSE(std::filesystem::exists(Host("out.wav")));
}

TEST_F(SoundPlayerTest, a_stop_raised_before_the_first_period_plays_nothing) {
    OutputTo("file:" + Host("out.wav"));
    std::atomic<bool> stop{true};
    // A raised stop counts as success, not as a failed play. It is looked at before the output is
    // opened, so not even a header is written.
    EXPECT_TRUE(sound::PlayWav(Wav(Format(1, 8000, 8), std::string(8000, 'x')), L"x", &stop));
    const std::string out = ReadHost("out.wav");
    EXPECT_TRUE(out.empty()) << out.size();
}

TEST_F(SoundPlayerTest, without_a_device_the_silent_output_takes_the_sound_time) {
    OutputTo("alsa:no_such_pcm_anywhere");
    // 0.3 s of 8-kHz mono, on the device's tick count.
    devclock::ScopedManualTicks ticks;
    const uint32_t before = devclock::GetTickCount();
    // 4800 bytes at 2 bytes a frame are 2400 frames, and 2400 / 8000 is 0.3 s.
    EXPECT_TRUE(sound::PlayWav(Wav(Format(1, 8000, 16), std::string(4800, '\0')), L"s"));
    EXPECT_EQ(devclock::GetTickCount() - before, 300u);
}

TEST_F(SoundPlayerTest, a_hook_takes_the_play_over_with_name_format_and_samples) {
    OutputTo("file:" + Host("out.wav"));
    std::vector<sound::PlayedSound> played;
    {
        sound::ScopedPlaybackHook hook([&](const sound::PlayedSound& s) {
            played.push_back(s);
            return true;
        });
        ASSERT_TRUE(files::WriteBinaryFile(L"\\p.wav", Wav(Format(2, 11025, 8), "1234")));
        EXPECT_TRUE(sound::PlaySoundFile(L"\\p.wav"));
        {
            // The inner hook replaces the outer one instead of adding to it: its false becomes the
            // play's result, and `played` gets no entry. That is why three plays leave two entries
            // below.
            sound::ScopedPlaybackHook failing([](const sound::PlayedSound&) { return false; });
            EXPECT_FALSE(sound::PlaySoundFile(L"\\p.wav"));
        }
        EXPECT_TRUE(sound::PlaySoundFile(L"\\p.wav")) << "the outer hook is back";
    }
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].name, L"\\p.wav");
    EXPECT_EQ(played[0].format.channels, 2);
    EXPECT_EQ(played[0].format.sampleRate, 11025u);
    EXPECT_EQ(played[0].samples, "1234");
    EXPECT_FALSE(std::filesystem::exists(Host("out.wav"))) << "nothing reached the output";
}

} // namespace
