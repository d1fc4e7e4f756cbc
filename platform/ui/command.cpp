/*
 * Keeps handlers by command id and runs the one that matches, reporting whether there was any, so
 * that a caller can tell a handled command from an unknown one.
 */
#include "platform/ui/command.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace ui {

void CommandTarget::OnCommand(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

// Keyed by the first id alone: a second range with the same start replaces the earlier one, even
// if its end differs.
void CommandTarget::OnCommandRange(int first, int last, std::function<void(int)> handler) {
    ranges_[first] = Range{first, last, std::move(handler)};
}

void CommandTarget::OnUpdateCommand(int id, std::function<void(CommandState&)> handler) {
    updates_[id] = std::move(handler);
}

bool CommandTarget::HasOwnCommand(int id) const {
    if (commands_.count(id))
        return true;
    for (const auto& [first, r] : ranges_)
        if (id >= r.first && id <= r.last)
            return true;
    return false;
}

// A handler for the single id wins over a range that covers it, and at most one handler runs.
bool CommandTarget::HandleOwnCommand(int id) {
    if (auto it = commands_.find(id); it != commands_.end()) {
        auto handler = it->second; // a handler may replace its own entry
        handler();
        return true;
    }
    for (const auto& [first, r] : ranges_)
        if (id >= r.first && id <= r.last) {
            auto handler = r.handler;
            handler(id);
            return true;
        }
    return false;
}

bool CommandTarget::HandleOwnUpdate(CommandState& state) {
    auto it = updates_.find(state.Id());
    if (it == updates_.end())
        return false;
    auto handler = it->second;
    handler(state);
    return true;
}

bool CommandTarget::RouteCommand(int id) {
    return HandleOwnCommand(id);
}

// A command that has a handler but no update handler counts as answered, with its state left
// untouched.
bool CommandTarget::RouteUpdate(CommandState& state) {
    return HandleOwnUpdate(state) || HasOwnCommand(state.Id());
}

// Returns at once; the command runs later from the Qt event loop. It needs an application object,
// and the target has to exist until then, as only its address is kept.
void PostCommand(CommandTarget& target, int id) {
    CommandTarget* t = &target;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [t, id] { t->RouteCommand(id); }, Qt::QueuedConnection);
}

} // namespace ui
