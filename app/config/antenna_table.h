// The maker's antenna models that the antenna page offers, and how the page's choice becomes
// receiver commands. Heights, radii and offsets are in metres. The choice index of the "Antenna
// type" list: 0 "Unknown", 1 to 4 the table rows, 5 the receiver's own antenna (offered only with an
// external receiver, whose integrated antenna the receiver knows itself).
#pragma once

#include <string>
#include <vector>

class GpsCom;

struct AntennaModelInfo {
    const wchar_t* code; // the antenna name sent to the receiver
    const wchar_t* band; // shown after the code
    double radius;       // to the rim, where a slant height is measured
    double verticalOffset;
};

inline constexpr int kAntennaModelCount = 4;
extern const AntennaModelInfo AntennaModelTable[kAntennaModelCount];

inline constexpr int kUnknownAntennaIndex = 0;
inline constexpr int kOwnAntennaIndex = 5;
inline constexpr wchar_t kUnknownAntennaName[] = L"UNKNOWN";
inline constexpr wchar_t kOwnAntennaName[] = L"Veltra G1/G2";

// The list texts in choice order: "Unknown", "KTR205 (L1 GPS)" ..., then the own antenna when offered.
std::vector<std::wstring> AntennaChoiceTexts(bool offerOwnAntenna);

// The name, radius and offset of a choice; the own antenna leaves radius and offset as they were,
// and so does an index outside the list (the name too).
void GetAntennaChoice(int index, std::wstring& name, double& radius, double& verticalOffset);

// The choice a stored name gives: "UNKNOWN" 0, the own antenna 5, a model code its row; any other
// name gives `current`.
int AntennaIndexByName(const std::wstring& name, int current);

// Receiver models 9 and 10 take only a height: they have no antenna type and no antenna name.
inline bool TakesAntennaHeightOnly(int model) {
    return model == 9 || model == 10;
}

// What sending the antenna failed at: nothing, the height command, the name command.
enum class AntennaSendResult { Sent, HeightRefused, NameRefused };

// Sends the antenna of choice `index` to `receiver` of model `model`: the height (slant or
// vertical, metres), then the antenna name where the model takes one. A slant height of a table
// antenna or of "Unknown" goes with the antenna's geometry (its offset negated, as the receiver
// counts it downwards), so that the receiver reduces it to the phase centre itself.
AntennaSendResult SendAntenna(GpsCom& receiver, int model, double heightMetres, bool slant, int index);
