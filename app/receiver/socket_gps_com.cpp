#include "app/receiver/socket_gps_com.h"

#include "app/receiver/bluetooth_socket_method.h"
#include "app/receiver/command_observer.h"

#include <limits>

SocketGpsCom::SocketGpsCom() : SocketGpsCom(Timings{}, std::make_unique<CBluetoothSocketMethod>()) {}

SocketGpsCom::SocketGpsCom(const Timings& timings, std::unique_ptr<CComMethod> link)
    : ZebGpsCom(timings), link_(std::move(link)), linkTimeoutMs_(static_cast<int32_t>(timings.readTimeoutMs)) {}

SocketGpsCom::~SocketGpsCom() {
    // The reader reads through the link: it stops before the link goes.
    StopReader();
    link_.reset();
}

bool SocketGpsCom::SetConnection(const std::wstring& device) {
    if (!link_)
        return false;
    CComSettings settings;
    settings.device = device;
    return link_->SetAddress(settings);
}

bool SocketGpsCom::Open(const std::wstring& device) {
    if (!link_)
        return false;
    BeginOpen();
    StopReader();
    SetConnection(device);
    if (link_->Open() != CComMethod::kOk)
        return false;
    link_->Purge();
    link_->SetTimeout(linkTimeoutMs_);
    // One link speed, so nothing to probe: the port query is asked again whatever was heard.
    int port = 0, baud = 0;
    if (!StartReader() || !AskDuringOpen([&] { return QueryPort(port, baud); }, false)) {
        StopReader();
        return false;
    }
    return FinishOpen();
}

int SocketGpsCom::Close() {
    ZebGpsCom::Close(); // output restored, NPT back, reader stopped; no serial port is open
    return link_ ? link_->Close() : 0;
}

bool SocketGpsCom::Reopen() {
    if (!link_)
        return false;
    link_->Close();
    if (link_->Open() != CComMethod::kOk)
        return false;
    link_->Purge();
    return true;
}

bool SocketGpsCom::ReadBytes(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs) {
    (void)timeoutMs; // the link's own time-out applies
    bytesRead = 0;
    if (!link_)
        return false;
    int32_t received = 0;
    const int32_t size = static_cast<int32_t>(std::min<uint32_t>(count, std::numeric_limits<int32_t>::max()));
    const int32_t code = link_->Read(buffer, size, received);
    // A receive error gives -1: the reader takes it as an empty read.
    bytesRead = received > 0 ? static_cast<uint32_t>(received) : 0;
    return code == CComMethod::kOk;
}

bool SocketGpsCom::WriteString(const std::string& command) {
    NoteCommandSent(command);
    std::lock_guard lock(writeLock_);
    if (!link_ || !link_->IsOpen())
        return false;
    return link_->Write(command.data(), static_cast<int32_t>(command.size())) == CComMethod::kOk;
}

bool SocketGpsCom::IsOpen() {
    return link_ && link_->IsOpen();
}
