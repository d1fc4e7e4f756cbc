// The simulated device's end of a serial line: a pseudo-terminal pair whose slave path a driver opens
// as its serial port.
//
// The line speed that the driver sets on the slave with tcsetattr is read back on the master with
// tcgetattr: Linux answers terminal-mode requests on a pty master with the termios of its slave (checked
// on the kernels we run), so the simulator sees the baud rate the driver chose without any side channel.
// The master keeps one descriptor of the slave open for its whole life, so that the slave's settings
// survive the driver closing and reopening the port (as a real port's would), the master never reads
// end-of-file or hang-up while no driver is attached, and bytes sent then simply wait in the slave's
// queue until a driver opens and purges it.
#pragma once

#include <string>

namespace simline {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair, puts the slave in raw mode (no echo of what we send back to us) at the given
    // baud rate, as the line of a receiver idles at its own speed, and keeps it open. False with a
    // message naming the failing call.
    bool Open(int baud, std::string& error);
    void Close();
    bool IsOpen() const { return master_ >= 0; }

    // Non-blocking master descriptor: reads give what the driver wrote, writes reach the driver.
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

    // Baud rate currently set on the slave (e.g. 57600); 0 when it cannot be read or is not a standard rate.
    int CurrentBaudRate() const;

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

// Standard rates as numbers and termios constants; 0 / B0 for anything else.
int BaudFromSpeed(unsigned speed);
unsigned SpeedFromBaud(int baud);

} // namespace simline
