#include "app/ManagerHandoff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Process.h"

namespace nimla {

namespace {

constexpr char kServingTag[4] = {'N', 'S', 'R', 'V'};
constexpr char kEndTag[4] = {'N', 'E', 'N', 'D'};
constexpr char kRestartTag[4] = {'N', 'R', 'S', 'T'};
constexpr char kHandoffTag[4] = {'N', 'H', 'N', 'D'};

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

std::string EncodeRecord(const char (&tag)[4], const RecoveryHandoff& handoff)
{
    std::string notice = handoff.notice.substr(0, kMaxNoticeSize);
    notice.erase(std::find(notice.begin(), notice.end(), '\0'), notice.end());
    std::string out(tag, 4);
    out.push_back(handoff.keepLogin ? 1 : 0);
    PutU32(out, static_cast<std::uint32_t>(notice.size()));
    out.append(reinterpret_cast<const char*>(&handoff.login), sizeof handoff.login);
    out += notice;
    return out;
}

// One record at `at`; the position after it, or 0 when it is not whole.
std::size_t DecodeRecord(const std::string& bytes, std::size_t at, RecoveryHandoff& out)
{
    constexpr std::size_t head = 4 + 1 + 4;
    if (bytes.size() - at < head + sizeof(LoginUserRecord))
        return 0;
    const std::uint32_t size = GetU32(bytes.data() + at + 5);
    if (size > kMaxNoticeSize || bytes.size() - at - head - sizeof(LoginUserRecord) < size)
        return 0;
    out.keepLogin = bytes[at + 4] != 0;
    std::memcpy(&out.login, bytes.data() + at + head, sizeof out.login);
    TerminateLoginTexts(out.login);
    out.notice.assign(bytes, at + head + sizeof(LoginUserRecord), size);
    return at + head + sizeof(LoginUserRecord) + size;
}

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string EncodeServingMark()
{
    return std::string(kServingTag, 4);
}

std::string EncodeEndMark(int status)
{
    std::string out(kEndTag, 4);
    PutU32(out, static_cast<std::uint32_t>(status));
    return out;
}

std::string EncodeRestartRequest(const RecoveryHandoff& handoff)
{
    return EncodeRecord(kRestartTag, handoff);
}

std::string EncodeHandoff(const RecoveryHandoff& handoff)
{
    return EncodeRecord(kHandoffTag, handoff);
}

ManagerReport DecodeManagerReport(const std::string& bytes)
{
    ManagerReport report;
    std::size_t at = 0;
    while (bytes.size() - at >= 4) {
        const char* tag = bytes.data() + at;
        if (std::memcmp(tag, kServingTag, 4) == 0) {
            report.serving = true;
            at += 4;
        } else if (std::memcmp(tag, kEndTag, 4) == 0 && bytes.size() - at >= 8) {
            report.ended = true;
            report.status = static_cast<int>(GetU32(tag + 4));
            at += 8;
        } else if (std::memcmp(tag, kRestartTag, 4) == 0) {
            RecoveryHandoff handoff;
            const std::size_t next = DecodeRecord(bytes, at, handoff);
            if (next == 0)
                break;
            report.restart = true;
            report.handoff = std::move(handoff);
            at = next;
        } else {
            break;
        }
    }
    return report;
}

bool DecodeHandoff(const std::string& bytes, RecoveryHandoff* out)
{
    if (out == nullptr || bytes.size() < 4 || std::memcmp(bytes.data(), kHandoffTag, 4) != 0)
        return false;
    RecoveryHandoff handoff;
    if (DecodeRecord(bytes, 0, handoff) != bytes.size())
        return false;
    *out = std::move(handoff);
    return true;
}

std::string UnsafeFaultNotice(const UnsafeFault& fault)
{
    std::string text = "组件 " + FileName(fault.libraryPath);
    if (!fault.entryPoint.empty())
        text += " 在 " + fault.entryPoint + " 中";
    text += "出错(" + platform::SignalName(static_cast<int>(fault.signal)) + "),标定管理工具已重新启动。";
    return text;
}

}  // namespace nimla
