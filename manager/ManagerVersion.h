#pragma once
#include <string>

namespace nimla {

// The program-wide manager version text: empty at start, set once while the
// main window initialises, read by the about text and by every launch.
class ManagerVersion {
public:
    static const std::string& Text() { return Storage(); }
    static void Set(const char* gbkText) { Storage() = gbkText != nullptr ? gbkText : ""; }

private:
    static std::string& Storage()
    {
        static std::string text;
        return text;
    }
};

}  // namespace nimla
