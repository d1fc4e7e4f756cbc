// Base and rover set-up: station id, base and known positions, RTK mode, the correction outputs
// per port (RTCM 2.3, RTCM 3, CMR, ORBA) and the reference receiver a rover assumes.
#include "app/receiver/zeb_command_text.h"
#include "app/receiver/zeb_gps_com.h"

#include "platform/text/code_page.h"

#include <cstring>

using zeb::CommandText;
using zeb::PortLetter;

namespace {

// Each list names the port indices that one family of commands takes. PortLetter turns an index
// outside the list into "A", so port 7 is H for a correction output but A in SetBaseOutput2.
constexpr std::initializer_list<int> kBasePorts = {0, 1, 2, 3, 4, 5};
constexpr std::initializer_list<int> kCorrectionPorts = {0, 1, 2, 3, 7, 15};
constexpr std::initializer_list<int> kOrbaPorts = {1, 2, 3, 7, 9, 15, 16};

const char* FormatWord(int code) {
    switch (code) {
    case 1:
        return "RT2";
    case 3:
        return "CMR";
    case 4:
        return "CMP";
    case 5:
        return "OBX";
    default:
        return "RT3";
    }
}

// The POS command counts reference points from 1 and may leave the field out.
const char* PosReference(int point) {
    // The comma belongs to the returned text, so an unlisted point drops the separator together
    // with the field.
    switch (point) {
    case 1:
        return ",PC1";
    case 2:
        return ",ARP";
    case 3:
        return ",SPT";
    default:
        return "";
    }
}

// The KPI command counts from 0 and always writes one.
const char* KpiReference(int point) {
    // Values other than 0 and 1, negative ones included, give SPT.
    return point == 0 ? "PC1" : point == 1 ? "ARP" : "SPT";
}

} // namespace

bool ZebGpsCom::QueryStationId(std::wstring& id) {
    if (!Exchange(CommandText("$PZEBQ,STI"), ReplyKind::Sti, ReplyWait()))
        return false;
    id = text::AnsiToWide(reader_.StationId());
    return true;
}

bool ZebGpsCom::SetStationId(const std::wstring& id) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(id, 11, L"The station id", field, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,STI,%s", field.c_str()), ReplyWait());
}

bool ZebGpsCom::QueryBasePosition(double& lat, double& lon, double& height) {
    if (!Exchange(CommandText("$PZEBQ,CPD,POS"), ReplyKind::Cpd, ReplyWait()))
        return false;
    // The position comes back in the same Cpd reply as the RTK mode, so this query and
    // QueryRtkMode both read RtkMode() and pick different fields from it.
    const RtkModeReply reply = reader_.RtkMode();
    lat = reply.latitude;
    lon = reply.longitude;
    height = reply.height;
    return true;
}

// The reference point counts from 1 here but from 0 in SetKnownPoint: 1 means PC1 here and ARP
// there. Example: 48.5, -7.25, 100 and point 2 send
// "$PZEBS,POS,4830.0000000,N,00715.0000000,W,100.0000,ARP".
bool ZebGpsCom::SetBasePosition(double lat, double lon, double height, int referencePoint) {
    return SetCommand(CommandText("$PZEBS,POS,%s,%s,%.4lf%s", zeb::LatitudeField(lat).c_str(),
                                  zeb::LongitudeField(lon).c_str(), height, PosReference(referencePoint)),
                      ReplyWait());
}

// The comma before the reference word stands in the format, because KpiReference returns the bare
// word and never an empty one.
bool ZebGpsCom::SetKnownPoint(double lat, double lon, double height, int referencePoint) {
    return SetCommand(CommandText("$PZEBS,KPI,%s,%s,%.4lf,%s", zeb::LatitudeField(lat).c_str(),
                                  zeb::LongitudeField(lon).c_str(), height, KpiReference(referencePoint)),
                      ReplyWait());
}

bool ZebGpsCom::QueryRtkMode(int& mode, int& submode) {
    if (!Exchange(CommandText("$PZEBQ,CPD,MOD"), ReplyKind::Cpd, ReplyWait()))
        return false;
    const RtkModeReply reply = reader_.RtkMode();
    mode = reply.mode;
    submode = reply.submode;
    return true;
}

bool ZebGpsCom::QueryRtkModeEx(int& mode) {
    int submode = 0;
    return QueryRtkMode(mode, submode);
}

bool ZebGpsCom::SetRtkMode(int mode) {
    if (mode != 0 && mode != 1)
        return false; // no command names another mode
    return SetCommand(CommandText("$PZEBS,CPD,MOD,%s", mode == 0 ? "BAS" : "ROV"), ReplyWait());
}

bool ZebGpsCom::SetRtkModeEx(int mode, int submode) {
    if (mode != 0 && mode != 1)
        return false;
    return SetCommand(CommandText("$PZEBS,CPD,MOD,%s,%d", mode == 0 ? "BAS" : "ROV", submode), ReplyWait());
}

bool ZebGpsCom::SetRover() {
    return SetCommand(CommandText("$PZEBS,CPD,MOD,ROV"), ReplyWait());
}

bool ZebGpsCom::ResetRtk() {
    return SetCommand(CommandText("$PZEBS,CPD,RST"), ReplyWait());
}

bool ZebGpsCom::SetArrayLength(double metres) {
    return SetCommand(CommandText("$PZEBS,CPD,ARR,LEN,%f", metres), ReplyWait());
}

bool ZebGpsCom::SetArrayMode(bool on) {
    return SetCommand(CommandText("$PZEBS,CPD,ARR,MOD,%s", on ? "ON" : "OFF"), ReplyWait());
}

// The format is a FormatWord code, not the page choice that SetBaseOutput takes. A code without
// its own word goes out as RT3.
bool ZebGpsCom::SetBaseOutput2(int port, int format) {
    return SetCommand(CommandText("$PZEBS,BAS,%s,%s", PortLetter(port, kBasePorts), FormatWord(format)), ReplyWait());
}

bool ZebGpsCom::SetBaseOutput4(int port1, int format1, int port2, int format2) {
    return SetCommand(CommandText("$PZEBS,BAS,%s,%s,%s,%s", PortLetter(port1, kBasePorts), FormatWord(format1),
                                  PortLetter(port2, kBasePorts), FormatWord(format2)),
                      ReplyWait());
}

bool ZebGpsCom::QueryBaseOutputShort(int& port, int& format) {
    int port2 = 0, format2 = 0;
    // The query fills two port and format pairs; the second is dropped here.
    return ZebGpsCom::QueryBaseOutput(port, format, port2, format2);
}

bool ZebGpsCom::QueryBaseOutput(int& port1, int& format1, int& port2, int& format2) {
    if (!Exchange(CommandText("$PZEBQ,BAS"), ReplyKind::Bas, ReplyWait()))
        return false;
    const BaseOutputReply reply = reader_.BaseOutput();
    port1 = reply.port1;
    format1 = reply.format1;
    port2 = reply.port2;
    format2 = reply.format2;
    return true;
}

bool ZebGpsCom::BaseOutputOff() {
    return SetCommand(CommandText("$PZEBS,BAS,OFF"), ReplyWait());
}

bool ZebGpsCom::DifferentialOutputOff() {
    return SetCommand(CommandText("$PZEBS,OUT,DIF,OFF"), ReplyWait());
}

bool ZebGpsCom::SetRtcmType(int type, int interval) {
    // Types 0 and 1000 go out without an interval, so the value given for them is ignored.
    // Example: 1006 with 13 sends "$PZEBS,RTC,TYP,1006,13".
    const std::string command = type == 0 || type == 1000 ? CommandText("$PZEBS,RTC,TYP,%d", type)
                                                          : CommandText("$PZEBS,RTC,TYP,%d,%d", type, interval);
    return SetCommand(command, ReplyWait());
}

// The message number picks the command group: below 1000 is RT2, above it RT3. The numbers 0 and
// 1000 stand for no single message but switch off the whole group on the port, whatever the
// period. Example: port 1, message 1004 and period 1 send "$PZEBS,RT3,1004,B,ON,1.00"; period 0
// ends the same command with OFF.
bool ZebGpsCom::SetRtcmOutput(int port, int message, float period) {
    if (message < 0)
        return false;
    const char* letter = PortLetter(port, kCorrectionPorts);
    const double p = static_cast<double>(period);
    std::string command;
    if (message == 0)
        command = CommandText("$PZEBS,RT2,ALL,%s,OFF", letter);
    else if (message == 1000)
        command = CommandText("$PZEBS,RT3,ALL,%s,OFF", letter);
    else {
        const char* group = message < 1000 ? "RT2" : "RT3";
        command = period == 0 ? CommandText("$PZEBS,%s,%d,%s,OFF", group, message, letter)
                              : CommandText("$PZEBS,%s,%d,%s,ON,%.2f", group, message, letter, p);
    }
    return SetCommand(command, ReplyWait());
}

bool ZebGpsCom::SetOrbaType(int scenario, int a, int b) {
    return SetCommand(CommandText("$PZEBS,RNX,TYP,%d,%d,%d", scenario, a, b), ReplyWait());
}

bool ZebGpsCom::SetOrbaOutput(int port, int scenario, float period, int attribute) {
    // Keeps the two commands below together against other sequences that take this lock.
    // SetBaseOutput already holds it when it calls here, so commandLock_ has to stay recursive.
    std::lock_guard lock(commandLock_);
    const char* letter = PortLetter(port, kOrbaPorts);
    if (period == 0)
        return SetCommand(CommandText("$PZEBS,OBX,RNX,%s,OFF,&SCN,%d", letter, scenario), ReplyWait());
    // The output is switched on first, and the attribute is sent only if that succeeded. If the
    // attribute command then fails, the method returns false without switching the output off
    // again.
    if (!SetCommand(CommandText("$PZEBS,OBX,RNX,%s,ON,%.2f,&SCN,%d", letter, static_cast<double>(period), scenario),
                    ReplyWait()))
        return false;
    return SetCommand(CommandText("$PZEBS,OBX,ATR,%s,ON,%d,&ANM,RNM", letter, attribute), ReplyWait());
}

bool ZebGpsCom::SetCmrType(int message, int interval) {
    return SetCommand(CommandText("$PZEBS,CMR,TYP,%d,%d", message, interval), ReplyWait());
}

bool ZebGpsCom::SetCmrOutput(int port, int message, float period) {
    return SetCommand(CommandText("$PZEBS,CMR,%d,%s,ON,%.2f", message, PortLetter(port, kCorrectionPorts),
                                  static_cast<double>(period)),
                      ReplyWait());
}

namespace {

// One call of SetRtcmType or SetCmrType: a is the message type, b its interval.
struct TypeStep {
    int a, b;
};
// One call of SetRtcmOutput or SetCmrOutput for the chosen port. In the RTCM tables, message 0 or
// 1000 is the group's "ALL ... OFF" command, not a message.
struct OutputStep {
    int message;
    float period;
};

// The message sets of the base format page's choices (index 3 to 7).
const TypeStep kRtcm3Types[] = {{1000, 0}, {1004, 1}, {1006, 13}, {1012, 1}, {1033, 31}};
const TypeStep kRtcm2RtkTypes[] = {{0, 0}, {18, 1}, {23, 31}, {24, 13}};
const TypeStep kRtcm2DgpsTypes[] = {{0, 0}, {1, 1}, {3, 30}, {31, 1}};
const TypeStep kCmrTypes[] = {{0, 1}, {1, 30}, {2, 30}, {3, 1}};
// The 1000 row must stay first: SetRtcmOutput turns it into "RT3,ALL,<port>,OFF", which would
// switch off the messages of any rows sent before it.
const OutputStep kMsmOutputs[] = {{1000, 0}, {1006, 13}, {1033, 31}, {1230, 13}, {1074, 1},
                                  {1084, 1}, {1094, 1},  {1104, 1},  {1114, 1},  {1124, 1}};
const OutputStep kRtcm3Outputs[] = {{1000, 0}, {1004, 1}, {1006, 13}, {1012, 1}, {1033, 31}};
// Row 0 sends the RT2 form of the all-off command, so it must come first here and in the DGPS
// table below. It addresses the RT2 group only.
const OutputStep kRtcm2RtkOutputs[] = {{0, 0}, {18, 1}, {23, 31}, {24, 13}};
const OutputStep kRtcm2DgpsOutputs[] = {{0, 0}, {1, 1}, {3, 30}, {31, 1}};
// Message 0 is an ordinary row here: SetCmrOutput has no special number and sends it with ON and
// its period like the others.
const OutputStep kCmrOutputs[] = {{0, 1}, {1, 30}, {2, 30}, {3, 1}};
// Indexed directly by the format choices 0 to 2, so the order matters.
const int kOrbaScenarios[] = {4, 100, 101};

// Sends the rows in table order and stops at the first failure; rows already sent are not undone.
// N is deduced from the array, so a row can be added without changing a count.
template <typename Step, std::size_t N, typename Send> bool Each(const Step (&steps)[N], Send send) {
    for (const Step& step : steps)
        if (!send(step))
            return false;
    return true;
}

} // namespace

// The format is the page's choice, not a FormatWord code: 1 selects scenario 100 here, while
// FormatWord(1) is RT2.
bool ZebGpsCom::SetBaseMessageTypes(int format) {
    // Held over the whole set, so another sequence that takes this lock cannot put its commands
    // between the rows.
    std::lock_guard lock(commandLock_);
    const auto rtcm = [this](const TypeStep& s) { return SetRtcmType(s.a, s.b); };
    switch (format) {
    case 0:
    case 1:
    case 2:
        // Choice 1 sends "$PZEBS,RNX,TYP,100,1,31".
        return SetOrbaType(kOrbaScenarios[format], 1, 31);
    case 4:
        return Each(kRtcm3Types, rtcm);
    case 5:
        return Each(kRtcm2RtkTypes, rtcm);
    case 6:
        return Each(kRtcm2DgpsTypes, rtcm);
    case 7:
        return Each(kCmrTypes, [this](const TypeStep& s) { return SetCmrType(s.a, s.b); });
    default:
        return true; // RTCM 3 MSM and unknown choices need no message types
    }
}

// Takes the format before the port, while SetOrbaOutput, SetRtcmOutput and SetCmrOutput take the
// port first. The numbering of the formats is that of SetBaseMessageTypes, but choice 3 has work
// to do only here.
bool ZebGpsCom::SetBaseOutput(int format, int port) {
    std::lock_guard lock(commandLock_);
    const auto rtcm = [this, port](const OutputStep& s) { return SetRtcmOutput(port, s.message, s.period); };
    switch (format) {
    case 0:
    case 1:
    case 2:
        return SetOrbaOutput(port, kOrbaScenarios[format], 1.0f, 31);
    case 3:
        // On port 0 this starts with "$PZEBS,RT3,ALL,A,OFF", followed by
        // "$PZEBS,RT3,1006,A,ON,13.00" and the remaining rows.
        return Each(kMsmOutputs, rtcm);
    case 4:
        return Each(kRtcm3Outputs, rtcm);
    case 5:
        return Each(kRtcm2RtkOutputs, rtcm);
    case 6:
        return Each(kRtcm2DgpsOutputs, rtcm);
    case 7:
        // CMR rows need their own sender, since SetRtcmOutput would read the numbers 0 to 3 as RT2
        // messages.
        return Each(kCmrOutputs, [this, port](const OutputStep& s) { return SetCmrOutput(port, s.message, s.period); });
    default:
        return true;
    }
}

bool ZebGpsCom::QueryReferenceReceiver(std::string& maker, uint8_t& flag) {
    if (!AnyReply(CommandText("$PZEBQ,RCP,REF"), ReplyWait()))
        return false;
    const ReferenceReceiverReply reply = reader_.ReferenceReceiver();
    maker = reply.makerCode;
    flag = reply.flag;
    return true;
}

bool ZebGpsCom::SetReferenceReceiver(const std::string& maker, int flag) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(maker, 31, L"The reference receiver", field, reason))
        return Refuse(reason);
    ClearCommandError();
    // A nonzero flag is sent as 1, so the field holds only 0 or 1.
    return SetCommand(CommandText("$PZEBS,RCP,REF,%s,%d", field.c_str(), flag == 0 ? 0 : 1), ReplyWait());
}
