// Lets the thread that runs receiver exchanges learn each command as it goes out, so a wait form
// can show what is being sent. The observer belongs to the thread that installs it: commands the
// reader thread sends on its own (the recording polls) reach no observer.
#pragma once

#include <functional>
#include <string>

using CommandObserver = std::function<void(const std::string& command)>;

// Installs `observer` for the calling thread for the life of the object; the previous one comes back.
class ScopedCommandObserver {
public:
    explicit ScopedCommandObserver(CommandObserver observer);
    ~ScopedCommandObserver();
    ScopedCommandObserver(const ScopedCommandObserver&) = delete;
    ScopedCommandObserver& operator=(const ScopedCommandObserver&) = delete;

private:
    CommandObserver previous_;
};

// Called by the drivers for every command written: hands it, without its checksum and line end, to
// the calling thread's observer.
void NoteCommandSent(const std::string& command);
