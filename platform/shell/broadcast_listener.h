// The listening side of the broadcast between processes (broadcast.h) for a process with windows:
// a datagram socket "<device root>/Windows/Broadcast/<pid>" watched from the UI thread's event loop.
// A setting-change frame (WM_WININICHANGE) from another process goes to every window of this one
// as OnSettingChange(wParam); its own frames and malformed ones are dropped. The socket file goes
// when the listener does.
#pragma once

#include <memory>
#include <string>

namespace shell {

class BroadcastListener {
public:
    BroadcastListener();
    ~BroadcastListener();
    BroadcastListener(const BroadcastListener&) = delete;
    BroadcastListener& operator=(const BroadcastListener&) = delete;

    // Binds the socket (making the folder); false when it cannot.
    bool Start();
    bool IsListening() const;
    // Frames taken and handed on so far.
    int Received() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace shell
