/*
 * Runs the simulator as a child process and plays a silent device with a pseudo-terminal. Start
 * forks, then reads the child's output through a pipe until it reports ready; Stop and Kill differ
 * only in the signal and share EndChild, which also collects the child's exit status.
 */
#include "station/devices/tests/SimulatorProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace nimla::station::testing {

bool SimulatorProcess::Start(const std::string& program, const std::string& dir, const std::string& args)
{
    std::vector<std::string> words{program, "--dir", dir, "--exit-with-parent"};
    // Split at white space without regard to quotes, so no single argument can contain a blank.
    std::istringstream split(args);
    for (std::string w; split >> w;)
        words.push_back(w);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t child = ::fork();
    pid_ = child;
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The pointers lead into the strings of words, which must stay unchanged until execv.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's own write end closed, a child that dies early, or exits with 127 because
    // execv failed, shows up as end of file below.
    output_ = pipeFds[0];
    if (pid_ < 0)
        return false;
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // The short wait lets the loop look at the ten-second deadline again even when the child
        // stays silent.
        pollfd p{output_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        // Collected over several reads, because the word may arrive in pieces.
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("ready\n") != std::string::npos)
            return true;
    }
    return false;
}

namespace {

// Sends the child the signal, waits for its end and closes its output.
int EndChild(long& pid, int& output, int signal)
{
    if (pid <= 0)
        return -1;
    ::kill(static_cast<pid_t>(pid), signal);
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid), &status, 0);
    // Makes a second call return -1 at once, so the destructor's Stop after a Kill signals nobody.
    pid = -1;
    if (output >= 0)
        ::close(output);
    output = -1;
    return status;
}

}  // namespace

int SimulatorProcess::Stop()
{
    return EndChild(pid_, output_, SIGTERM);
}

void SimulatorProcess::Kill()
{
    EndChild(pid_, output_, SIGKILL);
}

bool SimulatorProcess::CanStop()
{
    return true;
}

bool SimulatorProcess::EndedCleanly(int status)
{
    // The -1 of a Stop without a child does not pass as a clean end.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MakeBenchDir()
{
    // An array, not a pointer to a literal, because mkdtemp writes the chosen name into it.
    char pattern[] = "/tmp/nimla-devices-XXXXXX";
    return ::mkdtemp(pattern) != nullptr ? pattern : "";
}

void RemoveBenchDir(const std::string& dir)
{
    if (!dir.empty())
        std::system(("rm -rf '" + dir + "'").c_str());
}

void SetEnvironment(const char* name, const char* value)
{
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

SilentLine::~SilentLine()
{
    if (master_ >= 0)
        ::close(master_);
}

bool SilentLine::Open(const std::string&)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return false;
    // The port name is a device path here, not a COM name.
    portName_ = ::ptsname(master_);
    return true;
}

std::string SilentLine::Received()
{
    char seen[256] = {};
    pollfd p{master_, POLLIN, 0};
    // Gives the request up to a second to arrive, then takes a single read of at most 255 bytes.
    if (::poll(&p, 1, 1000) <= 0)
        return "";
    const ssize_t n = ::read(master_, seen, sizeof seen - 1);
    return n > 0 ? std::string(seen, static_cast<std::size_t>(n)) : "";
}

}  // namespace nimla::station::testing
