// The device root's name for a simulated line: Devices/COMn made a symbolic link to the pty slave, as
// the simulators' --link option asks, replaced when the line is plugged in again on a new pty.
#pragma once

#include <string>

namespace simline {

// Points `link` at `target`, replacing an earlier link (never a real file). False with a message.
bool LinkPort(const std::string& link, const std::string& target, std::string& error);
// Removes `link` when it is a symbolic link.
void UnlinkPort(const std::string& link);

} // namespace simline
