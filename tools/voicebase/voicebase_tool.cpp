// The program's own reading and playing of voice bases, for the checks against sox:
//   voicebase_tool extract <device root> <Lang> <host folder>   every piece as the voice plays it,
//                                                               <n>.wav in the folder
//   voicebase_tool play <host wav file>                                through the sound player
// Exit status 0 on success, 1 on failure, 2 on a usage error.
#include "app/devices/voice_base.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/sound/sound_player.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

int Extract(const std::string& root, const std::string& language, const std::string& out) {
    if (!files::SetDeviceRoot(root))
        return 1;
    const std::wstring folder = files::VoiceBaseFolder();
    std::string index;
    if (!files::ReadBinaryFile(folder + Wide(language) + L"TTSBaseIndex.dat", index))
        return 1;
    std::FILE* base = files::OpenFile(folder + Wide(language) + L"TTSBase.dat", "rb");
    if (base == nullptr)
        return 1;
    std::fseek(base, 0, SEEK_END);
    const long size = std::ftell(base);
    const voice::PieceIndex pieces = voice::ReadPieceIndex(index);
    std::filesystem::create_directories(out);
    int status = size >= 0 ? 0 : 1;
    for (int n = 0; n < voice::kPieceCount && status == 0; ++n) {
        std::string bytes;
        if (!voice::ReadPiece(base, static_cast<std::uint64_t>(size), pieces, n, bytes)) {
            std::fprintf(stderr, "piece %d: not read\n", n);
            status = 1;
        }
        std::ofstream(out + "/" + std::to_string(n) + ".wav", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::fclose(base);
    return status;
}

int Play(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() || !sound::PlayWav(bytes, Wide(path)) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "extract" && argc == 5)
        return Extract(argv[2], argv[3], argv[4]);
    if (command == "play" && argc == 3)
        return Play(argv[2]);
    std::fprintf(stderr, "usage: voicebase_tool extract <root> <Lang> <folder> | play <wav>\n");
    return 2;
}
