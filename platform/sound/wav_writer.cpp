/*
 * Writes 16-bit PCM to a temporary file beside the target and renames it only when it is complete,
 * so the target's name does not show a half-written recording. Open writes a header for zero
 * frames, Append adds samples behind it and counts them, and Commit writes the header again with
 * the final sizes. An open descriptor marks a file in progress. Abandon drops such a file, and
 * both Open and the destructor call it.
 */
#include "platform/sound/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace sound {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// write may take fewer bytes than asked, or be interrupted before taking any, so the loop goes on
// from where it stopped. A result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

WavWriter::~WavWriter() {
    // Does nothing after a successful Commit, which has cleared both the descriptor and the
    // temporary name.
    Abandon();
}

// The folder stays the same, so the later rename does not cross file systems: "/memos/a.wav" gives
// "/memos/.a.wav.part".
std::string WavWriter::TemporaryPath(const std::string& hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    return folder + "." + name + ".part";
}

bool WavWriter::Open(const std::string& hostPath, int sampleRate, int channels) {
    Abandon();
    if (sampleRate <= 0 || channels <= 0 || channels > 8)
        return false;
    path_ = hostPath;
    temporary_ = TemporaryPath(hostPath);
    sampleRate_ = sampleRate;
    channels_ = channels;
    frames_ = 0;
    failed_ = false;
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    // WriteHeader uses pwrite, which does not move the file position. Without the seek the first
    // samples would overwrite the header; for the same reason Commit can rewrite it after the
    // samples.
    if (!WriteHeader() || ::lseek(fd_, kHeaderBytes, SEEK_SET) != static_cast<off_t>(kHeaderBytes)) {
        Abandon();
        return false;
    }
    return true;
}

bool WavWriter::WriteHeader() {
    const std::uint64_t dataBytes = frames_ * static_cast<std::uint64_t>(channels_) * 2;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels_) * 2;
    std::vector<std::uint8_t> h;
    h.reserve(kHeaderBytes);
    for (char c : {'R', 'I', 'F', 'F'})
        h.push_back(static_cast<std::uint8_t>(c));
    // The RIFF size leaves out its own first 8 bytes: 40000 mono frames are 80000 data bytes and
    // give 80036.
    Put32(h, static_cast<std::uint32_t>(dataBytes + kHeaderBytes - 8));
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        h.push_back(static_cast<std::uint8_t>(c));
    Put32(h, 16);
    Put16(h, 1); // PCM
    Put16(h, static_cast<std::uint32_t>(channels_));
    Put32(h, static_cast<std::uint32_t>(sampleRate_));
    Put32(h, static_cast<std::uint32_t>(sampleRate_) * blockAlign);
    Put16(h, blockAlign);
    Put16(h, 16);
    for (char c : {'d', 'a', 't', 'a'})
        h.push_back(static_cast<std::uint8_t>(c));
    Put32(h, static_cast<std::uint32_t>(dataBytes));
    return ::pwrite(fd_, h.data(), h.size(), 0) == static_cast<ssize_t>(h.size());
}

bool WavWriter::Append(const std::int16_t* samples, std::size_t frames) {
    if (fd_ < 0 || failed_)
        return false;
    const std::size_t count = frames * static_cast<std::size_t>(channels_);
    // A data chunk's size is 32 bits: a recording stops growing before it would overflow.
    const std::uint64_t limit = (0xFFFFFFFFull - kHeaderBytes) / (static_cast<std::uint64_t>(channels_) * 2);
    // For mono the limit is (4294967295 - 44) / 2 = 2147483625 frames. A block refused here does
    // not set `failed_`, so what was recorded before it can still be committed.
    if (frames_ + frames > limit)
        return false;
    // The samples are laid out low byte first by hand, so the file does not depend on the host's
    // byte order.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        Put16(bytes, static_cast<std::uint16_t>(samples[i]));
    if (!WriteAll(fd_, bytes.data(), bytes.size())) {
        // Part of the block may already be in the file, so no more is taken and Commit will
        // refuse.
        failed_ = true;
        return false;
    }
    frames_ += frames;
    return true;
}

bool WavWriter::Commit() {
    if (fd_ < 0)
        return false;
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    const bool written = !failed_ && WriteHeader() && ::fsync(fd_) == 0;
    // Closed even after a failed write, so the descriptor does not leak. An error here counts too,
    // as some file systems report a late write error only on close.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!written || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        return false;
    }
    temporary_.clear();
    return true;
}

void WavWriter::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace sound
