/*
 * Reads the operator file into a list of entries, checks a login against that list, and writes the
 * whole list back when an operator is added or changed. Reading is strict: the first bad line ends
 * it with an empty list, so a login works from a complete file or not at all. Nothing is kept
 * between calls; Verify and Store each read the file anew. Hashing, password checks and random
 * bytes come from the PasswordHash functions, the final replacement from ReplaceOwnerOnlyFile.
 */
#include "station/components/login/OperatorFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "station/TextLine.h"
#include "station/components/login/OwnerOnlyFile.h"
#include "station/components/login/PasswordHash.h"

namespace nimla::station {

namespace {

// The whole text must be a number: "3" and "-3" pass, while "3a" leaves end at the 'a' and fails.
// On failure out keeps its value.
bool WholeNumber(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not reset it, so an old error would count
    // against a good number.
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

// Closes one section and adds its entry to the list. Rights is not checked here, since a left-out
// level and a written 0 look the same in the entry; Load keeps haveRights for that. An empty tag
// is allowed.
bool Finish(OperatorEntry& entry, int line, std::vector<OperatorEntry>& operators, std::string& problem)
{
    if (entry.name.empty() || entry.hash.empty()) {
        problem = "the operator ending at line " + std::to_string(line) + " has no " +
                  (entry.name.empty() ? "Name" : "Hash");
        return false;
    }
    if (!WellFormedHash(entry.hash)) {
        problem = "the hash of operator " + entry.name + " is not a password hash";
        return false;
    }
    // Names compare byte by byte, so "Demo" and "demo" are two operators.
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
    // problem itself may be passed in as what: the new text is built in full before it is
    // assigned. Clearing the list keeps entries read before the bad line from reaching the caller.
    auto corrupt = [&](const std::string& what) {
        problem = path + " line " + std::to_string(number) + ": " + what;
        operators.clear();
        return Status::Corrupt;
    };
    while (std::getline(in, line)) {
        ++number;
        // A byte order mark would hide the '[' of a header on the first line, which would then
        // fail as not a key=value line.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        line = TrimLine(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A header ends the operator before it, so a complaint about that operator carries the
        // line number of this next header.
        if (line.front() == '[') {
            if (inOperator) {
                if (!haveRights)
                    return corrupt("the operator before has no Rights");
                if (!Finish(current, number, operators, problem))
                    return corrupt(problem);
            }
            if (line != "[Operator]")
                return corrupt("unknown section " + line);
            // Start from blank fields; otherwise an operator without a Hash would take over the
            // one before.
            current = OperatorEntry{};
            inOperator = true;
            haveRights = false;
            continue;
        }
        // The first '=' splits, so a value may hold more of them, as a Hash does in its
        // "i=600000".
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return corrupt("not a key=value line");
        if (!inOperator)
            return corrupt("key outside an [Operator] section");
        const std::string key = TrimLine(line.substr(0, eq));
        const std::string value = TrimLine(line.substr(eq + 1));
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
    // No header follows the last operator, so it is closed here with the same two checks.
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
    // Load refuses duplicate names, so the first one that fits decides. entry is written only on a
    // match.
    for (const OperatorEntry& candidate : operators)
        if (candidate.name == name) {
            switch (CheckPassword(candidate.hash, password)) {
            case PasswordCheck::Match: entry = candidate; return Check::LoggedIn;
            case PasswordCheck::Mismatch: return Check::Refused;
            case PasswordCheck::Unavailable:
                problem = "this operator's password scheme is not available on this system: set the password again";
                return Check::Unavailable;
            case PasswordCheck::Malformed:  // Load let no such entry through
                problem = "the hash of operator " + name + " is not a password hash";
                return Check::Corrupt;
            }
        }
    return Check::Refused;
}

bool OperatorFile::Store(const std::string& path, const std::string& name, const std::string& tag, int rights,
                         const std::string& password, std::string& problem, unsigned iterations)
{
    if (name.empty() || !SafeValue(name) || !SafeValue(tag) || name.find('=') != std::string::npos) {
        problem = "operator name and tag must be one line of text (and the name not empty)";
        return false;
    }
    if (password.empty()) {
        problem = "the password is empty";
        return false;
    }
    // Missing and Empty both go on with an empty list, which is how a first operator gets in.
    std::vector<OperatorEntry> operators;
    // A corrupt file is never overwritten: whatever is in it stays for a person to look at.
    if (Load(path, operators, problem) == Status::Corrupt)
        return false;
    // Also empty when iterations lies outside the allowed bounds; the file is still untouched at
    // this point.
    const std::string hash = HashPassword(password, iterations);
    if (hash.empty()) {
        problem = "the system cannot hash the password";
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

    // Built from the parsed entries alone, so comments in the old file are not carried over. This
    // first line starts with ';' and is skipped by Load.
    std::string text =
        "; Operators of the calibration manager's login. Password hashes only, each naming its scheme.\n";
    for (const OperatorEntry& e : operators)
        text += "\n[Operator]\nName=" + e.name + "\nTag=" + e.tag + "\nRights=" + std::to_string(e.rights) +
                "\nHash=" + e.hash + "\n";
    return ReplaceOwnerOnlyFile(path, text, problem);
}

std::string OperatorFile::GeneratePassword(std::size_t length)
{
    static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY34679";
    // sizeof counts the closing zero byte, hence the minus one: 49 letters. kFair is then 256 / 49
    // * 49 = 245, which gives each letter exactly five byte values and redraws 245 to 255.
    constexpr unsigned kLetters = sizeof kAlphabet - 1;
    // Bytes at or above the last whole multiple of the alphabet are drawn
    // again: taking them modulo would favour the first letters.
    constexpr unsigned kFair = 256 / kLetters * kLetters;
    std::string password;
    while (password.size() < length) {
        unsigned char byte = 0;
        // Gives up with nothing rather than a shorter password, so a caller has to take an empty
        // string as failure.
        if (!RandomBytes(&byte, 1))
            return std::string();
        if (byte < kFair)
            password += kAlphabet[byte % kLetters];
    }
    return password;
}

}  // namespace nimla::station
