/*
 * Feeds reply sentences to a SentenceParser and checks what its LinkReplyParser holds afterwards
 * for modem, direct IP, NTRIP, radio and Bluetooth replies. Most tests build a Fed, which parses
 * all its bytes at once, and then read the record and the received flag of one reply kind. Tests
 * that feed several sentences depend on their order, since a later reply may replace a record, add
 * to it or clear a flag that an earlier one set. Caster tables span many lines, so they are fed as
 * raw text and read back through an NtripStationList.
 */
#include "app/receiver/sentence_parser.h"

#include "app/config/ntrip_station.h"

#include "sentences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using test_sentences::Damaged;
using test_sentences::Nmea;

// Parses the bytes in its constructor, so the state is final before the first check. links()
// returns a reference into the parser and must not outlive the Fed.
struct Fed {
    SentenceParser parser;
    explicit Fed(const std::string& bytes) { parser.ProcessBytes(bytes.data(), bytes.size()); }
    const LinkReplyParser& links() const { return parser.Links(); }
};

// The state is a number chosen by the word after MDM, from NONE = 0 to ONLINE = 5. BUSY is not one
// of these words and reads as 0, the same as NONE, yet the reply still counts as received.
TEST(LinkReplyParser, modem_reply_reads_state_and_keyed_fields) {
    const struct {
        const char* body;
        int state;
    } cases[] = {
        {"PZEBR,MDM,NONE", 0},    {"PZEBR,MDM,OFF", 1},    {"PZEBR,MDM,ON", 2},   {"PZEBR,MDM,INIT", 3},
        {"PZEBR,MDM,DIALING", 4}, {"PZEBR,MDM,ONLINE", 5}, {"PZEBR,MDM,BUSY", 0},
    };
    for (const auto& c : cases) {
        // A new parser for each case, so a flag or state left by the previous word cannot satisfy
        // the check.
        Fed fed(Nmea(c.body));
        ASSERT_TRUE(fed.links().Received(LinkReply::Mdm)) << c.body;
        EXPECT_EQ(fed.links().Modem().state, c.state) << c.body;
    }

    // The fields after the state are found by their key, and the unknown key XYZ at the end does
    // not disturb those before it.
    Fed fed(Nmea("PZEBR,MDM,ONLINE,PWR:ON,PIN:123456789012,BND:9,PTC:1,CBS:Y,APN:web.example,LGN:user,"
                 "PWD:secret,IPT:0,PHN:+4930123456,KVN:N,RNO:17,XYZ:1"));
    const ModemReply m = fed.links().Modem();
    EXPECT_EQ(m.state, ModemReply::kOnline);
    EXPECT_STREQ(m.power, "ON");
    EXPECT_STREQ(m.pin, "12345678"); // cut to the field's width
    EXPECT_EQ(m.band, '9');
    EXPECT_EQ(m.protocol, '1');
    EXPECT_EQ(m.cbs, 'Y');
    EXPECT_STREQ(m.accessPoint, "web.example");
    EXPECT_STREQ(m.login, "user");
    EXPECT_STREQ(m.password, "secret");
    EXPECT_EQ(m.ipProtocol, '0');
    EXPECT_STREQ(m.phoneNumber, "+4930123456");
    EXPECT_EQ(m.kvn, 'N');
    EXPECT_EQ(m.rno, 0);
}

// An INI reply reports how an initialisation ended, not the modem's state, so it sets the general
// Ok or Fail flag and leaves the Mdm flag alone.
TEST(LinkReplyParser, modem_initialisation_result_sets_ok_or_fail_only) {
    Fed ok(Nmea("PZEBR,MDM,INI,OK"));
    EXPECT_TRUE(ok.parser.Received(ReplyKind::Ok));
    EXPECT_FALSE(ok.parser.Received(ReplyKind::Fail));
    EXPECT_FALSE(ok.links().Received(LinkReply::Mdm));
    // The OK comes first so that the FAIL has something to clear: the two flags must not both stay
    // set.
    Fed fail(Nmea("PZEBR,MDM,INI,OK") + Nmea("PZEBR,MDM,INI,FAIL"));
    EXPECT_FALSE(fail.parser.Received(ReplyKind::Ok));
    EXPECT_TRUE(fail.parser.Received(ReplyKind::Fail));
}

TEST(LinkReplyParser, direct_ip_reply_with_and_without_login) {
    Fed full(Nmea("PZEBR,DIP,RIP,192.0.2.7,PRT,2101,LGN,base1,PWD,pw"));
    DirectIpReply d = full.links().DirectIp();
    EXPECT_STREQ(d.address, "192.0.2.7");
    EXPECT_EQ(d.port, 2101);
    EXPECT_STREQ(d.login, "base1");
    EXPECT_STREQ(d.password, "pw");

    // The second reply has no LGN and PWD. Its record replaces the first one whole, so login and
    // password must come out empty and not keep base1 and pw.
    Fed shortReply(Nmea("PZEBR,DIP,RIP,192.0.2.7,PRT,2101,LGN,base1,PWD,pw") +
                   Nmea("PZEBR,DIP,RIP,host.example,PRT,80"));
    d = shortReply.links().DirectIp();
    EXPECT_TRUE(shortReply.links().Received(LinkReply::Dip));
    EXPECT_STREQ(d.address, "host.example");
    EXPECT_EQ(d.port, 80);
    EXPECT_STREQ(d.login, "");
    EXPECT_STREQ(d.password, "");
}

TEST(LinkReplyParser, ntrip_replies_set_their_own_flag) {
    // LinkReply::Count stands for no link flag here: it equals none of the three flags tested
    // below, so the OK and FAIL cases expect all three to be clear.
    const struct {
        std::string bytes;
        LinkReply flag;
        bool ok, fail;
    } cases[] = {
        {Nmea("PZEBR,NTR,MTP,VRS_3_2G"), LinkReply::NtrMtp, false, false},
        {Nmea("PZEBR,NTR,ADD:caster.example,PRT:2101,LGN:rover,PWD:pw"), LinkReply::NtrPar, false, false},
        {Nmea("PZEBR,NTR,OK"), LinkReply::Count, true, false},
        {Nmea("PZEBR,NTR,FAIL"), LinkReply::Count, false, true},
    };
    for (const auto& c : cases) {
        // The leading OK sets the Ok flag, so the mount point and parameter cases also prove that
        // such a reply clears it, and the FAIL case that Fail takes its place.
        Fed fed(Nmea("PZEBR,NTR,OK") + c.bytes);
        for (LinkReply k : {LinkReply::NtrMtp, LinkReply::NtrPar, LinkReply::NtrTbl})
            EXPECT_EQ(fed.links().Received(k), k == c.flag) << c.bytes;
        EXPECT_EQ(fed.parser.Received(ReplyKind::Ok), c.ok) << c.bytes;
        EXPECT_EQ(fed.parser.Received(ReplyKind::Fail), c.fail) << c.bytes;
    }
}

// Unlike a direct IP reply, a parameter reply is merged into what is already held. The last
// sentence names only PRT, so the port goes from 2101 to 2102 while address, login and password
// stay. The mount point reply between them changes none of these.
TEST(LinkReplyParser, ntrip_parameters_keep_fields_a_reply_leaves_out) {
    Fed fed(Nmea("PZEBR,NTR,ADD:caster.example,PRT:2101,LGN:rover,PWD:pw") + Nmea("PZEBR,NTR,MTP,EPS") +
            Nmea("PZEBR,NTR,PRT:2102"));
    const NtripParameterReply p = fed.links().NtripParameters();
    EXPECT_STREQ(p.address, "caster.example");
    EXPECT_EQ(p.port, 2102);
    EXPECT_STREQ(p.login, "rover");
    EXPECT_STREQ(p.password, "pw");
    EXPECT_EQ(fed.links().MountPoint(), "EPS");
}

// Puts '\r' before every '\n'. The input must have bare '\n' line ends, as a text that already has
// "\r\n" would end up with "\r\r\n".
std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an empty
// string and no failure here, so it shows up only in the test that uses the text.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/links/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LinkReplyParser, real_caster_table_gives_its_four_stations) {
    // The caster's answer starts at "SOURCETABLE"; the log's own header lines go first.
    const std::string log = ReadFixture("ntrip_sourcetable.log");
    // If the log holds no "SOURCETABLE", find returns npos and substr throws, which ends the test
    // at this line.
    Fed fed("$PZEBR,NTR,TBL\r\n" + CrLf(log.substr(log.find("SOURCETABLE"))));
    ASSERT_TRUE(fed.links().Received(LinkReply::NtrTbl));
    NtripStationList list;
    list.Add(NtripStation{}); // a list that is not empty is emptied first
    fed.links().LoadStationList(list);
    ASSERT_EQ(list.Count(), 4);
    const char* mounts[] = {"VRS_3_2G", "MAC_3_2G", "FKP_3_2G", "EPS"};
    for (int i = 0; i < 4; ++i) {
        NtripStation s;
        ASSERT_TRUE(list.GetAt(i, s));
        EXPECT_STREQ(s.mountPoint, mounts[i]);
    }
    // The last station is compared field by field, which ties each column of a STR line to its
    // member. One shifted column would make several of these checks fail.
    NtripStation eps;
    list.GetAt(3, eps);
    EXPECT_EQ(eps.distance, 0);
    EXPECT_STREQ(eps.identifier, "SAPOS-EPS");
    EXPECT_STREQ(eps.format, "RTCM2.3");
    EXPECT_STREQ(eps.formatDetails, "1(1), 3, 14, 16, 31(1), 23");
    EXPECT_EQ(eps.carrier, 0);
    EXPECT_STREQ(eps.navSystem, "GPS+GLO");
    EXPECT_STREQ(eps.network, "SAPOS-AdV");
    EXPECT_STREQ(eps.country, "DEU");
    EXPECT_DOUBLE_EQ(eps.latitude, 52.48);
    EXPECT_DOUBLE_EQ(eps.longitude, 13.30);
    EXPECT_EQ(eps.nmea, 1);
    EXPECT_EQ(eps.solution, 1);
    EXPECT_STREQ(eps.generator, "SAPOS");
    EXPECT_STREQ(eps.compression, "none");
    EXPECT_STREQ(eps.authentication, "B");
    EXPECT_STREQ(eps.fee, "Y");
    EXPECT_EQ(eps.bitRate, 2000);
    NtripStation vrs;
    list.GetAt(0, vrs);
    EXPECT_EQ(vrs.carrier, 2);
}

TEST(LinkReplyParser, rtklib_caster_table_gives_its_station) {
    // As the receiver passes it on: the caster's answer right after the reply header.
    Fed fed("$PZEBR,NTR,TBL\r\n" + ReadFixture("str2str_sourcetable.txt"));
    ASSERT_TRUE(fed.links().Received(LinkReply::NtrTbl));
    NtripStationList list;
    fed.links().LoadStationList(list);
    ASSERT_EQ(list.Count(), 1);
    NtripStation s;
    list.GetAt(0, s);
    EXPECT_STREQ(s.mountPoint, "VELTRA1");
    EXPECT_STREQ(s.format, "RTCM 3.2");
    EXPECT_STREQ(s.formatDetails, "1005(10),1077(1)");
    EXPECT_EQ(s.carrier, 2);
    EXPECT_STREQ(s.country, "DEU");
    EXPECT_DOUBLE_EQ(s.latitude, 52.52);
    EXPECT_DOUBLE_EQ(s.longitude, 13.40);
    EXPECT_STREQ(s.generator, "str2str");
    EXPECT_STREQ(s.authentication, "N");
    EXPECT_EQ(s.bitRate, 9600);
}

TEST(LinkReplyParser, caster_table_lines_are_classified_and_cut) {
    // Longer than the 100 characters a mount point keeps, so the cut can be seen.
    const std::string longName(150, 'M');
    const std::string table = "$PZEBR,NTR,TBL\r\nSOURCETABLE 200 OK\r\nCAS;a;2101\r\nCAS;b;2101\r\nNET;n;x\r\n"
                              "STR;" +
                              longName +
                              ";id;RTCM3;1004;2;GPS;net;DEUTSCH;1.5;-2.25;0;1;gen;none;BASIC;NO;9600;misc\r\n"
                              "STR;ONLY;four;fields\r\nSTR;THIRD\r\nENDSOURCETABLE\r\nSTR;AFTER;end\r\n";
    // Only STR lines before ENDSOURCETABLE become stations: the two CAS lines, the NET line and
    // the STR line after the end are passed over. That leaves the long name, ONLY and THIRD, so
    // the count is 3, though THIRD has nothing but a mount point.
    Fed fed(table);
    NtripStationList list;
    fed.links().LoadStationList(list);
    ASSERT_EQ(list.Count(), 3);
    NtripStation s;
    list.GetAt(0, s);
    EXPECT_EQ(std::string(s.mountPoint), longName.substr(0, 100));
    // Text is cut to the width of its field: DEUTSCH keeps five characters and BASIC two.
    EXPECT_STREQ(s.country, "DEUTS");
    EXPECT_STREQ(s.authentication, "BA");
    EXPECT_STREQ(s.fee, "NO");
    EXPECT_DOUBLE_EQ(s.longitude, -2.25);
    EXPECT_EQ(s.bitRate, 9600);
    // A line that ends early fills its columns from the left: "ONLY;four;fields" gives mount
    // point, identifier and format. The columns after these read as empty text or 0, not as values
    // of the station before.
    list.GetAt(1, s);
    EXPECT_STREQ(s.mountPoint, "ONLY");
    EXPECT_STREQ(s.format, "fields");
    EXPECT_STREQ(s.formatDetails, "");
    EXPECT_EQ(s.carrier, 0);
    EXPECT_EQ(s.bitRate, 0);
}

// The TBL header and the end line are both there, but without a SOURCETABLE line the answer is no
// table, so a caster's refusal is not reported as a received list.
TEST(LinkReplyParser, caster_answer_without_source_table_sets_no_flag) {
    Fed fed("$PZEBR,NTR,TBL\r\nHTTP/1.1 401 Unauthorized\r\nENDSOURCETABLE\r\n");
    EXPECT_FALSE(fed.links().Received(LinkReply::NtrTbl));
}

// The same word can give different models: KVQ is 3 on port D but 2 on port A, and AUTO is 9 in a
// TYP reply but 11 in a PAR reply. An unknown word such as XYZ on port D also gives 9. Port
// letters count from A = 0, so D is 3 and F is 5, but C reads as 0.
TEST(LinkReplyParser, radio_model_words_depend_on_port_and_reply) {
    const struct {
        const char* body;
        int port, model;
    } cases[] = {
        {"PZEBR,RDP,TYP,D,KVQ", 3, 3},         {"PZEBR,RDP,TYP,A,KVQ", 0, 2}, {"PZEBR,RDP,TYP,F,AUTO", 5, 9},
        {"PZEBR,RDP,TYP,B,UNKNOWN", 1, 10},    {"PZEBR,RDP,TYP,C,LFA", 0, 7}, {"PZEBR,RDP,TYP,D,XYZ", 3, 9},
        {"PZEBR,RDP,PAR,D,AUTO,ON,01", 3, 11},
    };
    for (const auto& c : cases) {
        Fed fed(Nmea(c.body));
        ASSERT_TRUE(fed.links().Received(LinkReply::Rdp)) << c.body;
        EXPECT_EQ(fed.links().Radio().port, c.port) << c.body;
        EXPECT_EQ(fed.links().Radio().model, c.model) << c.body;
    }
}

TEST(LinkReplyParser, radio_parameters_and_channel_table) {
    // After the count 03 the table holds groups of number, first and second frequency. Group 1
    // goes to index 0, so 448.75 of group 3 is at index 2, and index 3 stays 0.
    Fed fed(Nmea("PZEBR,RDP,CHT,D,KVN,03,1,446.100,446.1125,2,447.000,447.500,3,448.25,448.75") +
            Nmea("PZEBR,RDP,PAR,D,KVN,OFF,05,MAN,3,9600,HIG,x,x,12.5,x,x,x,1,0,x,x,GMSK"));
    const RadioReply r = fed.links().Radio();
    EXPECT_EQ(r.channelCount, 3); // a PAR reply keeps the table of the CHT reply
    EXPECT_DOUBLE_EQ(r.frequencies1[0], 446.1);
    EXPECT_DOUBLE_EQ(r.frequencies2[0], 446.1125);
    EXPECT_DOUBLE_EQ(r.frequencies2[2], 448.75);
    EXPECT_EQ(r.frequencies1[3], 0);
    EXPECT_EQ(r.model, 1);
    EXPECT_EQ(r.powerState, 1);
    EXPECT_EQ(r.channel, 5);
    EXPECT_EQ(r.powerMode, 1);
    EXPECT_EQ(r.protocol, 3);
    EXPECT_EQ(r.airSpeed, 3);
    EXPECT_EQ(r.powerLevel, 2);
    EXPECT_EQ(r.bandwidth, 0);
    EXPECT_EQ(r.flagD, 1);
    EXPECT_EQ(r.flagE, 0);
    EXPECT_EQ(r.modulation, 1);

    // Values the reader does not know fall back to a fixed number: protocol 9, air speed 1234 and
    // the words XXX and NONE all give 0. The two flags fall back to 2, for the 7 as well as for
    // the empty field, which keeps them apart from a real 0 or 1.
    Fed other(Nmea("PZEBR,RDP,PAR,A,KVM,ON,99,XXX,9,1234,NONE,x,x,6.25,x,x,x,7,,x,x,FM"));
    const RadioReply o = other.links().Radio();
    EXPECT_EQ(o.powerState, 0);
    EXPECT_EQ(o.channel, 99);
    EXPECT_EQ(o.powerMode, 0);
    EXPECT_EQ(o.protocol, 0);
    EXPECT_EQ(o.airSpeed, 0);
    EXPECT_EQ(o.powerLevel, 0);
    EXPECT_EQ(o.bandwidth, 2);
    EXPECT_EQ(o.flagD, 2);
    EXPECT_EQ(o.flagE, 2);
    EXPECT_EQ(o.modulation, 2);
}

TEST(LinkReplyParser, scan_list_is_published_at_its_last_entry) {
    SentenceParser parser;
    // Feeds one sentence to the shared parser and returns the size of the published list, so each
    // step shows whether an entry was published or is still held back.
    const auto feed = [&](const std::string& body) {
        const std::string s = Nmea(body);
        parser.ProcessBytes(s.data(), s.size());
        return parser.Links().ScanResults().size();
    };
    EXPECT_EQ(feed("PZEBR,BTH,SCN,1,3,Rover A,(0011A2B3C4D5),1"), 0u);
    EXPECT_EQ(feed("PZEBR,BTH,SCN,2,3,Rover B,(0011A2B3C4D6),0"), 0u);
    // The empty fields around the address are skipped: the address still lands in second and the
    // final 1 in flag.
    EXPECT_EQ(feed("PZEBR,BTH,SCN,3,3,Rover C,,(0011A2B3C4D7),,1"), 3u);
    // A copy, so the next scan does not change it.
    const std::vector<BthDevice> found = parser.Links().ScanResults();
    EXPECT_STREQ(found[0].first, "Rover A");
    EXPECT_EQ(found[1].flag, 0);
    EXPECT_STREQ(found[2].second, "(0011A2B3C4D7)");
    EXPECT_EQ(found[2].flag, 1);
    // Index 0 starts a new list and publishes at once.
    EXPECT_EQ(feed("PZEBR,BTH,SCN,0,2,Base,(001122334455),1"), 1u);
    EXPECT_TRUE(parser.Links().Received(LinkReply::Bth));
}

TEST(LinkReplyParser, bluetooth_status_setting_and_failure) {
    // Each device is a group of five fields, and its flag is the second one, not the last as in a
    // scan reply: Rover A has 1 there and 0 at its end. A device the reply does not list stays
    // empty.
    Fed status(Nmea("PZEBR,BTH,STS,1,1,Rover A,(0011A2B3C4D5),0,2,0,Rover B,(0011A2B3C4D6),0"));
    const BluetoothStatusReply st = status.links().BluetoothStatus();
    EXPECT_EQ(st.devices[0].flag, 1);
    EXPECT_STREQ(st.devices[0].first, "Rover A");
    EXPECT_STREQ(st.devices[1].second, "(0011A2B3C4D6)");
    EXPECT_EQ(st.devices[1].flag, 0);
    EXPECT_STREQ(st.devices[2].first, "");

    const struct {
        const char* body;
        const char* setting;
        bool flag;
    } cases[] = {
        {"PZEBR,BTH,,C,LONGRANGE", "LONGR", true},
        {"PZEBR,BTH,X,C,NONE", "", true},
        {"PZEBR,BTH,OK", "", true},
        {"PZEBR,BTH,FAIL", "", false},
    };
    for (const auto& c : cases) {
        // The OK before each case sets the Bth flag, so the FAIL case shows that a failure clears
        // it. LONGRANGE is cut to five characters, and NONE reads as an empty setting.
        Fed fed(Nmea("PZEBR,BTH,OK") + Nmea(c.body));
        EXPECT_EQ(fed.links().Received(LinkReply::Bth), c.flag) << c.body;
        EXPECT_EQ(fed.links().BluetoothSetting(), c.setting) << c.body;
    }
}

// The good reply comes first, so the damaged one after it has a record to spoil. The damaged modem
// and radio replies must not set their flags either.
TEST(LinkReplyParser, damaged_link_replies_change_nothing) {
    Fed fed(Nmea("PZEBR,DIP,RIP,good.example,PRT,1") + Damaged("PZEBR,DIP,RIP,bad.example,PRT,2") +
            Damaged("PZEBR,MDM,ONLINE") + Damaged("PZEBR,RDP,TYP,D,KVN"));
    EXPECT_STREQ(fed.links().DirectIp().address, "good.example");
    EXPECT_FALSE(fed.links().Received(LinkReply::Mdm));
    EXPECT_FALSE(fed.links().Received(LinkReply::Rdp));
}

// The call goes to the sentence parser, which must pass the clearing on to the link parser.
// Otherwise a reply to an earlier command would look like the answer to the next one.
TEST(LinkReplyParser, command_preparation_clears_the_link_flags) {
    Fed fed(Nmea("PZEBR,MDM,ON") + Nmea("PZEBR,RDP,TYP,D,KVN"));
    fed.parser.ClearReplyFlags();
    EXPECT_FALSE(fed.links().Received(LinkReply::Mdm));
    EXPECT_FALSE(fed.links().Received(LinkReply::Rdp));
}

} // namespace
