// What the simulated receiver knows of the maker's protocol: the words it answers to ("$PZEBQ," queries
// and "$PZEBS," settings), the output messages it streams each epoch, and the state those commands
// change. Everything lives in one table in receiver_protocol.cpp, one row per word, so that teaching
// the simulator a new command is adding a row.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/simreceiver/sim_track.h"

namespace simreceiver {

struct PortState {
    int baudCode = 5; // 0-9: 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200
    std::string flow; // "", "ON" or "OFF" as last set
    int mode = 232;   // 232 or 422
};

// Output messages enabled on one port: message word and period in seconds, in the order enabled.
using OutputList = std::vector<std::pair<std::string, double>>;

// The correction links: the modem, the direct IP server, the NTRIP caster and the UHF radios.
struct LinkState {
    std::string modemState = "OFF"; // OFF, ON, INIT, DIALING, ONLINE
    std::string pin, phone, accessPoint, login, password;
    char protocol = '0'; // '0' CSD, '1' GPRS
    char ipProtocol = '0';
    char kvn = 'N';
    std::string dipHost, dipLogin, dipPassword;
    int dipPort = 0;
    std::string casterHost, casterLogin, casterPassword, mountPoint;
    int casterPort = 0, casterType = 0;
    // The caster's source table, served through the receiver.
    std::string sourceTable = "SOURCETABLE 200 OK\r\nCAS;caster.example;2101;SIM;Veltra;0;DEU;52.5;13.4\r\n"
                              "STR;SIM1;Berlin;RTCM 3.2;1004(1),1006(10);2;GPS;SIM;DEU;52.52;13.40;0;0;sim;none;N;N;9600;\r\n"
                              "STR;SIM2;Potsdam;RTCM 3.2;1074(1);2;GPS+GLO;SIM;DEU;52.40;13.06;1;1;sim;none;B;Y;4800;\r\n"
                              "ENDSOURCETABLE\r\n";
    bool loadFails = false; // the last fetch of the caster's table failed
    // What a dialled call reports to the modem queries that follow "$PZEBS,MDM,DAL": one state word
    // per query (DIALING, ONLINE, OFF...), the last one repeated; "SILENT" answers nothing. Empty: the
    // call is on line at the first query.
    std::vector<std::string> modemScript;
    bool channelTable = true; // the radios report a channel table
    bool radioOn = false;
    struct Radio {
        std::string model = "NONE";
        int channel = 0, protocol = 0;
        std::string powerMode = "AUT", airSpeed = "9600", level = "LOW";
    } radios[6]; // by port index A..F
};

// The receiver's own settings; set commands change them and queries report them.
struct ReceiverState {
    int ownPort = 0;        // port index (A 0 .. F 5) the simulator's line is wired to
    PortState ports[6];     // A to F
    OutputList outputs[11]; // by port index; 10 is port O
    int npt[2] = {0, 1};
    int model = 5; // receiver model the identification reply announces (see RidFields)
    std::string receiverVersion = "4.20";
    std::string systemFirmware = "S4.20.17";
    std::string gnssFirmware = "G5.01.03";
    bool vxcOn = false;
    std::string vxcDatum;
    bool localDatum = false; // DTM names a local datum ("999")
    bool antennaConnected = true;
    bool antennaShorted = false;
    double obiValue = 0.5;
    int obiCount = 0;           // grows by one with every OBI sentence
    int remainingSeconds = 120; // start of the WTI count-down
    LinkState links;
    // Engine, antenna and recording settings by command word, as their queries report them.
    std::map<std::string, std::string> settings = {
        {"GPS", "ON"}, {"GLO", "ON"}, {"SBA", "OFF"}, {"QZS", "OFF"}, {"CFG", "DSL"}, {"PEM", "10"},
        {"MEM", "0"},  {"DRI", "1.00"}, {"REC", "N"}, {"ANH", "0.000,V"}, {"ANR", "ON"}, {"ANP", "NONE"},
        {"STI", "0001"}, {"DYN", "0"}, {"LCS", "OFF"}, {"BAS", "A,RT3"}, {"CPD,MOD", "ROV,0"},
        {"CPD,POS", "5230.0000000,N,01324.0000000,E,+00034.500"}, {"RCP,REF", ",0"}, {"FIL,CUR", "NONE"},
        {"FIL,PTH", "\\RAW"}, {"NRC", "OFF"}, {"NRC,FIL", ""}, {"OCC", "0,0,,"}, {"ATL", "OFF,0,N"},
        {"BRD", "OFF,0"}, {"BTH", "NONE"}};
    // Devices the receiver's own Bluetooth scan finds: name and address.
    std::vector<std::pair<std::string, std::string>> bluetoothDevices = {{"Rover A", "(0011A2B3C4D5)"},
                                                                         {"Rover B", "(0011A2B3C4D6)"}};
    std::vector<std::string> bluetoothNetwork; // devices added with "$PZEBS,BTH,NET,ADD"
    bool bluetoothLinkUp = false;              // the long-range link to the devices added is up
};

// Puts a named radio set-up into the state: "port-d" (a KVQ radio on port D), "powered-no-type" (a
// radio on port B that is switched on but names no type), "no-channel-table", "micro" (model 10 with
// a KVQ Micro on port D). False for another name.
bool ApplyRadioPreset(const std::string& name, ReceiverState& state, int& model);
// "name=ADDRESS;name=ADDRESS;..." as the devices the receiver's Bluetooth scan finds; false when an
// entry has no "=".
bool ParseBluetoothDeviceList(const std::string& text, ReceiverState& state);

// Baud rate of a baud code (0-9) and back; 0 / -1 when there is none.
int BaudForCode(int code);
int CodeForBaud(int baud);
// Port index of a letter of the port table (A-F, H, M, O, T, U); -1 for other letters.
int PortIndex(char letter);
char PortLetter(int index);

// The identification reply fields after "$PZEBR,RID," that make the driver see the given model
// (0 to 10); false for other models.
bool RidFields(int model, std::string& fields);

// The firmware banner (four lines, each ending CR LF), printed at power-up and on "$PZEBQ,VERSION".
std::string Banner(const ReceiverState& state);

// Answer to one command line (CR LF removed): the reply sentences to send, and a new baud rate for the
// simulator's own port that takes effect after the replies went out (0: unchanged). Lines that are no
// command of ours (not "$PZEBQ," or "$PZEBS,") give no reply at all; a command we do not know, a bad
// argument or a wrong checksum gives "$PZEBR,NAK".
struct CommandResult {
    bool recognised = false;
    std::vector<std::string> replies;
    int newBaudRate = 0;
};
CommandResult HandleCommand(std::string_view line, ReceiverState& state);

// True when the word is an output message that the NME command may name.
bool IsOutputMessage(std::string_view word);

// The sentences of one epoch for the messages in `due`, in the order the receiver sends them (GGA and
// ZDA first, the vector sentence last). Messages without a sentence of ours (POS, GSV, RMC...) give nothing.
std::vector<std::string> EpochSentences(const TrackEpoch& epoch, ReceiverState& state,
                                        const std::vector<std::string>& due);

} // namespace simreceiver
