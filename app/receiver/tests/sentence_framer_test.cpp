/*
 * Feeds bytes one at a time to a SentenceFramer and checks which stretches come out as sentences
 * and under which id. The framer keeps its state between calls, so a sentence may arrive in
 * pieces, and the Frame helpers gather whatever it completes. Besides "$" sentences it collects
 * two multi-line forms, the version banner and the caster table. The reader must also report
 * silent reads through OnReadTimeout, which can release an unfinished table or ask for the port to
 * be reopened.
 */
#include "app/receiver/sentence_framer.h"

#include "sentences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_sentences::Nmea;

struct Framed {
    sentence::Id id;
    std::string text;
};

// Id and text are copied as soon as Feed returns true, before the next byte goes in. The caller's
// framer keeps its partial input, so a second call can continue a sentence begun in the first.
std::vector<Framed> Frame(SentenceFramer& framer, const std::string& bytes) {
    std::vector<Framed> out;
    for (char b : bytes)
        if (framer.Feed(b))
            out.push_back({framer.Id(), std::string(framer.Sentence())});
    return out;
}

std::vector<Framed> Frame(const std::string& bytes) {
    SentenceFramer framer;
    return Frame(framer, bytes);
}

// Order matters where one header begins another: RCP,REF has to be tried before plain RCP, or the
// reference reply would be named kRcp. A sentence with no known header is still delivered, with
// kNone.
TEST(SentenceFramer, names_sentences_by_the_first_matching_header_and_talker) {
    const struct {
        std::string bytes;
        sentence::Id id;
    } cases[] = {
        {Nmea("GPGGA,1"), sentence::kGga},
        {Nmea("GNGGA,1"), sentence::kNone}, // only GP gives positions
        {Nmea("GLGSA,A"), sentence::kGsa},
        {Nmea("GNGST,1"), sentence::kGst},
        {Nmea("GNZDA,1"), sentence::kNone},
        {Nmea("PZEBR,SGL,01"), sentence::kSgl},
        {Nmea("PZEBR,ANP,OWN,X"), sentence::kAnp},
        {Nmea("PZEBR,FIL,CUR,A.DAT"), sentence::kFilCur},
        {Nmea("PZEBR,FIL,PTH,/x"), sentence::kFilPth},
        {Nmea("PZEBR,FIL,DEL,x"), sentence::kNone},
        {Nmea("PZEBR,RCP,REF,X,1"), sentence::kRcpRef},
        {Nmea("PZEBR,RCP,LST"), sentence::kRcp},
        {Nmea("PZEBR,XYZ,1"), sentence::kNone},
        {Nmea("PZEBR,VCT,3"), sentence::kVct},
    };
    for (const auto& k : cases) {
        const auto framed = Frame(k.bytes);
        ASSERT_EQ(framed.size(), 1u) << k.bytes;
        EXPECT_EQ(framed[0].id, k.id) << k.bytes;
        EXPECT_EQ(framed[0].text, k.bytes);
    }
}

// In the first case the cut leaves "$GPGGA,1*H", and the dollar that follows discards it. Recovery
// needs nothing but a new dollar, so one damaged sentence does not cost the next one.
TEST(SentenceFramer, drops_damaged_framing_and_resumes_at_the_next_dollar) {
    const std::string gga = Nmea("GPGGA,1");
    const std::string vtg = Nmea("GPVTG,2");
    const struct {
        std::string bytes;
        std::vector<std::string> expected;
        const char* label;
    } cases[] = {
        {gga.substr(0, 10) + vtg, {vtg}, "glued without line feed: the second restarts"},
        {gga.substr(0, gga.size() - 1) + "x" + vtg, {vtg}, "CR without LF dropped at the next byte"},
        {"$X" + gga, {gga}, "dollar then neither P nor G"},
        {"garbage\r\n\x01\xff" + gga + "tail", {gga}, "noise around a sentence"},
        {"RANDOM TEXT LINE\r\n" + gga, {gga}, "an R line that is no banner"},
        {"RECEIVER VERSIONS" + gga, {gga}, "a dollar ends a banner capture"},
    };
    for (const auto& k : cases) {
        const auto framed = Frame(k.bytes);
        ASSERT_EQ(framed.size(), k.expected.size()) << k.label;
        for (std::size_t i = 0; i < framed.size(); ++i)
            EXPECT_EQ(framed[i].text, k.expected[i]) << k.label;
    }
}

TEST(SentenceFramer, takes_the_banner_up_to_its_fourth_line_feed) {
    const std::string banner = "RECEIVER VERSION: 4.20\r\nSYS fw: S4.20.17\r\nGNSS fw: G5.01\r\nREADY\r\n";
    // The leading "xx" is not part of the banner, whose text starts at its R. The banner has no
    // checksum and ends by counting line feeds, after which ordinary framing resumes with the ACK.
    const auto framed = Frame("xx" + banner + Nmea("PZEBR,ACK"));
    ASSERT_EQ(framed.size(), 2u);
    EXPECT_EQ(framed[0].id, sentence::kBanner);
    EXPECT_EQ(framed[0].text, banner);
    EXPECT_EQ(framed[1].id, sentence::kAck);
}

TEST(SentenceFramer, keeps_a_caster_table_whole_until_its_end_or_a_silence) {
    const std::string table = "$PZEBR,NTR,TBL\r\nSOURCETABLE 200 OK\r\nSTR;MP1;x\r\nENDSOURCETABLE\r\n";
    {
        // The line feeds inside the table do not end it; the ENDSOURCETABLE line does.
        const auto framed = Frame(table);
        ASSERT_EQ(framed.size(), 1u);
        EXPECT_EQ(framed[0].id, sentence::kNtr);
        EXPECT_EQ(framed[0].text, table);
    }
    {
        SentenceFramer framer;
        const std::string cut = "$PZEBR,NTR,TBL\r\nSOURCETABLE 200 OK\r\nSTR;MP1;x";
        EXPECT_TRUE(Frame(framer, cut).empty());
        // A single silent read hands over the unfinished table, and its id and text are then read
        // from the framer just as after a Feed that returned true.
        ASSERT_EQ(framer.OnReadTimeout(), SentenceFramer::Timeout::Sentence);
        EXPECT_EQ(framer.Id(), sentence::kNtr);
        EXPECT_EQ(std::string(framer.Sentence()), cut);
    }
    {
        // An NTRIP reply that is no table is an ordinary sentence.
        const auto framed = Frame(Nmea("PZEBR,NTR,PAR,1"));
        ASSERT_EQ(framed.size(), 1u);
        EXPECT_EQ(framed[0].id, sentence::kNtr);
    }
}

TEST(SentenceFramer, asks_for_a_reopen_at_the_twentieth_silent_read_in_a_row) {
    SentenceFramer framer;
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(framer.OnReadTimeout(), SentenceFramer::Timeout::Nothing);
    // A byte ends the silence and the count starts again.
    framer.Feed('$');
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(framer.OnReadTimeout(), SentenceFramer::Timeout::Nothing);
    // This is the twentieth silent read since the dollar. Had the byte not reset the count, the
    // first read of the loop above would already have been the twentieth.
    EXPECT_EQ(framer.OnReadTimeout(), SentenceFramer::Timeout::Reopen);
    // Bytes collected before the silence are kept.
    SentenceFramer partial;
    const std::string gga = Nmea("GPGGA,1");
    Frame(partial, gga.substr(0, 8));
    // For an ordinary sentence a timeout neither delivers nor discards the eight bytes "$GPGGA,1"
    // collected so far.
    partial.OnReadTimeout();
    const auto framed = Frame(partial, gga.substr(8));
    ASSERT_EQ(framed.size(), 1u);
    EXPECT_EQ(framed[0].text, gga);
}

TEST(SentenceFramer, delivers_32767_bytes_and_drops_anything_longer) {
    // Builds a sentence of exactly the given length, without a checksum since framing does not
    // need one. For a total of 20 it appends 20 - 7 - 2 = 11 digits between the seven-byte header
    // and CR LF.
    const auto sentenceOf = [](std::size_t total) {
        std::string s = "$GPGGA,";
        s.append(total - s.size() - 2, '1');
        return s + "\r\n";
    };
    const std::string longest = sentenceOf(SentenceFramer::kBufferSize - 1);
    auto framed = Frame(longest);
    ASSERT_EQ(framed.size(), 1u);
    EXPECT_EQ(framed[0].text.size(), SentenceFramer::kBufferSize - 1);

    const std::string gga = Nmea("GPGGA,2");
    // One byte more than the longest sentence loses the whole of it, with no shortened text
    // delivered, and the sentence after it is framed normally.
    framed = Frame(sentenceOf(SentenceFramer::kBufferSize) + gga);
    ASSERT_EQ(framed.size(), 1u);
    EXPECT_EQ(framed[0].text, gga);
}

} // namespace
