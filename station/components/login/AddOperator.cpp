// nimla-add-operator: adds an operator to the login's operator file (or gives
// an existing one a new tag, rights level and password). The password is read
// from the first line of standard input, never from the command line, or with
// --generate made up here and printed once on standard output. Only its salted
// hash is stored.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/Gbk.h"
#include "station/components/login/OperatorFile.h"

namespace {

// Arguments and standard input come in the system's narrow code page (GBK on
// the Windows stations, UTF-8 on Linux); the operator file holds UTF-8, and
// the password is hashed as UTF-8 so that it verifies on either system.
std::string FileText(const std::string& text)
{
#if defined(_WIN32)
    return nimla::platform::GbkToUtf8(text);
#else
    return text;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    bool generate = false;
    std::string args[4];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--generate")
            generate = true;
        else if (count < 4)
            args[count++] = a;
        else
            count = 5;
    }
    char* end = nullptr;
    const long rights = count == 4 ? std::strtol(args[3].c_str(), &end, 10) : 0;
    if (count != 4 || end == nullptr || *end != '\0') {
        std::fprintf(stderr,
                     "usage: nimla-add-operator [--generate] OPERATOR-FILE NAME TAG RIGHTS < password\n"
                     "  --generate  make up a password and print it once instead of reading one\n");
        return 2;
    }
    std::string password;
    if (generate) {
        password = nimla::station::OperatorFile::GeneratePassword();
    } else if (!std::getline(std::cin, password)) {
        std::fprintf(stderr, "nimla-add-operator: no password on standard input\n");
        return 2;
    }
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    std::string problem;
    if (!nimla::station::OperatorFile::Store(args[0], FileText(args[1]), FileText(args[2]), static_cast<int>(rights),
                                             FileText(password), problem)) {
        std::fprintf(stderr, "nimla-add-operator: %s\n", problem.c_str());
        return 1;
    }
    if (generate)
        std::printf("%s\n", password.c_str());
    return 0;
}
