/*
 * Answers, for a radio type, which options it has, how its channels are numbered and which port it
 * uses. The functions keep no state, and the list functions return references to tables that live
 * as long as the program. Several checks are ranges over UhfRadioType, so its numbering matters.
 */
#include "app/config/links/uhf_radio_tables.h"

#include "platform/text/format.h"

const std::vector<UhfRadioTypeEntry> UhfRadioTypeTable = {
    {L"Halcyra KVM", kUhfKvm},
    {L"Halcyra KVN", kUhfKvn},
    {L"Halcyra KVQ Rover", kUhfKvqRover},
    {L"Halcyra KVQ Micro", kUhfKvqMicro},
    {L"Quorin", kUhfQuorin},
    {L"Dorvo", kUhfDorvo},
    {L"License Free Europe", kUhfLicenseFreeEurope},
    {L"License Free America", kUhfLicenseFreeAmerica},
    {L"Satel Easy", kUhfSatelEasy},
    {L"None", kUhfNone},
};

// Code 2 is missing, so rows and codes differ: SATEL is row 2 but code 3. Users of the list must
// go by the code, not the row.
const std::vector<RadioOption> RadioProtocolTable = {
    {L"TRANSPARENT(w EOT)", 0}, {L"MOLVERAN 450S", 1}, {L"SATEL", 3},          {L"PellacorII/IIe", 4},
    {L"MV450S(HW)", 5},         {L"PELLACOR3", 6},     {L"TRANPARENT FST", 7}, {L"Dorvo", 8},
};
const std::vector<RadioOption> RadioFormatTable = {{L"TRANSPARENT", 0}, {L"MOLVERAN", 1}, {L"QLMB", 2}};
const std::vector<RadioOption> RadioFormatTableShort = {{L"TRANSPARENT", 0}, {L"QLMB", 2}};
const std::vector<RadioOption> AirLinkSpeedTable = {
    {L"4800", 0}, {L"8000", 2}, {L"9600", 3}, {L"16000", 4}, {L"19200", 5}};
const std::vector<RadioOption> AirLinkSpeedTable3 = {{L"4800", 0}, {L"9600", 3}, {L"19200", 5}};
const std::vector<RadioOption> AirLinkSpeedTable3B = {{L"4800", 0}, {L"7600", 3}, {L"9600", 5}};

namespace {

// A lasting object, because the list functions return references and a temporary would dangle.
const std::vector<RadioOption> kNoOptions;

bool IsKvnOrKvq(int type) {
    return type == kUhfKvn || type == kUhfKvqRover || type == kUhfKvqMicro;
}

} // namespace

const std::vector<RadioOption>& ProtocolListFor(int type) {
    if (IsKvnOrKvq(type))
        return RadioProtocolTable;
    if (type == kUhfKvm)
        return RadioFormatTable;
    if (type == kUhfDorvo)
        return RadioFormatTableShort;
    return kNoOptions;
}

const std::vector<RadioOption>& SpeedListFor(int type) {
    if (IsKvnOrKvq(type))
        return AirLinkSpeedTable;
    if (type == kUhfKvm)
        return AirLinkSpeedTable3;
    if (type == kUhfDorvo)
        return AirLinkSpeedTable3B;
    return kNoOptions;
}

// The range covers codes 0 to 3. Dorvo, code 5, is added by hand because Quorin, code 4, lies
// between and has no such settings.
bool HasLinkSettings(int type) {
    return (type >= kUhfKvm && type <= kUhfKvqMicro) || type == kUhfDorvo;
}

bool HasFecAndScrambler(int type) {
    return type >= kUhfKvm && type <= kUhfKvqMicro;
}

int FirstChannelNumber(int type) {
    return IsKvnOrKvq(type) ? 1 : 0;
}

int DefaultChannelCount(int type) {
    if (IsKvnOrKvq(type))
        return 32;
    if (type == kUhfLicenseFreeEurope)
        return 3;
    if (type == kUhfLicenseFreeAmerica)
        return 50;
    return 16;
}

// For example, channel 3 at 438.125 gives "3  438.1250MHz".
std::wstring ChannelText(int number, double megahertz) {
    return text::Format(L"%d  %.4f%ls", number, megahertz, L"MHz");
}

const wchar_t* SensitivityText(int sensitivity) {
    static const wchar_t* const kTexts[] = {L"Low", L"Medium", L"High", L"Off"};
    return sensitivity >= 0 && sensitivity <= 3 ? kTexts[sensitivity] : L"";
}

// The order of the checks matters: an internal radio is on port B whatever the type, and the two
// KVQ types have fixed ports before the rover flag is looked at.
int UhfRadioPort(bool externalReceiver, int type, bool rover, int receiverModel) {
    constexpr int kPortA = 0, kPortB = 1, kPortD = 3;
    if (!externalReceiver)
        return kPortB;
    if (type == kUhfKvqMicro)
        return kPortD;
    if (type == kUhfKvqRover)
        return kPortA;
    if (!rover)
        return kPortA;
    // Only an external rover gets here. KVN gives port A on model 10 and port D on model 9. An
    // unknown type gives D on both, so the port can change once the type is known.
    if (type == kUhfKvm || type == kUhfKvn || type == kUhfNone || type == kUhfUnknown || type == kUhfAutomatic)
        return receiverModel == 10 && (type == kUhfKvm || type == kUhfKvn) ? kPortA : kPortD;
    return kPortA;
}
