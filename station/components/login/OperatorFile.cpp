#include "station/components/login/OperatorFile.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace nimla::station {

namespace {

bool SodiumReady()
{
    return sodium_init() >= 0;
}

std::string Trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool WholeNumber(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

// A value must not be able to start a new line or section of its own.
bool SafeValue(const std::string& v)
{
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool Finish(OperatorEntry& entry, int line, std::vector<OperatorEntry>& operators, std::string& problem)
{
    if (entry.name.empty() || entry.hash.empty()) {
        problem = "the operator ending at line " + std::to_string(line) + " has no " +
                  (entry.name.empty() ? "Name" : "Hash");
        return false;
    }
    if (entry.hash.rfind("$argon2", 0) != 0 || entry.hash.size() >= crypto_pwhash_STRBYTES) {
        problem = "the hash of operator " + entry.name + " is not a password hash";
        return false;
    }
    for (const OperatorEntry& other : operators)
        if (other.name == entry.name) {
            problem = "operator " + entry.name + " is listed twice";
            return false;
        }
    operators.push_back(entry);
    return true;
}

}  // namespace

OperatorFile::Status OperatorFile::Load(const std::string& path, std::vector<OperatorEntry>& operators,
                                        std::string& problem)
{
    operators.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
        return Status::Missing;
    }
    OperatorEntry current;
    bool inOperator = false;
    bool haveRights = false;
    int number = 0;
    std::string line;
    auto corrupt = [&](const std::string& what) {
        problem = path + " line " + std::to_string(number) + ": " + what;
        operators.clear();
        return Status::Corrupt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (inOperator) {
                if (!haveRights)
                    return corrupt("the operator before has no Rights");
                if (!Finish(current, number, operators, problem))
                    return corrupt(problem);
            }
            if (line != "[Operator]")
                return corrupt("unknown section " + line);
            current = OperatorEntry{};
            inOperator = true;
            haveRights = false;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return corrupt("not a key=value line");
        if (!inOperator)
            return corrupt("key outside an [Operator] section");
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "Name")
            current.name = value;
        else if (key == "Tag")
            current.tag = value;
        else if (key == "Hash")
            current.hash = value;
        else if (key == "Rights") {
            if (!WholeNumber(value, current.rights))
                return corrupt("Rights is not a whole number");
            haveRights = true;
        } else
            return corrupt("unknown key " + key);
    }
    if (inOperator) {
        if (!haveRights)
            return corrupt("the last operator has no Rights");
        if (!Finish(current, number, operators, problem))
            return corrupt(problem);
    }
    if (operators.empty()) {
        problem = path + " lists no operator";
        return Status::Empty;
    }
    return Status::Ok;
}

OperatorFile::Check OperatorFile::Verify(const std::string& path, const std::string& name,
                                         const std::string& password, OperatorEntry& entry, std::string& problem)
{
    std::vector<OperatorEntry> operators;
    switch (Load(path, operators, problem)) {
    case Status::Missing: return Check::Missing;
    case Status::Corrupt:
    case Status::Empty: return Check::Corrupt;
    case Status::Ok: break;
    }
    if (!SodiumReady()) {
        problem = "the password library cannot start";
        return Check::Corrupt;
    }
    for (const OperatorEntry& candidate : operators)
        if (candidate.name == name) {
            if (crypto_pwhash_str_verify(candidate.hash.c_str(), password.data(), password.size()) != 0)
                return Check::Refused;
            entry = candidate;
            return Check::LoggedIn;
        }
    return Check::Refused;
}

bool OperatorFile::Store(const std::string& path, const std::string& name, const std::string& tag, int rights,
                         const std::string& password, std::string& problem)
{
    if (name.empty() || !SafeValue(name) || !SafeValue(tag) || name.find('=') != std::string::npos) {
        problem = "operator name and tag must be one line of text (and the name not empty)";
        return false;
    }
    if (password.empty()) {
        problem = "the password is empty";
        return false;
    }
    if (!SodiumReady()) {
        problem = "the password library cannot start";
        return false;
    }
    std::vector<OperatorEntry> operators;
    // A corrupt file is never overwritten: whatever is in it stays for a person to look at.
    if (Load(path, operators, problem) == Status::Corrupt)
        return false;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        problem = "not enough memory to hash the password";
        return false;
    }
    bool replaced = false;
    for (OperatorEntry& e : operators)
        if (e.name == name) {
            e.tag = tag;
            e.rights = rights;
            e.hash = hash;
            replaced = true;
        }
    if (!replaced)
        operators.push_back(OperatorEntry{name, tag, rights, hash});

    std::string text = "; Operators of the calibration manager's login. Password hashes only (Argon2id).\n";
    for (const OperatorEntry& e : operators)
        text += "\n[Operator]\nName=" + e.name + "\nTag=" + e.tag + "\nRights=" + std::to_string(e.rights) +
                "\nHash=" + e.hash + "\n";
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string OperatorFile::GeneratePassword(std::size_t length)
{
    static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY34679";
    if (!SodiumReady())
        return std::string();
    std::string password;
    for (std::size_t i = 0; i < length; ++i)
        password += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return password;
}

}  // namespace nimla::station
