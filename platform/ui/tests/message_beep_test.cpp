// The system sounds go to the program's sound output: one tone per kind, told apart by its samples.
#include "platform/sound/sound_player.h"
#include "platform/ui/message_beep.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(MessageBeep, each_kind_plays_its_own_tone_unless_a_test_takes_the_beeps) {
    std::vector<sound::PlayedSound> played;
    // Keeps a copy of every sound handed to the output, so format and samples can be checked after
    // the beeps.
    sound::ScopedPlaybackHook playback([&](const sound::PlayedSound& sound) {
        played.push_back(sound);
        return true;
    });
    const unsigned kinds[] = {0x00, 0x10, 0x20, 0x30, 0x40};
    for (unsigned kind : kinds)
        ui::MessageBeep(kind);
    ASSERT_EQ(played.size(), 5u);
    std::set<std::string> distinct;
    for (const sound::PlayedSound& sound : played) {
        EXPECT_EQ(sound.name, L"MessageBeep");
        EXPECT_EQ(sound.format.sampleRate, 22050);
        EXPECT_EQ(sound.format.channels, 1);
        EXPECT_EQ(sound.format.bitsPerSample, 16);
        // Integer division gives 22050 / 8 = 2756 samples, and at 2 bytes each that makes 5512
        // bytes.
        EXPECT_EQ(sound.samples.size(), 22050u / 8 * 2) << "an eighth of a second";
        distinct.insert(sound.samples);
    }
    // The set drops equal sample strings, so five entries mean that no two kinds sound the same.
    EXPECT_EQ(distinct.size(), 5u);

    std::vector<unsigned> taken;
    {
        // Lives only to the end of this block. While it does, the beep goes to the hook instead of
        // the sound output, so `played` must stay at 5.
        ui::ScopedBeepHook hook([&](unsigned type) { taken.push_back(type); });
        ui::MessageBeep(0x40);
    }
    EXPECT_EQ(taken, std::vector<unsigned>{0x40});
    EXPECT_EQ(played.size(), 5u) << "a beep the test took plays nothing";
}
