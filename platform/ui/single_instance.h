// One running copy of the program per device root: the first instance holds a lock on a file in the
// device root and listens on a local socket named after that root; a second instance finds the lock
// held, asks the first through the socket to raise its main window, and ends. Copies on different
// device roots (parallel test runs) do not see each other.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

class SingleInstanceGuard {
public:
    // `deviceRoot` host folder; `name` tells programs apart within one root.
    SingleInstanceGuard(std::string deviceRoot, std::string name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this is the first instance (it now holds the root). False when another holds it;
    // that one has then been asked to raise its window (tried for up to ten seconds, 40 tries 250 ms
    // apart, as the platform searched for the first window).
    bool Acquire();
    bool IsHeld() const;
    // Called in the first instance when a later one asks it to come to the front.
    void SetRaiseHandler(std::function<void()> handler);
    // The local socket name for a root (a hash of its canonical path).
    static std::string ServerName(const std::string& deviceRoot, const std::string& name);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace ui
