// A voice base: one file of concatenated WAV pieces ("<Lang>TTSBase.dat") and its index
// ("<Lang>TTSBaseIndex.dat"): 136 records of two unsigned 32-bit little-endian integers, the byte
// offset and the byte length of piece n in the base file. Pieces 0 to 100 are the numbers, then the
// turn phrases, the fix kinds, the unit words (singular, form after 2 to 4, plural), the point, the
// lead-in and the direction words (see the constants below).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace voice {

inline constexpr int kPieceCount = 136;
inline constexpr std::size_t kIndexBytes = kPieceCount * 8;

// Pieces past the numbers.
inline constexpr int kTurnLeft = 101; // then turn right
inline constexpr int kFixKinds = 103; // fix status 1 to 5 at 103 to 107
inline constexpr int kKilometre = 108;
inline constexpr int kMile = 111;
inline constexpr int kPoint = 114;
inline constexpr int kLeadIn = 115;
inline constexpr int kEast = 116, kWest = 117, kNorth = 118, kSouth = 119;
inline constexpr int kRight = 120, kLeft = 121, kIn = 122, kOut = 123;
inline constexpr int kMetre = 124;
inline constexpr int kCentimetre = 127;
inline constexpr int kFoot = 130;
inline constexpr int kInch = 133;

struct PieceEntry {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
using PieceIndex = std::array<PieceEntry, kPieceCount>;

// The index from the first 1,088 bytes of an index file; records a short file lacks stay empty
// (an empty piece is no WAV and is never played).
PieceIndex ReadPieceIndex(std::string_view indexFile);

// The name of the temporary file a piece is played from ("25.wav", "indexText.wav", "meters.wav").
std::wstring PieceFileName(int piece);

// Cuts piece n out of a whole base file. False, with nothing taken, for a number outside 0..135, an
// entry passing the end of the base, or bytes that are not a RIFF/WAVE PCM file the player takes.
bool ExtractPiece(std::string_view base, const PieceIndex& index, int piece, std::string& bytes);
// The same from an open base file of `baseSize` bytes, reading only the piece.
bool ReadPiece(std::FILE* base, std::uint64_t baseSize, const PieceIndex& index, int piece, std::string& bytes);

} // namespace voice
