#include "station/devices/tests/SimulatorProcess.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nimla::station::testing {

bool SimulatorProcess::Start(const std::string& program, const std::string& dir, const std::string& args)
{
    std::vector<std::string> words{program, "--dir", dir, "--exit-with-parent"};
    std::istringstream split(args);
    for (std::string w; split >> w;)
        words.push_back(w);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
    if (pid_ < 0)
        return false;
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{output_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("ready\n") != std::string::npos)
            return true;
    }
    return false;
}

int SimulatorProcess::Stop()
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (output_ >= 0)
        ::close(output_);
    output_ = -1;
    return status;
}

void SimulatorProcess::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (output_ >= 0)
        ::close(output_);
    output_ = -1;
}

std::string BenchState(const std::string& dir, const std::string& key)
{
    std::ifstream in(dir + "/bench-state.ini");
    const std::string prefix = key + "=";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return "";
}

bool WaitForBenchState(const std::string& dir, const std::string& key, const std::string& want)
{
    for (int i = 0; i < 40; ++i) {
        if (BenchState(dir, key) == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace nimla::station::testing
