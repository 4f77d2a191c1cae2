#pragma once
#include <string>
#include <vector>

#include "station/components/login/PasswordHash.h"

// The station's operator file: who may log in, with which tag and rights
// level. Passwords are never stored, only their salted hashes, each naming
// its scheme and carrying its parameters (PasswordHash.h). The same UTF-8
// text on Linux and Windows, one section per operator:
//
//   [Operator]
//   Name=demo
//   Tag=D01
//   Rights=3
//   Hash=$pbkdf2-sha256$i=600000$...
//
// Blank lines and lines starting with ';' or '#' are comments. Anything else
// (an unknown section or key, a line that is not "key=value", an operator
// without name, rights or hash, a name given twice) makes the file corrupt:
// the login then refuses to guess. A hash of a known scheme that this system
// cannot check (argon2id on Windows) leaves the file usable for everyone
// else; that operator is told to have the password set again.

namespace nimla::station {

struct OperatorEntry {
    std::string name;  // UTF-8
    std::string tag;   // UTF-8
    int rights = 0;
    std::string hash;
};

class OperatorFile {
public:
    enum class Status { Ok, Missing, Corrupt, Empty };
    enum class Check { LoggedIn, Refused, Unavailable, Missing, Corrupt };

    // Reads and checks the whole file. problem says what is wrong (with the
    // line). Empty: well formed but listing nobody (a login cannot use it).
    static Status Load(const std::string& path, std::vector<OperatorEntry>& operators, std::string& problem);

    // Looks the operator up and verifies the password against the hash. An
    // unknown operator and a wrong password both give Refused; Unavailable:
    // the operator's hash is of a scheme this system cannot check (problem
    // says so). name and password are UTF-8.
    static Check Verify(const std::string& path, const std::string& name, const std::string& password,
                        OperatorEntry& entry, std::string& problem);

    // Adds the operator, or gives an existing one a new tag, rights and
    // password. The file is written whole, owner-only, replaced atomically;
    // a missing file is created, a corrupt one left alone (false). Every
    // other entry keeps its hash text as it was.
    static bool Store(const std::string& path, const std::string& name, const std::string& tag, int rights,
                      const std::string& password, std::string& problem, unsigned iterations = kPbkdf2Iterations);

    // A fresh random password of letters and digits that cannot be mistaken
    // for one another.
    static std::string GeneratePassword(std::size_t length = 12);
};

}  // namespace nimla::station
