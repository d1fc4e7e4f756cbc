/*
 * Translates between a list index, a stored antenna name and the antenna's geometry, and sends the
 * result to the receiver. The index ties it together: the list texts, GetAntennaChoice and
 * AntennaIndexByName all count table row n as choice n + 1, with "Unknown" before the rows and the
 * own antenna after them.
 */
#include "app/config/antenna_table.h"

#include "app/receiver/gps_com.h"

// Row order is choice order, so moving a row changes what a kept index means. A new row also
// shifts the own antenna's list position, and kOwnAntennaIndex must stay kAntennaModelCount + 1.
const AntennaModelInfo AntennaModelTable[kAntennaModelCount] = {
    {L"KTR205", L"(L1 GPS)", 0.105, 0.041},
    {L"ZEB407310", L"(L1 GPS/GLONASS)", 0.095, 0.048},
    {L"ZEB407311", L"(L1/L2/L5 GPS/GLONASS/GALILEO)", 0.095, 0.048},
    {L"QRN407520", L"(L1/L2 GPS/GLONASS)", 0.092, 0.052},
};

namespace {

// The driver's height method codes.
constexpr int kVerticalMethod = 0;
constexpr int kSlantMethod = 1;

} // namespace

std::vector<std::wstring> AntennaChoiceTexts(bool offerOwnAntenna) {
    std::vector<std::wstring> texts{L"Unknown"};
    for (const AntennaModelInfo& row : AntennaModelTable)
        texts.push_back(std::wstring(row.code) + L" " + row.band);
    if (offerOwnAntenna)
        texts.push_back(kOwnAntennaName);
    return texts;
}

void GetAntennaChoice(int index, std::wstring& name, double& radius, double& verticalOffset) {
    if (index == kUnknownAntennaIndex) {
        name = kUnknownAntennaName;
        radius = 0;
        verticalOffset = 0;
    } else if (index >= 1 && index <= kAntennaModelCount) {
        // Choice 2 reads row 1: ZEB407310, radius 0.095, offset 0.048.
        const AntennaModelInfo& row = AntennaModelTable[index - 1];
        name = row.code;
        radius = row.radius;
        verticalOffset = row.verticalOffset;
    } else if (index == kOwnAntennaIndex) {
        name = kOwnAntennaName;
    }
}

int AntennaIndexByName(const std::wstring& name, int current) {
    if (name == kUnknownAntennaName)
        return kUnknownAntennaIndex;
    if (name == kOwnAntennaName)
        return kOwnAntennaIndex;
    for (int row = 0; row < kAntennaModelCount; ++row)
        if (name == AntennaModelTable[row].code)
            return row + 1;
    return current;
}

AntennaSendResult SendAntenna(GpsCom& receiver, int model, double heightMetres, bool slant, int index) {
    std::wstring name;
    double radius = 0, offset = 0;
    GetAntennaChoice(index, name, radius, offset);
    const bool heightOnly = TakesAntennaHeightOnly(model);
    const bool ownAntenna = index == kOwnAntennaIndex;
    bool sent;
    // With choice 1 and a slant height of 1.5 m the call is SetAntenna(1.5, 0.105, -0.041). The
    // own antenna has no geometry here, so its slant height goes as a plain height with the method
    // code.
    if (!heightOnly && slant && !ownAntenna)
        sent = receiver.SetAntenna(heightMetres, radius, 0.0 - offset); // no "-0.0000" for none
    else
        sent = receiver.SetAntennaHeight(heightMetres, slant ? kSlantMethod : kVerticalMethod);
    if (!sent)
        return AntennaSendResult::HeightRefused;
    if (!heightOnly && !ownAntenna && !receiver.SetAntennaName(name))
        return AntennaSendResult::NameRefused;
    return AntennaSendResult::Sent;
}
