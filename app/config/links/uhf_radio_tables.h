// The UHF radio tables: the radio types the Radio page offers, the link protocols and air-link speeds
// of each radio, and the port the radio hangs on. Texts are the radios' own, as they stand
// ("TRANPARENT FST"). The receiver is the store of every radio setting; these tables only show and
// name its codes.
#pragma once

#include <string>
#include <vector>

enum UhfRadioType {
    kUhfKvm = 0,
    kUhfKvn = 1,
    kUhfKvqRover = 2,
    kUhfKvqMicro = 3,
    kUhfQuorin = 4,
    kUhfDorvo = 5,
    kUhfLicenseFreeEurope = 6,
    kUhfLicenseFreeAmerica = 7,
    kUhfSatelEasy = 8,
    kUhfNone = 9,
    kUhfUnknown = 10,
    kUhfAutomatic = 11,
};

struct UhfRadioTypeEntry {
    const wchar_t* text;
    int type;
};
// In the Radio page's order; Quorin only for an external receiver.
extern const std::vector<UhfRadioTypeEntry> UhfRadioTypeTable;

// One row of a radio list: the text shown and the code sent.
struct RadioOption {
    const wchar_t* text;
    int code;
};
extern const std::vector<RadioOption> RadioProtocolTable;    // KVN, KVQ Rover, KVQ Micro
extern const std::vector<RadioOption> RadioFormatTable;      // KVM
extern const std::vector<RadioOption> RadioFormatTableShort; // Dorvo
extern const std::vector<RadioOption> AirLinkSpeedTable;     // KVN, KVQ Rover, KVQ Micro
extern const std::vector<RadioOption> AirLinkSpeedTable3;    // KVM
// Dorvo: "7600" is sent as code 3 and "9600" as 5, which the other radios read as 9600 and 19200;
// the codes are kept as the radio's list has them.
extern const std::vector<RadioOption> AirLinkSpeedTable3B;

// The protocol and speed lists of a radio type; empty for types without them.
const std::vector<RadioOption>& ProtocolListFor(int type);
const std::vector<RadioOption>& SpeedListFor(int type);
// Types with protocol, speed and sensitivity (0 to 3 and 5); types with FEC and scrambler (0 to 3).
bool HasLinkSettings(int type);
bool HasFecAndScrambler(int type);
// Channels are numbered from 1 for KVN and the two KVQ, from 0 otherwise.
int FirstChannelNumber(int type);
// The channel count used when the receiver reports no channel table.
int DefaultChannelCount(int type);
// "%d  %.4fMHz": channel number and frequency.
std::wstring ChannelText(int number, double megahertz);
// "Low", "Medium", "High", "Off" for sensitivity 0 to 3.
const wchar_t* SensitivityText(int sensitivity);

// The receiver port of the radio: 0 A, 1 B, 3 D.
int UhfRadioPort(bool externalReceiver, int type, bool rover, int receiverModel);
