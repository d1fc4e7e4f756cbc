// The voice on its worker over a voice base made here: each piece is a tiny WAV whose one sample is
// its own number, so what the player is handed names the piece.
#include "app/devices/text_to_speech.h"

#include "app/devices/voice_base.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"
#include "platform/sound/sound_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Must equal the folder that TextToSpeech finds for itself, since the constructor takes no path.
// The first test compares the two.
const std::wstring kFolder = L"\\Program Files\\TTSBase\\";

// Two data bytes hold one 16-bit mono sample, low byte first, so piece 129 ends in the bytes 0x81
// 0x00.
std::string Piece(int n) {
    sound::WavFormat f;
    f.channels = 1, f.sampleRate = 22050, f.bitsPerSample = 16;
    return sound::PlainWavHeader(f, 2) + std::string{static_cast<char>(n), static_cast<char>(n >> 8)};
}

// Writes the low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A base of all 136 pieces; `index` may be edited before it is written.
struct Base {
    // The pieces end to end, without gaps; the offsets in index count from its start.
    std::string bytes;
    voice::PieceIndex index{};
    // The offset is taken before the piece is appended. With 46 bytes a piece, piece 7 starts at 7
    // * 46 = 322.
    Base() {
        for (int n = 0; n < voice::kPieceCount; ++n) {
            const std::string p = Piece(n);
            index[static_cast<std::size_t>(n)] = {static_cast<std::uint32_t>(bytes.size()),
                                                  static_cast<std::uint32_t>(p.size())};
            bytes += p;
        }
    }
    // Eight bytes a record, offset before length, with no header, so a record's place in the file
    // is its piece number.
    std::string IndexFile() const {
        std::string out;
        for (const auto& e : index)
            out += Le32(e.offset) + Le32(e.length);
        return out;
    }
    // A failed ASSERT_TRUE leaves only this helper: the test is marked as failed but runs on.
    void Write(const std::wstring& language) const {
        ASSERT_TRUE(files::CreateFolders(kFolder));
        ASSERT_TRUE(files::WriteBinaryFile(kFolder + language + L"TTSBase.dat", bytes));
        ASSERT_TRUE(files::WriteBinaryFile(kFolder + language + L"TTSBaseIndex.dat", IndexFile()));
    }
};

// The number comes from the sample and the name from the path given to the player, so a right
// sound under a wrong name is noticed.
struct Heard {
    int piece;
    std::wstring name;
};

// The hook fills the list on the worker while the test thread reads it, so both go through mutex_.
// Each test keeps its voice in a local variable, whose destructor stops the worker before the
// fixture goes away.
class TextToSpeechTest : public files::testing::TempRoot {
protected:
    // Notes each play; the hook runs on the voice's worker.
    sound::ScopedPlaybackHook hook_{[this](const sound::PlayedSound& s) {
        std::lock_guard hold(mutex_);
        // Without the unsigned casts, byte 0x81 of piece 129 could be read as -127 where char is
        // signed.
        const int n = static_cast<unsigned char>(s.samples[0]) | static_cast<unsigned char>(s.samples[1]) << 8;
        // Drops the folder. A name without a backslash would be kept whole, because npos + 1 is 0.
        heard_.push_back({n, s.name.substr(s.name.rfind(L'\\') + 1)});
        // The temporary file is there while it plays.
        stillThere_ = stillThere_ && files::FileExists(s.name);
        played_.notify_all();
        return true;
    }};

    // Returns a copy made under the lock, so the caller can look at it while the worker plays on.
    std::vector<int> Pieces() {
        std::lock_guard hold(mutex_);
        std::vector<int> out;
        for (const Heard& h : heard_)
            out.push_back(h.piece);
        return out;
    }
    std::vector<Heard> HeardSoFar() {
        std::lock_guard hold(mutex_);
        return heard_;
    }
    // Polls until the worker clears its busy flag. StartJob sets that flag before it returns, so
    // the wait cannot end before the job has begun. The limit of 20 seconds turns a hung worker
    // into a failure instead of an endless test.
    static void WaitDone(TextToSpeech& voice) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (voice.IsSpeaking() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_FALSE(voice.IsSpeaking());
    }
    // The condition is tested before sleeping, so plays that came before the call count as well.
    void WaitHeard(std::size_t count) {
        std::unique_lock hold(mutex_);
        ASSERT_TRUE(played_.wait_for(hold, std::chrono::seconds(20), [&] { return heard_.size() >= count; }));
    }

    std::mutex mutex_;
    std::condition_variable played_;
    std::vector<Heard> heard_;
    // Once a play finds its file missing this stays false, so a single check at the end covers
    // every play.
    bool stillThere_ = true;
};

// 1.25 m is spoken as 1, 25 and the plural centimetre piece, each from its own file. The second
// half shows that a voice can be stopped when it is already done and then used again.
TEST_F(TextToSpeechTest, a_value_plays_its_pieces_from_temporary_files_that_are_removed) {
    Base().Write(L"English");
    TextToSpeech voice(L"English");
    ASSERT_TRUE(voice.IndexLoaded());
    EXPECT_EQ(voice.BaseFolder(), kFolder);
    ASSERT_TRUE(voice.SpeakValue(0, 1.25, false));
    EXPECT_TRUE(voice.IsSpeaking()) << "busy from the start of the job";
    WaitDone(voice);
    const std::vector<Heard> heard = HeardSoFar();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(Pieces(), (std::vector<int>{1, 25, 129}));
    EXPECT_EQ(heard[0].name, L"1.wav");
    EXPECT_EQ(heard[2].name, L"centimeters.wav");
    EXPECT_TRUE(stillThere_);
    EXPECT_FALSE(files::FileExists(kFolder + L"1.wav"));
    EXPECT_FALSE(files::FileExists(kFolder + L"centimeters.wav"));

    voice.Stop();
    ASSERT_TRUE(voice.SpeakPhrase(105));
    WaitDone(voice);
    EXPECT_EQ(HeardSoFar().back().name, L"indexText.wav");
    EXPECT_EQ(Pieces().back(), 105);
}

// Only English and German bases are written. Spanish and both forms of Chinese fall back to the
// English base, while Russian keeps its own file name though no such file is there.
TEST_F(TextToSpeechTest, the_language_picks_the_base_and_the_rules) {
    Base().Write(L"English");
    Base().Write(L"German");
    struct Case {
        const wchar_t* system;
        int lcid;
        const wchar_t* language;
        const wchar_t* baseFile;
    } cases[] = {
        {L"German", 1031, L"German", L"GermanTTSBase.dat"},
        {L"Spanish", 1034, L"Spanish", L"EnglishTTSBase.dat"},
        {L"Chinese (Simplified)", 2052, L"SChinese", L"EnglishTTSBase.dat"},
        {L"Chinese (Traditional)", 1028, L"TChinese", L"EnglishTTSBase.dat"},
        {L"Russian", 1049, L"Russian", L"RussianTTSBase.dat"},
    };
    for (const Case& c : cases) {
        TextToSpeech voice(c.system, c.lcid);
        EXPECT_EQ(voice.Language(), c.language) << c.system;
        EXPECT_EQ(voice.BaseFile(), c.baseFile) << c.system;
    }
    // Spanish speaks from the English base with feet and inches.
    TextToSpeech spanish(L"Spanish", 1034);
    // The base is English but the rules follow the language: 0.05 ft is 0.6 inch, spoken as 1 and
    // the singular inch piece.
    ASSERT_TRUE(spanish.SpeakValue(1, 3.05, false));
    WaitDone(spanish);
    EXPECT_EQ(Pieces(), (std::vector<int>{3, 131, 1, 133}));
}

// Silence has two causes here: an index that was never loaded, which makes the worker skip the
// job, and a base file that fails to open later, which clears the loaded flag.
TEST_F(TextToSpeechTest, without_a_base_or_when_the_base_goes_every_job_is_silent) {
    {
        TextToSpeech voice(L"Russian", 1049); // no Russian base at all
        EXPECT_FALSE(voice.IndexLoaded());
        // True tells only that the worker started, not that something will be heard.
        ASSERT_TRUE(voice.SpeakValue(0, 5, false));
        WaitDone(voice);
    }
    Base().Write(L"English");
    TextToSpeech voice(L"English");
    ASSERT_TRUE(voice.IndexLoaded());
    ASSERT_TRUE(files::DeleteFile(kFolder + L"EnglishTTSBase.dat"));
    ASSERT_TRUE(voice.SpeakPhrase(103));
    WaitDone(voice);
    EXPECT_FALSE(voice.IndexLoaded()) << "a base that does not open silences later jobs";
    EXPECT_TRUE(Pieces().empty());
}

// 1.25 m needs pieces 1, 25 and 129, each broken in its own way, so nothing is heard. 2.5 m shares
// only piece 129 with it, so the two numbers still play.
TEST_F(TextToSpeechTest, broken_index_entries_and_pieces_are_skipped_and_the_rest_plays) {
    Base base;
    base.index[1].length = 0xFFFFFF00u;                                    // passes the end of the base
    base.index[25].offset = static_cast<std::uint32_t>(base.bytes.size()); // at the very end, 46 bytes
    base.index[129].offset += 4;                                           // lands inside a header: no WAV
    base.Write(L"English");
    TextToSpeech voice(L"English");
    ASSERT_TRUE(voice.SpeakValue(0, 1.25, false));
    WaitDone(voice);
    EXPECT_TRUE(Pieces().empty());
    ASSERT_TRUE(voice.SpeakValue(0, 2.5, false)); // 2, 50, centimetres
    WaitDone(voice);
    EXPECT_EQ(Pieces(), (std::vector<int>{2, 50})) << "the broken centimetre piece alone is skipped";

    std::string piece;
    EXPECT_FALSE(voice::ExtractPiece(base.bytes, base.index, 1, piece));
    EXPECT_FALSE(voice::ExtractPiece(base.bytes, base.index, 136, piece));
    EXPECT_FALSE(voice::ExtractPiece(base.bytes, base.index, -1, piece));
    ASSERT_TRUE(voice::ExtractPiece(base.bytes, base.index, 7, piece));
    EXPECT_EQ(piece, Piece(7));
    // A short index file leaves the records it lacks empty.
    const voice::PieceIndex shortIndex = voice::ReadPieceIndex(base.IndexFile().substr(0, 8 * 10 + 5));
    // The cut file has 85 bytes: ten whole records, 0 to 9, and five bytes of record 10, which are
    // not used.
    EXPECT_EQ(shortIndex[9].length, base.index[9].length);
    EXPECT_EQ(shortIndex[10].length, 0u);
    EXPECT_FALSE(voice::ExtractPiece(base.bytes, shortIndex, 10, piece));
}

// The whole job would be 115, 117, 2, 125, the pause, then 118 and the rest. Waiting for the first
// play makes sure that the stop meets a running job, wherever it has got to before the pause ends.
TEST_F(TextToSpeechTest, stop_ends_a_job_at_the_pause_and_nothing_after_it_plays) {
    Base().Write(L"English");
    TextToSpeech voice(L"English");
    ASSERT_TRUE(voice.SpeakOffsets(0, -2, 3, false, false)); // nil, west, 2, metres, pause, north, ...
    WaitHeard(1);
    voice.Stop();
    // Stop joins the worker, so the flag is clear at once and the list can no longer grow.
    EXPECT_FALSE(voice.IsSpeaking());
    const std::vector<int> pieces = Pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0], voice::kLeadIn);
    EXPECT_LE(pieces.size(), 4u) << "the stop request is seen between pieces and in the pause";
    for (int p : pieces)
        EXPECT_NE(p, voice::kNorth);
}

// The real pause of one second runs here. 0.5 m has no whole metre, so 50 follows the direction
// piece directly.
TEST_F(TextToSpeechTest, offsets_play_both_sides_of_the_pause) {
    Base().Write(L"English");
    TextToSpeech voice(L"English");
    ASSERT_TRUE(voice.SpeakOffsets(0, 0.5, -1, true, false));
    WaitDone(voice);
    EXPECT_EQ(Pieces(), (std::vector<int>{115, 120, 50, 129, 123, 1, 124}));
}

} // namespace
