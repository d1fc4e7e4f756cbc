// Writes a PCM WAV file (RIFF "WAVE", a "fmt " chunk of 16 bytes, one "data" chunk; little-endian
// fields, 16-bit signed samples interleaved by channel). The samples go to a temporary file beside
// the target (".<name>.part"); Commit completes the header, syncs and renames the file to its
// name, so a recording that dies on the way never leaves a half file under that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sound {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter(); // an uncommitted file is removed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Starts the temporary file of `hostPath`; false when it cannot be created.
    bool Open(const std::string& hostPath, int sampleRate, int channels);
    // Appends whole frames (frames x channels samples); false on a write error.
    bool Append(const std::int16_t* samples, std::size_t frames);
    // Completes the header and renames the file to its name; false (and no file) on any error.
    bool Commit();
    // Removes the temporary file.
    void Abandon();

    std::uint64_t Frames() const { return frames_; }
    bool IsOpen() const { return fd_ >= 0; }

    // The temporary name of a target: ".<name>.part" in the same folder.
    static std::string TemporaryPath(const std::string& hostPath);

private:
    bool WriteHeader();

    int fd_ = -1;
    std::string path_, temporary_;
    int sampleRate_ = 0, channels_ = 0;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

} // namespace sound
