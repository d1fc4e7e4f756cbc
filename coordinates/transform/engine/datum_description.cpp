/*
 * Works out from a datum's name how its positions are to be shifted. ShiftDescriptionTokens cuts
 * out the description after the equals sign, and ShiftMethodOf classifies it by its first token,
 * asking the library's reference frame list. DatumGridKindOf is independent of both and searches
 * the whole name for keywords.
 */
#include "coordinates/transform/engine/datum_description.h"

#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/projection.h"
#include "coordinates/transform/engine/reference_frame.h"

namespace krav {

std::vector<std::string> ShiftDescriptionTokens(const std::string& ansiName) {
    std::vector<std::string> tokens;
    size_t equals = ansiName.find('=');
    if (equals == std::string::npos)
        return tokens;
    size_t end = ansiName.find('~', equals + 1);
    std::string description =
        ansiName.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
    if (description.empty())
        return tokens;
    size_t start = 0;
    // "a,b," yields "a" and "b": after the last comma start equals the size and the loop ends.
    // ",b" yields an empty token and "b".
    while (start < description.size()) {
        size_t comma = description.find(',', start);
        if (comma == std::string::npos) {
            tokens.push_back(description.substr(start));
            break;
        }
        tokens.push_back(description.substr(start, comma - start));
        start = comma + 1;
    }
    return tokens;
}

// The first token decides alone and is upper-cased before both comparisons, so "ntv2,file.gsb"
// also selects NTv2. An empty first token skips the frame lookup and gives 255.
int ShiftMethodOf(const std::string& ansiName) {
    std::vector<std::string> tokens = ShiftDescriptionTokens(ansiName);
    if (tokens.empty())
        return KRAV_SHIFT_SEVEN_PARAMETERS;
    const std::string first = UpperAscii(tokens[0]);
    if (first == "NTV2")
        return KRAV_SHIFT_NTV2;
    CKRAVTerrestrialReferenceFrameList* list = CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
    if (!first.empty() && list->GetTRFByName(FromAnsi(first).c_str()) != nullptr)
        return KRAV_SHIFT_CHAIN;
    return 255;
}

int DatumGridKindOf(const std::string& ansiName) {
    const std::string name = UpperAscii(ansiName);
    auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
    const bool northAmerican = has("NORTH") && has("AMERICAN");
    // Tested before the 83 keywords, so a name holding both "NAD27" and "NAD83" is classed as
    // NADCON unless it also contains "NTV2".
    if ((has("NAD27") || (northAmerican && has("27"))) && !has("NTV2"))
        return KRAV_GRID_NADCON;
    if ((has("NAD83") || (northAmerican && has("83"))) && !has("HARN") && !has("HPGN") && !has("CORS") && !has("TRANS"))
        return KRAV_GRID_HPGN;
    if (has("GR3DF97A"))
        return KRAV_GRID_GR3DF97A;
    return KRAV_GRID_NONE;
}

} // namespace krav
