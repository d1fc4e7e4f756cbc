#include "app/receiver/command_observer.h"

#include <utility>

namespace {

thread_local CommandObserver current;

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
    std::string shown = command.substr(0, command.find_first_of("*\r\n"));
    current(shown);
}
