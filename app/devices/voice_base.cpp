/*
 * Fetches single sound pieces from one concatenated file by way of an index of offsets and
 * lengths, and names the file for each piece. ReadPieceIndex decodes the index first; ExtractPiece
 * then cuts from a base held in memory, while ReadPiece reads from an open file. Both check the
 * entry with Fits and the bytes with Playable before handing anything over, and both leave the
 * output empty on failure.
 */
#include "app/devices/voice_base.h"

#include "platform/sound/wav_reader.h"

namespace voice {

namespace {

// The caller must ensure that four bytes exist from `at` on. The casts through unsigned char stop
// bytes of 0x80 and above from spreading sign bits into the result; the bytes 10 27 00 00 in
// hexadecimal give 10000.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

bool Fits(const PieceIndex& index, int piece, std::uint64_t baseSize) {
    if (piece < 0 || piece >= kPieceCount)
        return false;
    const PieceEntry& e = index[static_cast<std::size_t>(piece)];
    // The sum is made in 64 bits: in 32 bits, offset 4294967295 with length 1 would wrap to 0 and
    // pass.
    return std::uint64_t{e.offset} + e.length <= baseSize;
}

bool Playable(std::string_view bytes) {
    sound::WavFormat format;
    return sound::ReadWavHeader(bytes, format);
}

// The unit words in their three forms, by the first piece of each.
const wchar_t* UnitWord(int first) {
    switch (first) {
    case kKilometre:
        return L"kilometer";
    case kMile:
        return L"mile";
    case kMetre:
        return L"meter";
    case kCentimetre:
        return L"centimeter";
    default:
        return nullptr;
    }
}

} // namespace

PieceIndex ReadPieceIndex(std::string_view indexFile) {
    PieceIndex index{};
    // Only whole records are read: a file of 20 bytes fills two entries, and its last four bytes
    // are ignored.
    for (std::size_t n = 0; n < index.size() && (n + 1) * 8 <= indexFile.size(); ++n)
        index[n] = {Le32(indexFile, n * 8), Le32(indexFile, n * 8 + 4)};
    return index;
}

std::wstring PieceFileName(int piece) {
    static const wchar_t* const kDirections[] = {L"east",  L"west", L"north", L"south",
                                                 L"right", L"left", L"in",    L"out"};
    if (piece >= 0 && piece <= 100)
        return std::to_wstring(piece) + L".wav";
    // Pieces 101 to 107 share this one name, so a file name alone does not identify the piece.
    if (piece >= kTurnLeft && piece < kKilometre)
        return L"indexText.wav";
    if (piece == kPoint)
        return L"dot.wav";
    if (piece == kLeadIn)
        return L"nil.wav";
    if (piece >= kEast && piece <= kOut)
        return std::wstring(kDirections[piece - kEast]) + L".wav";
    // Units: singular, the form after 2 to 4 ("sv"), plural. Foot and inch are irregular.
    static const wchar_t* const kFeet[] = {L"foot.wav", L"feetv.wav", L"feet.wav"};
    static const wchar_t* const kInches[] = {L"inch.wav", L"inchesv.wav", L"inches.wav"};
    if (piece >= kFoot && piece < kFoot + 3)
        return kFeet[piece - kFoot];
    if (piece >= kInch && piece < kInch + 3)
        return kInches[piece - kInch];
    for (int first : {kKilometre, kMile, kMetre, kCentimetre}) {
        // Piece 126 lies 2 past kMetre and takes the third ending: "meters.wav".
        if (piece >= first && piece < first + 3) {
            static const wchar_t* const kEndings[] = {L".wav", L"sv.wav", L"s.wav"};
            return std::wstring(UnitWord(first)) + kEndings[piece - first];
        }
    }
    return L"";
}

bool ExtractPiece(std::string_view base, const PieceIndex& index, int piece, std::string& bytes) {
    bytes.clear();
    if (!Fits(index, piece, base.size()))
        return false;
    const PieceEntry& e = index[static_cast<std::size_t>(piece)];
    // Fits has shown that the offset is within the base, so substr cannot throw here.
    const std::string_view cut = base.substr(e.offset, e.length);
    if (!Playable(cut))
        return false;
    bytes.assign(cut);
    return true;
}

bool ReadPiece(std::FILE* base, std::uint64_t baseSize, const PieceIndex& index, int piece, std::string& bytes) {
    bytes.clear();
    // The entry is checked against the file's size before anything is allocated for it.
    if (!Fits(index, piece, baseSize))
        return false;
    const PieceEntry& e = index[static_cast<std::size_t>(piece)];
    std::string read(e.length, '\0');
    // A short read counts as failure. The seek moves the file's position, so other users of the
    // same FILE must seek for themselves.
    if (std::fseek(base, static_cast<long>(e.offset), SEEK_SET) != 0 ||
        std::fread(read.data(), 1, read.size(), base) != read.size() || !Playable(read))
        return false;
    bytes = std::move(read);
    return true;
}

} // namespace voice
