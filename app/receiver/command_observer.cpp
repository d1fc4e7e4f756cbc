#include "app/receiver/command_observer.h"

#include <algorithm>
#include <utility>

namespace {

thread_local CommandObserver current;

// Passwords and PINs never reach an observer: the text after "PWD" or "PIN" (",PWD,x" or ",PWD:x") up to
// the next comma shows as asterisks.
std::string MaskSecrets(std::string command) {
    for (const char* key : {",PWD", ",PIN"}) {
        for (std::size_t at = command.find(key); at != std::string::npos; at = command.find(key, at + 1)) {
            const std::size_t start = at + 4;
            if (start >= command.size() || (command[start] != ',' && command[start] != ':'))
                continue;
            const std::size_t end = std::min(command.find(',', start + 1), command.size());
            if (end > start + 1)
                command.replace(start + 1, end - start - 1, "****");
        }
    }
    return command;
}

} // namespace

ScopedCommandObserver::ScopedCommandObserver(CommandObserver observer) : previous_(std::move(current)) {
    current = std::move(observer);
}

ScopedCommandObserver::~ScopedCommandObserver() {
    current = std::move(previous_);
}

void NoteCommandSent(const std::string& command) {
    if (!current)
        return;
    current(MaskSecrets(command.substr(0, command.find_first_of("*\r\n"))));
}
