#pragma once
#include <cstddef>
#include <cstdint>

namespace nimla {

// The operator record the login component fills through ExtDoModal: its bytes
// cross into a library we do not build, so every field sits at a fixed offset
// with nothing between them.
#pragma pack(push, 1)
struct LoginUserRecord {
    char operatorName[50];   // first text: command-line position 7, operator line
    char secondText[50];     // emptied, never read
    char operatorTag[50];    // third text: position 8, operator line, ExtParamSave
    std::int32_t rightsLevel;  // position 6 or the login; negative refuses a plain start
    char fourthText[30];     // emptied, never read
    char fifthText[470];     // emptied, never read

    LoginUserRecord() { Clear(); }
    void Clear()
    {
        for (char& c : operatorName) c = 0;
        for (char& c : secondText) c = 0;
        for (char& c : operatorTag) c = 0;
        rightsLevel = -1;
        for (char& c : fourthText) c = 0;
        for (char& c : fifthText) c = 0;
    }
};
#pragma pack(pop)

// The login component writes the texts without being told their widths: each
// is cut at its last byte before it is shown or used.
inline void TerminateLoginTexts(LoginUserRecord& record)
{
    record.operatorName[sizeof record.operatorName - 1] = '\0';
    record.secondText[sizeof record.secondText - 1] = '\0';
    record.operatorTag[sizeof record.operatorTag - 1] = '\0';
    record.fourthText[sizeof record.fourthText - 1] = '\0';
    record.fifthText[sizeof record.fifthText - 1] = '\0';
}

static_assert(sizeof(LoginUserRecord) == 654);
static_assert(offsetof(LoginUserRecord, operatorName) == 0);
static_assert(offsetof(LoginUserRecord, secondText) == 50);
static_assert(offsetof(LoginUserRecord, operatorTag) == 100);
static_assert(offsetof(LoginUserRecord, rightsLevel) == 150);
static_assert(offsetof(LoginUserRecord, fourthText) == 154);
static_assert(offsetof(LoginUserRecord, fifthText) == 184);

}  // namespace nimla
