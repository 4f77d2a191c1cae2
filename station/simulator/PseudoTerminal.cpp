/*
 * Makes a pseudo-terminal pair with a raw slave and a non-blocking master, and holds both
 * descriptors until destruction.
 */
#include "station/simulator/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace nimla::station {

// A descriptor of -1 was not opened, so this also clears up after an Open() that failed half-way.
PseudoTerminal::~PseudoTerminal()
{
    if (heldSlave_ >= 0)
        ::close(heldSlave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PseudoTerminal::Open(std::string& error)
{
    // O_NOCTTY keeps the terminal from becoming the process's controlling one. The slave can be
    // opened only after grantpt and unlockpt.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        error = std::string("pseudo-terminal has no name: ") + std::strerror(errno);
        return false;
    }
    slavePath_ = name;
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (heldSlave_ < 0) {
        error = "cannot open " + slavePath_ + ": " + std::strerror(errno);
        return false;
    }
    // Raw from the start: no echo of requests back to the library, no line
    // editing, bytes as they are.
    termios tio{};
    if (::tcgetattr(heldSlave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(heldSlave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

}  // namespace nimla::station
