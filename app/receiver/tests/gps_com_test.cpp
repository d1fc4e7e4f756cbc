/*
 * Checks what the GpsCom base class does for a driver that overrides little, and what a command
 * observer is shown of a sent command. BareDriver supplies the two receiver kind methods and
 * leaves the rest to the base; PositionDriver adds a fixed position, from which the base works out
 * a speed. The observer test needs no driver: it installs an observer, reports a command through
 * NoteCommandSent and compares the text that arrives.
 */
#include "app/receiver/gps_com.h"
#include "app/receiver/command_observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A driver that implements nothing but what every driver must.
class BareDriver : public GpsCom {
public:
    int GetReceiverKind() override { return 0; }
    void SetReceiverKind(int) override {}
};

// A driver whose only feature is a position.
class PositionDriver : public BareDriver {
public:
    bool GetPosition(GpsPositionRecord& position) override {
        position = GpsPositionRecord{};
        // The components 3, 4 and 12 give a whole length: 9 + 16 + 144 = 169, whose root is 13.
        position.velocity[0] = 3;
        position.velocity[1] = 4;
        position.velocity[2] = 12;
        return true;
    }
};

TEST(GpsCom, operations_a_driver_lacks_answer_with_their_defaults) {
    BareDriver d;
    std::wstring w;
    // Seven is none of the defaults, so a base method that wrote to its output would show up in
    // the checks at the end.
    int a = 7, b = 7, c = 7, e = 7;
    double x = 0, y = 0, z = 0;
    uint8_t flag = 0;
    float f = 0;
    GpsPositionRecord pos;
    GpsSatelliteTable table;
    NmeaOutputReply nmo;
    OccupationReply occ;
    // Each call is wrapped to return int, so that bool and int answers fit one table. GetNmeaRate
    // is the one entry whose default is 1 rather than 0.
    const struct {
        std::function<int()> call;
        int expected;
        const char* name;
    } cases[] = {
        {[&] { return int(d.Open(L"COM1:")); }, 0, "Open"},
        {[&] { return d.Close(); }, 0, "Close"},
        {[&] { return int(d.Reopen()); }, 0, "Reopen"},
        {[&] { return int(d.WaitForEpoch()); }, 0, "WaitForEpoch"},
        {[&] { return int(d.GetPosition(pos)); }, 0, "GetPosition"},
        {[&] { return d.GetSatellites(table); }, 0, "GetSatellites"},
        {[&] { return int(d.GetSpeed(f)); }, 0, "GetSpeed"},
        {[&] { return int(d.QueryStationId(w)); }, 0, "QueryStationId"},
        {[&] { return int(d.QueryBasePosition(x, y, z)); }, 0, "QueryBasePosition"},
        {[&] { return int(d.SetRecording(true)); }, 0, "SetRecording"},
        {[&] { return int(d.QueryNrc(flag)); }, 0, "QueryNrc"},
        {[&] { return int(d.QueryOccupation(occ)); }, 0, "QueryOccupation"},
        {[&] { return int(d.QueryPort(a, b)); }, 0, "QueryPort"},
        {[&] { return int(d.SetNmeaMessage(0, 2, 1, 1.0f)); }, 0, "SetNmeaMessage"},
        {[&] { return int(d.QueryAtl2(a, b, c)); }, 0, "QueryAtl2"},
        {[&] { return d.Reserved68() + d.Reserved69() + d.Reserved71(); }, 0, "reserved"},
        {[&] { return d.GetTimeRemaining(); }, 0, "GetTimeRemaining"},
        {[&] { return int(d.QueryVersion(w, w, w)); }, 0, "QueryVersion"},
        {[&] { return int(d.QueryReceiverId(e, 1)); }, 0, "QueryReceiverId"},
        {[&] { return d.SendUserCommand("$PZEBQ,PRT"); }, 0, "SendUserCommand"},
        {[&] { return int(d.QueryNmeaOutput(0, nmo)); }, 0, "QueryNmeaOutput"},
        {[&] { return int(d.Supports160()); }, 0, "Supports160"},
        {[&] { return d.GetNmeaRate(); }, 1, "GetNmeaRate"},
        {[&] { return int(d.SetNmeaRate(5)); }, 0, "SetNmeaRate"},
        {[&] { return int(d.IsReaderRunning()); }, 0, "IsReaderRunning"},
        {[&] { return int(d.WriteString("$PZEBQ,PRT\r\n")); }, 0, "WriteString"},
        {[&] { return int(d.IsOpen()); }, 0, "IsOpen"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.call(), k.expected) << k.name;
    // Called outside the table: it is enough that the first two return, while GetFilePath must
    // leave the path empty.
    d.SetupNmeaOutput(0);
    d.ClearRecordingFlag();
    d.GetFilePath(w);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(a, 7) << "outputs stay untouched";
    EXPECT_EQ(e, 7);
}

// PositionDriver does not override GetSpeed, so the base method has to go through the overridden
// GetPosition. Leaving out the third component would give 5 instead of 13.
TEST(GpsCom, speed_is_the_length_of_the_velocity_vector) {
    PositionDriver d;
    float speed = 0;
    ASSERT_TRUE(d.GetSpeed(speed));
    EXPECT_FLOAT_EQ(speed, 13.0f);
}

// What an observer (the wait form) shows of a command: no checksum, no line end, no secret.
TEST(CommandObserver, passwords_and_pins_reach_an_observer_as_asterisks) {
    // The key before a value decides what is hidden: PWD and PIN are masked after a comma or a
    // colon, while the login stays readable. The mask is four asterisks for "p" and "s3cret"
    // alike, so it does not give away the length.
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"$PZEBS,NTR,PAR,ADD,caster,PRT,2101,LGN,me,PWD,s3cret,TYP,0*4A\r\n",
         "$PZEBS,NTR,PAR,ADD,caster,PRT,2101,LGN,me,PWD,****,TYP,0"},
        {"$PZEBS,MDM,PAR,PIN,1234,PTC,1,APN,web,LGN,u,PWD,p\r\n", "$PZEBS,MDM,PAR,PIN,****,PTC,1,APN,web,LGN,u,PWD,****"},
        {"$PZEBR,NTR,ADD:h,PRT:1,LGN:u,PWD:pw", "$PZEBR,NTR,ADD:h,PRT:1,LGN:u,PWD:****"},
        {"$PZEBS,MDM,PAR,PWD,\r\n", "$PZEBS,MDM,PAR,PWD,"}, // an empty secret stays empty
        {"$PZEBS,NME,GGA,E,OFF,5.00*11\r\n", "$PZEBS,NME,GGA,E,OFF,5.00"},
    };
    for (const auto& c : cases) {
        // Declared before the observer, which holds a reference to it, and so destroyed after it.
        std::string observed;
        ScopedCommandObserver observer([&](const std::string& command) { observed = command; });
        // The observer is called before this returns, so the text can be compared straight away.
        NoteCommandSent(c.sent);
        EXPECT_EQ(observed, c.shown);
    }
}

} // namespace
