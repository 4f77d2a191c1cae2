#pragma once
// The program's string resources, GBK, for the core and both front ends: the
// Windows build writes them into its resource script as they stand here.
// No toolkit here.

namespace nimla::resources {

inline constexpr int kAboutMenuString = 101;

struct StringResource {
    int id;
    const char* text;
};

inline constexpr StringResource kStringResources[] = {
    {kAboutMenuString, "关于 NimlaCalibManager(&A)..."},
};

// The text of string resource id, or "" when there is none.
constexpr const char* StringResourceText(int id)
{
    for (const StringResource& s : kStringResources)
        if (s.id == id)
            return s.text;
    return "";
}

}  // namespace nimla::resources
