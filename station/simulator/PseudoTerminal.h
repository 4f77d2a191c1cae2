#pragma once
#include <string>

// A pseudo-terminal pair standing in for one serial cable: the simulator
// answers on the master side, a device library opens the slave path as its
// serial port. The simulator keeps a slave descriptor of its own open, so the
// master never reads as hung up while no library has the port open.

namespace nimla::station {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Open(std::string& error);
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

}  // namespace nimla::station
