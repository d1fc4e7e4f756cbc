// The UHF radio on one of the receiver's ports: model, power, channel table and parameters.
#include "app/receiver/zeb_command_text.h"
#include "app/receiver/zeb_gps_com.h"

#include <cstring>

using zeb::CommandText;
using zeb::PortLetter;

namespace {

// Port indexes the radio commands accept. The list goes to PortLetter with each index, so the
// radio functions make no port check of their own.
constexpr std::initializer_list<int> kRadioPorts = {0, 1, 3, 5};
// Not used as plain milliseconds: it passes through Wait(), so 35000 becomes 7000 ms when
// replyWaitMs is 2000.
constexpr uint32_t kRadioWait = 35000;

// The model field of a radio model code; null for a code without one (8, or out of range).
const char* ModelWord(int code) {
    // The position in the table is the model code, and the null entry at 8 keeps NONE at 9. Codes
    // 2 and 3 give the same word, so a word cannot be turned back into one code.
    static const char* const kWords[] = {"KVM", "KVN", "KVQ", "KVQ", "QUR", "KVP", "LFE", "LFA", nullptr, "NONE"};
    return code >= 0 && code <= 9 ? kWords[code] : nullptr;
}

// An index outside 0 to 5 gives an empty text, not null, so the field stays empty in the command
// and the fields after it keep their places. Index 3 gives 9600, index 6 gives nothing.
const char* AirSpeedWord(int index) {
    static const char* const kSpeeds[] = {"4800", "7600", "8000", "9600", "16000", "19200"};
    return index >= 0 && index <= 5 ? kSpeeds[index] : "";
}

// Here a level out of range falls back to LOW, where AirSpeedWord would leave the field empty.
const char* PowerLevelWord(int level) {
    static const char* const kLevels[] = {"LOW", "MED", "HIG", "OFF"};
    return level >= 0 && level <= 3 ? kLevels[level] : "LOW";
}

// ",<scrambler>,<fec>" with the setting a radio does not have (2) left empty; nothing when neither.
std::string Tail(int fec, int scrambler) {
    // The arguments come as fec, scrambler but are written the other way round. Both commas are
    // kept so that each setting stays in its place: fec 1 with scrambler 2 gives ",,1", and fec 2
    // with scrambler 0 gives ",0,".
    if (fec == 2 && scrambler == 2)
        return {};
    std::string tail = ",";
    if (scrambler != 2)
        tail += scrambler ? "1" : "0";
    tail += ",";
    if (fec != 2)
        tail += fec ? "1" : "0";
    return tail;
}

} // namespace

bool ZebGpsCom::SetRadioOn() {
    return SetCommand(CommandText("$PZEBS,RDP,ON"), ReplyWait());
}

bool ZebGpsCom::SetRadioOff() {
    return SetCommand(CommandText("$PZEBS,RDP,OFF"), ReplyWait());
}

// Code 9 is accepted here and sends NONE, while SetRadioParameters takes only codes 0 to 7.
bool ZebGpsCom::SetRadioType(int port, int model) {
    const char* word = ModelWord(model);
    if (!word)
        return false;
    return SetCommand(CommandText("$PZEBS,RDP,TYP,%s,%s", PortLetter(port, kRadioPorts), word), ReplyWait());
}

// The model comes as free text instead of a code, so it is checked by CommandField and not looked
// up in ModelWord. The command has a fixed D where SetRadioType puts a port letter.
bool ZebGpsCom::SetRadioTypeD(const std::string& model) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(model, 255, L"The radio model", field, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,RDP,TYP,D,%s", field.c_str()), ReplyWait());
}

bool ZebGpsCom::SetRadioTypeA(const std::string& model) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(model, 255, L"The radio model", field, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,RDP,TYP,A,%s", field.c_str()), ReplyWait());
}

// The TYP, CHT and PAR questions all wait for the same Rdp reply and read the same Radio() record;
// this one takes only the model from it.
bool ZebGpsCom::QueryRadioType(int port, int& model) {
    if (!LinkExchange(CommandText("$PZEBQ,RDP,TYP,%s", PortLetter(port, kRadioPorts)), LinkReply::Rdp,
                      Wait(kRadioWait)))
        return false;
    model = reader_.Links().Radio().model;
    return true;
}

// Sends the same question as QueryRadioChannels and keeps just the count, for callers without
// buffers for the tables.
bool ZebGpsCom::QueryRadioChannelTable(int port, int& count) {
    if (!LinkExchange(CommandText("$PZEBQ,RDP,CHT,%s", PortLetter(port, kRadioPorts)), LinkReply::Rdp,
                      Wait(kRadioWait)))
        return false;
    count = reader_.Links().Radio().channelCount;
    return true;
}

// Each of the two buffers must have room for 1024 bytes: the full arrays are copied whatever the
// channel count is, and no size is passed in.
bool ZebGpsCom::QueryRadioChannels(int port, int& count, char* table1, char* table2) {
    if (!LinkExchange(CommandText("$PZEBQ,RDP,CHT,%s", PortLetter(port, kRadioPorts)), LinkReply::Rdp,
                      Wait(kRadioWait)))
        return false;
    const RadioReply radio = reader_.Links().Radio();
    // Callers size their buffers by this number, so a change of the record has to stop the build
    // instead of overrunning them.
    static_assert(sizeof radio.frequencies1 == 1024 && sizeof radio.frequencies2 == 1024);
    count = radio.channelCount;
    std::memcpy(table1, radio.frequencies1, sizeof radio.frequencies1);
    std::memcpy(table2, radio.frequencies2, sizeof radio.frequencies2);
    return true;
}

bool ZebGpsCom::QueryRadioParameters(int port, RadioReply& reply) {
    if (!LinkExchange(CommandText("$PZEBQ,RDP,PAR,%s", PortLetter(port, kRadioPorts)), LinkReply::Rdp,
                      Wait(kRadioWait)))
        return false;
    reply = reader_.Links().Radio();
    return true;
}

bool ZebGpsCom::QueryRadioParametersEx(int port, int (&values)[9]) {
    RadioReply r;
    if (!QueryRadioParameters(port, r))
        return false;
    // The order of this list is what callers index by: values[0] is the model, values[3] the
    // channel, values[8] the modulation. New entries must not shift the old ones.
    const int read[9] = {r.model,    r.powerState, r.airSpeed,  r.channel,   r.powerLevel,
                         r.protocol, r.powerMode,  r.bandwidth, r.modulation};
    std::memcpy(values, read, sizeof read);
    return true;
}

// Builds the PAR command in one of three shapes chosen by the model: channel only, the full set of
// fields, or the full set with the scrambler and FEC tail.
bool ZebGpsCom::SetRadioParameters(int port, int model, int airSpeed, int channel, int powerLevel, int protocol,
                                   int powerMode, int fec, int scrambler) {
    if (model < 0 || model > 7)
        return false; // no parameter command for that model
    const char* letter = PortLetter(port, kRadioPorts);
    const int receiver = reader_.ReceiverModel();
    // Only these receivers switch the radio on port D by themselves.
    const bool hasPowerMode = port == 3 && (receiver == 4 || receiver == 5 || receiver == 9 || receiver == 10);
    // For other ports and receivers the mode is an empty text, which leaves the field blank but
    // present. Where it applies, 1 means MAN and other values mean AUT.
    const char* mode = hasPowerMode ? (powerMode == 1 ? "MAN" : "AUT") : "";
    // Protocol numbers outside 1 to 8 are sent as 0 instead of being refused.
    const int proto = protocol >= 1 && protocol <= 8 ? protocol : 0;
    std::string command;
    // Models 4, 6 and 7 send the channel alone and ignore the remaining settings; model 5 has the
    // full fields but no tail.
    switch (model) {
    case 4:
        command = CommandText("$PZEBS,RDP,PAR,%s,QUR,%d", letter, channel);
        break;
    case 6:
        command = CommandText("$PZEBS,RDP,PAR,%s,LFE,%d", letter, channel);
        break;
    case 7:
        command = CommandText("$PZEBS,RDP,PAR,%s,LFA,%d", letter, channel);
        break;
    case 5:
        command = CommandText("$PZEBS,RDP,PAR,%s,KVP,%d,%s,%d,%s,%s", letter, channel, mode, proto,
                              AirSpeedWord(airSpeed), PowerLevelWord(powerLevel));
        break;
    default:
        // Reached for models 0 to 3, so ModelWord cannot be null. Port 3 on receiver 4 with model
        // 0, channel 2, mode 1, protocol 1, air speed 3, level 2, fec 1 and scrambler 0 ends in
        // KVM,2,MAN,1,9600,HIG,0,1.
        command = CommandText("$PZEBS,RDP,PAR,%s,%s,%d,%s,%d,%s,%s%s", letter, ModelWord(model), channel, mode, proto,
                              AirSpeedWord(airSpeed), PowerLevelWord(powerLevel), Tail(fec, scrambler).c_str());
        break;
    }
    return SetCommand(command, Wait(kRadioWait));
}
