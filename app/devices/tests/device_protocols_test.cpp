// The protocols fed byte by byte, without a port: which frames come out of a stream (the header rules,
// the buffer wrap, damaged sentences), and the texts the parsers label with.
#include <gtest/gtest.h>

#include "app/devices/marker_protocol.h"
#include "app/devices/rd8000_protocol.h"
#include "app/devices/tru_pulse_protocol.h"
#include "app/devices/vlocpro_protocol.h"
#include "device_cases.h"

#include <map>

namespace {

// Every record the protocol publishes from the stream, in order.
template <class Protocol>
std::vector<typename Protocol::Record> Published(const std::string& stream,
                                                 const DeviceTexts& texts = DeviceTexts::English()) {
    // A new protocol for each call, so no half-read frame is carried from one stream to the next.
    Protocol protocol(texts);
    std::vector<typename Protocol::Record> records;
    for (char c : stream) {
        // Declared inside the loop so that each parse starts from a fresh record, not from the
        // entries of the one before.
        typename Protocol::Record record;
        // Feed says that a frame is complete and Parse whether it is worth publishing; a damaged
        // sentence may pass the first and fail the second.
        if (protocol.Feed(static_cast<std::uint8_t>(c)) && protocol.Parse(record))
            records.push_back(record);
    }
    return records;
}

// For protocols whose record is a LocatorData. The TruPulse tests count the published records
// instead.
template <class Protocol> std::vector<std::wstring> Names(const std::string& stream) {
    std::vector<std::wstring> names;
    for (const LocatorData& record : Published<Protocol>(stream))
        names.push_back(locator_record::Text(record.name));
    return names;
}

// As long as the whole buffer, so it overflows a frame whatever header stands before it.
const std::string kOverlong(DeviceFrameBuffer::kSize, 'x');

TEST(DeviceProtocols, a_frame_that_fills_the_buffer_is_dropped_and_the_header_is_matched_again) {
    const std::string rd8000 = device_cases::Bytes("rd8000", "other_layout");
    const std::string vlocpro = device_cases::Bytes("vlocpro", "unknown_mode");
    const std::string marker = device_cases::Bytes("marker", "gas");
    // Without the drop, each overlong frame would swallow the good one after it.
    EXPECT_EQ(Names<Rd8000Protocol>("$RD8K," + kOverlong + rd8000), std::vector<std::wstring>{L"RD8K"});
    EXPECT_EQ(Names<VLocProProtocol>("LOG1," + kOverlong + vlocpro), std::vector<std::wstring>{L"WIDGET"});
    EXPECT_EQ(Names<MarkerLocatorProtocol>("HL,1,2,3,Gas" + kOverlong + marker), std::vector<std::wstring>{L"Gas"});
    // Here the header line is complete and announces 3 entries, so the overflow comes in the lines
    // after it; in the case above it comes within the header line itself.
    EXPECT_EQ(Names<MarkerLocatorProtocol>("HL,1,2,3,Gas\n" + kOverlong + marker), std::vector<std::wstring>{L"Gas"});
    EXPECT_EQ(Published<TruPulseProtocol>("$" + kOverlong + device_cases::Bytes("trupulse", "hv_metres")).size(), 1u);
    // A frame one byte short of the buffer is still whole.
    const std::string longest = "LOG1,WIDE," + std::string(DeviceFrameBuffer::kSize - 11, 'y') + "\n";
    // "LOG1,WIDE," is 10 characters and the filler kSize - 11, which makes kSize - 1 bytes before
    // the newline that ends the frame.
    EXPECT_EQ(Published<VLocProProtocol>(longest).size(), 1u);
}

TEST(DeviceProtocols, a_byte_that_breaks_the_header_is_no_new_start) {
    const std::string good = device_cases::Bytes("vlocpro", "unknown_mode");
    // The second L arrives where a G is due. It ends the match and is not tried as a first letter,
    // so this LOG1 is lost and the next frame is the first one found.
    EXPECT_EQ(Names<VLocProProtocol>("LOLOG1,A,1\n" + good), std::vector<std::wstring>{L"WIDGET"});
    EXPECT_EQ(Names<Rd8000Protocol>("$$RD8K,1,2*66\n"), std::vector<std::wstring>{});
    // The same sentence with a single "$" is published, which shows that the doubled one above
    // failed on its header and not on its checksum. 66 is the XOR, in hex, of the characters
    // between "$" and "*".
    EXPECT_EQ(Names<Rd8000Protocol>("$RD8K,1,2*66\n"), std::vector<std::wstring>{L"RD8K"});
    // The first line is lost to the doubled H. The x before the second does no harm, as no match
    // had begun. Its count of 0 then publishes a record with an empty name.
    EXPECT_EQ(Names<MarkerLocatorProtocol>("HHL,1,2,0,A\nxHL,1,2,0,B\n"), std::vector<std::wstring>{L""});
}

TEST(DeviceProtocols, rd8000_sentences_that_fail_their_check_are_dropped) {
    const std::string good = device_cases::Bytes("rd8000", "other_layout");
    // A wrong checksum, none at all, an empty one and one that is not hex. The good sentence
    // behind each must be the sole record, so a bad one neither publishes nor swallows its
    // successor.
    for (const char* bad : {"$RD8K,1,2*67\r\n", "$RD8K,1,2\r\n", "$RD8K,1,2*\r\n", "$RD8K,1,2*zz\r\n"})
        EXPECT_EQ(Names<Rd8000Protocol>(bad + good), std::vector<std::wstring>{L"RD8K"}) << bad;
    // The checksum is read after the last "*"; the sentence is cut there.
    EXPECT_EQ(Published<Rd8000Protocol>("$RD8K,2,2,,a*b*4C\n").size(), 1u);
}

TEST(DeviceProtocols, marker_counts_outside_one_to_49_publish_an_empty_record_and_end_where_they_say) {
    const std::string gas = device_cases::Bytes("marker", "gas");
    // Zero, negative, not a number, and absent.
    for (const char* header : {"HL,1,2,0,Zero\r\n", "HL,1,2,-3,Negative\r\n", "HL,1,2,none,Text\r\n", "HL,1\r\n"}) {
        const auto records = Published<MarkerLocatorProtocol>(header + gas);
        // ASSERT, since the lines below index both records. The second being whole proves that the
        // bad header took no following lines as its entries.
        ASSERT_EQ(records.size(), 2u) << header;
        EXPECT_EQ(records[0].count, 0) << header;
        EXPECT_EQ(locator_record::Text(records[0].name), L"") << header;
        EXPECT_EQ(locator_record::Text(records[1].name), L"Gas") << header;
    }
}

TEST(DeviceProtocols, tru_pulse_publishes_only_whole_checked_sentences) {
    const std::string good = device_cases::Bytes("trupulse", "hv_metres");
    // No data, a wrong checksum, one digit instead of two, and no "*". The right value for the
    // second is 62, as used below.
    for (const char* bad : {"$*0\r", "$HV,1,M*63\r", "$HV,1,M*6\r", "$HV,1,M+62\r"})
        EXPECT_EQ(Published<TruPulseProtocol>(std::string(bad) + good).size(), 1u) << bad;
    EXPECT_EQ(Published<TruPulseProtocol>("$HV,1,M*62\r").size(), 1u);
    // The lower-case m changes the XOR from 62 to 42, and the sentence is published all the same.
    EXPECT_EQ(Published<TruPulseProtocol>("$HV,1,m*42\r").size(), 1u);
}

TEST(DeviceTexts, the_parsers_label_in_the_language_of_the_resources) {
    const std::map<int, std::wstring> german = {
        {kTextMode, L"Modus"}, {kTextStandardLocator, L"Standardortung"}, {kTextMillimetre, L"Millimeter"}};
    const DeviceTexts texts = DeviceTexts::Load([&german](int id) {
        const auto it = german.find(id);
        // An empty string means that the resource has no such text, and the English one stays.
        // File Index, Frequency and Depth are left out of the map to show this in the record
        // below.
        return it == german.end() ? std::wstring() : it->second;
    });
    const auto records = Published<VLocProProtocol>("LOG1,LOC,12,33,1200\n", texts);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(device_cases::Of(records[0]), (device_cases::Expected{L"Standardortung",
                                                                    {{L"Modus", L"Standardortung"},
                                                                     {L"File Index", L"12"},
                                                                     {L"Frequency", L"33 Hz"},
                                                                     {L"Depth", L"1200 Millimeter"}}}));
}

TEST(LocatorRecord, entries_stop_at_50_and_texts_at_127_characters) {
    std::string line = "LOG1,CIPS,1";
    for (int i = 0; i < 60; ++i)
        line += "," + std::to_string(i);
    const auto records = Published<VLocProProtocol>(line + "," + std::string(300, 'w') + "\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].count, 50);
    // The series 0, 1, 2... starts at entry 2, so the last entry, 49, holds 47. The values from 48
    // on and the long text are dropped, and the record is still published.
    EXPECT_EQ(locator_record::Text(records[0].entries[49].value), L"47 dBuV");
    const auto longName = Published<VLocProProtocol>("LOG1," + std::string(200, 'n') + "\n");
    ASSERT_EQ(longName.size(), 1u);
    // The 200 characters are cut to 127 and the rest of the record is kept.
    EXPECT_EQ(locator_record::Text(longName[0].name), std::wstring(127, L'n'));
}

} // namespace
