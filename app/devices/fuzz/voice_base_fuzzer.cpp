// A voice base on arbitrary bytes: the first 1,088 bytes are the index file, the rest the base file.
// Every piece cut out lies inside the base where its entry says, is a WAV the player takes, and is
// the same whether cut from memory or read from the open file; nothing else is cut out.
#include "app/devices/voice_base.h"
#include "platform/sound/wav_reader.h"
#include "tests/support/fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz_support::Check;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view indexFile = bytes.substr(0, voice::kIndexBytes);
    const std::string base(bytes.size() > voice::kIndexBytes ? bytes.substr(voice::kIndexBytes) : "");
    const voice::PieceIndex index = voice::ReadPieceIndex(indexFile);

    std::FILE* file = base.empty() ? nullptr : fmemopen(const_cast<char*>(base.data()), base.size(), "rb");
    for (int n = -1; n <= voice::kPieceCount; ++n) {
        std::string piece;
        const bool cut = voice::ExtractPiece(base, index, n, piece);
        if (!cut) {
            Check(piece.empty());
        } else {
            const voice::PieceEntry& e = index[static_cast<std::size_t>(n)];
            Check(std::uint64_t{e.offset} + e.length <= base.size());
            Check(piece == std::string_view(base).substr(e.offset, e.length));
            sound::WavFormat format;
            Check(sound::ReadWavHeader(piece, format));
        }
        if (file != nullptr) {
            std::string read;
            Check(voice::ReadPiece(file, base.size(), index, n, read) == cut);
            Check(read == piece);
        }
    }
    if (file != nullptr)
        std::fclose(file);
    return 0;
}
