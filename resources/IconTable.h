#pragma once
// Which picture each icon resource shows, for both front ends: the Qt window
// draws them at run time, the Windows build turns them into icon resources.
// No toolkit here.

namespace nimla::resources {

// The pictures are drawn in the normal colour; the icon shown under the mouse
// is the same picture in the hover colour.
inline constexpr char kNormalColour[] = "#1f4e79";
inline constexpr char kHoverColour[] = "#c87800";

inline constexpr int kApplicationIcon = 128;
inline constexpr int kBackgroundBitmap = 159;

struct IconPicture {
    int id;
    const char* picture;  // resources/icons/<picture>.svg
    bool hover;
};

inline constexpr IconPicture kIconPictures[] = {
    {128, "application", false},
    {130, "liftdown", false},  {131, "liftdown", true},
    {132, "liftup", false},    {133, "liftup", true},
    {134, "torque", true},     {135, "torque", false},
    {136, "loss", true},       {137, "loss", false},
    {138, "inertia", true},    {139, "inertia", false},
    {140, "coast", true},      {141, "coast", false},
    {142, "gas", true},        {143, "gas", false},
    {144, "spare", false},
    {145, "smoke", true},      {146, "smoke", false},
    {147, "warmup", false},    {148, "warmup", true},
    {149, "speed", true},      {150, "speed", false},
    {151, "flow", true},       {152, "flow", false},
    {153, "spare", true},      {154, "spare", false},
    {155, "running", false},
    {156, "spare", false},
    {157, "return", false},    {158, "return", true},
    {159, "spare", false},
    {160, "data", true},       {161, "data", false},
    {162, "emergency", false}, {163, "emergency", true},
    {164, "initialise", false},
};

}  // namespace nimla::resources
