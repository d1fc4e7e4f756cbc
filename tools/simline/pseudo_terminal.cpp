/*
 * Creates and configures the pty pair that stands in for a serial line, and translates between
 * baud numbers and termios speeds. Open() builds the pair step by step and calls Close() on a
 * failure after the master exists, so no half-open pair remains. CurrentBaudRate() asks the master
 * for the speed now set and maps it back through the table that Open() used.
 */
#include "tools/simline/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace simline {

namespace {

struct SpeedPair {
    int baud;
    speed_t speed;
};

// Both translations search this table, so a rate missing here is unknown in either direction.
constexpr SpeedPair kSpeeds[] = {{300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
                                 {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
                                 {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}};

// Reads errno, so it has to run before Close() or another call that may change it.
std::string Failure(const char* call) {
    return std::string(call) + " failed: " + std::strerror(errno);
}

} // namespace

int BaudFromSpeed(unsigned speed) {
    for (const SpeedPair& pair : kSpeeds)
        if (pair.speed == speed)
            return pair.baud;
    return 0;
}

unsigned SpeedFromBaud(int baud) {
    for (const SpeedPair& pair : kSpeeds)
        if (pair.baud == baud)
            return pair.speed;
    return B0;
}

PseudoTerminal::~PseudoTerminal() {
    Close();
}

bool PseudoTerminal::Open(int baud, std::string& error) {
    Close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) {
        error = Failure("posix_openpt");
        return false;
    }
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        error = Failure("grantpt/unlockpt/ptsname_r");
        Close();
        return false;
    }
    slavePath_ = name;
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (heldSlave_ < 0) {
        error = Failure("open of the pty slave");
        Close();
        return false;
    }
    termios mode{};
    if (tcgetattr(heldSlave_, &mode) != 0) {
        error = Failure("tcgetattr");
        Close();
        return false;
    }
    // Raw mode also stops the terminal from turning CR into LF on input, so the driver receives
    // the line ends as they were written.
    cfmakeraw(&mode);
    // For a rate outside the table the pty keeps the speed it was created with.
    if (SpeedFromBaud(baud) != B0)
        cfsetspeed(&mode, SpeedFromBaud(baud));
    if (tcsetattr(heldSlave_, TCSANOW, &mode) != 0) {
        error = Failure("tcsetattr");
        Close();
        return false;
    }
    return true;
}

// Resetting the descriptors to -1 makes a repeated call harmless; Open() and the destructor both
// rely on that.
void PseudoTerminal::Close() {
    if (heldSlave_ >= 0)
        ::close(heldSlave_);
    if (master_ >= 0)
        ::close(master_);
    heldSlave_ = master_ = -1;
    slavePath_.clear();
}

int PseudoTerminal::CurrentBaudRate() const {
    termios mode{};
    if (master_ < 0 || tcgetattr(master_, &mode) != 0)
        return 0;
    const speed_t out = cfgetospeed(&mode);
    const speed_t in = cfgetispeed(&mode);
    // An input speed of B0 means "same as output"; a split speed is no usable line for either side.
    if (in != B0 && in != out)
        return 0;
    return BaudFromSpeed(out);
}

} // namespace simline
