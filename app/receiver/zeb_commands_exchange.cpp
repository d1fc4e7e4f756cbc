// The exchange shapes that the command families share beyond the plain set command and query:
// any-reply queries, link-reply queries, the second wait of the long commands, refused texts.
// A second wait does not clear the flags again: the answer that follows an ACK often arrives with it.
#include "app/receiver/zeb_gps_com.h"

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
constexpr uint32_t kSlice = 200;
} // namespace

uint32_t ZebGpsCom::Wait(uint32_t receiverMs) const {
    return static_cast<uint32_t>(static_cast<uint64_t>(receiverMs) * timings_.replyWaitMs / 10000);
}

bool ZebGpsCom::WaitUntil(const std::function<bool()>& ready, uint32_t timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ready())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !reader_.Started() || reader_.LinkSilent())
            return false;
        reader_.WaitReply(static_cast<uint32_t>(std::min<long long>(left, kSlice)));
    }
}

bool ZebGpsCom::AnyReply(const std::string& command, uint32_t timeoutMs) {
    std::lock_guard lock(commandLock_);
    reader_.BeginCommand();
    WriteString(command);
    return reader_.Started() && reader_.WaitReply(timeoutMs);
}

bool ZebGpsCom::LinkExchange(const std::string& command, LinkReply wanted, uint32_t timeoutMs) {
    std::lock_guard lock(commandLock_);
    reader_.BeginCommand();
    WriteString(command);
    return WaitUntil([&] { return reader_.Links().Received(wanted); }, timeoutMs);
}

bool ZebGpsCom::Refuse(const std::wstring& reason) {
    std::lock_guard lock(errorLock_);
    commandError_ = reason;
    return false;
}

void ZebGpsCom::ClearCommandError() {
    std::lock_guard lock(errorLock_);
    commandError_.clear();
}

std::wstring ZebGpsCom::LastCommandError() const {
    std::lock_guard lock(errorLock_);
    return commandError_;
}

bool ZebGpsCom::FinishOpen() {
    int port = 0, baud = 0;
    if (!AskDuringOpen([&] { return QueryPort(port, baud); }, false))
        return false;
    int model = 0;
    AskDuringOpen([&] { return QueryReceiverId(model, 1); }, false);
    AskDuringOpen([&] { return SaveNpt(); }, false);
    SetNpt(1, 0);
    currentPort_ = port;
    SetupNmeaOutput(port);
    SetVxcDatum(1, L"");
    return IsReaderRunning();
}
