/*
 * Packs and unpacks the tagged byte messages that pass between the manager and its supervisor, and
 * words the notices shown after a failure. Restart requests and hand-overs share one record layout
 * and differ only in their tag. The reader collects bytes in a buffer, takes each whole message
 * from its front into a running report, and stops for good at the first message it cannot accept.
 * A hand-over is instead decoded in one go and must fill its input exactly.
 */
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
constexpr char kCallTag[4] = {'N', 'C', 'A', 'L'};
constexpr char kReturnTag[4] = {'N', 'R', 'E', 'T'};

// Shifting fixes the byte order whatever the host's: 75 is written as 4B 00 00 00.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const char* p)
{
    std::uint32_t v = 0;
    // Without the step through unsigned char, a byte such as 0x80 could be sign-extended and set
    // all the higher bits.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// The login goes out as raw memory, so both ends must be built with the same LoginUserRecord
// layout.
std::string EncodeRecord(const char (&tag)[4], const RecoveryHandoff& handoff)
{
    // Cut to the limit the decoder enforces, then stripped of NUL bytes; the size field is written
    // after both, so it matches the bytes that follow.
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
    // Tag, keepLogin and notice size take 9 bytes, so the size sits at offset 5 and the login at
    // 9. Callers keep `at` within bytes; the unsigned subtractions rely on it.
    constexpr std::size_t head = 4 + 1 + 4;
    if (bytes.size() - at < head + sizeof(LoginUserRecord))
        return 0;
    const std::uint32_t size = GetU32(bytes.data() + at + 5);
    if (size > kMaxNoticeSize || bytes.size() - at - head - sizeof(LoginUserRecord) < size)
        return 0;
    // Nothing is written to out until both length checks have passed.
    out.keepLogin = bytes[at + 4] != 0;
    std::memcpy(&out.login, bytes.data() + at + head, sizeof out.login);
    TerminateLoginTexts(out.login);
    out.notice.assign(bytes, at + head + sizeof(LoginUserRecord), size);
    return at + head + sizeof(LoginUserRecord) + size;
}

}  // namespace

std::string LibraryFileName(const std::string& path)
{
    std::size_t start = 0;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(path[k]);
        // A GBK trail byte may equal '\\' (0x5C), so the byte after a lead byte is skipped without
        // being looked at.
        if (c >= 0x81 && c <= 0xFE)
            ++k;
        else if (c == '/' || c == '\\')
            start = k + 1;
    }
    return path.substr(std::min(start, path.size()));
}

std::string EncodeServingMark()
{
    return std::string(kServingTag, 4);
}

std::string EncodeCallMark(const std::string& libraryPath)
{
    if (libraryPath.size() > kMaxCallPathSize)
        return std::string();
    std::string out(kCallTag, 4);
    PutU32(out, static_cast<std::uint32_t>(libraryPath.size()));
    return out + libraryPath;
}

std::string EncodeReturnMark()
{
    return std::string(kReturnTag, 4);
}

std::string EncodeEndMark(int status)
{
    std::string out(kEndTag, 4);
    // A negative status survives the trip: -1 travels as FF FF FF FF and is cast back to int by
    // the reader.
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

void ManagerReportReader::Feed(const char* bytes, std::size_t size)
{
    if (stopped_)
        return;
    pending_.append(bytes, size);
    std::size_t at = 0;
    // Each message whole in pending_ is taken; a cut one waits for the rest.
    while (pending_.size() - at >= 4) {
        const char* tag = pending_.data() + at;
        const std::size_t left = pending_.size() - at;
        if (std::memcmp(tag, kServingTag, 4) == 0) {
            report_.serving = true;
            at += 4;
        } else if (std::memcmp(tag, kReturnTag, 4) == 0) {
            report_.callingLibrary.clear();
            at += 4;
        } else if (std::memcmp(tag, kCallTag, 4) == 0) {
            // Leaving the loop here keeps `at` on the tag, so the same message is tried again once
            // more bytes have come.
            if (left < 8)
                break;
            const std::uint32_t length = GetU32(tag + 4);
            if (length > kMaxCallPathSize) {
                stopped_ = true;
                break;
            }
            // Compared by subtraction after the check for 8 bytes, so it cannot wrap. A path of 20
            // bytes needs 28 in all.
            if (left - 8 < length)
                break;
            report_.callingLibrary.assign(tag + 8, length);
            at += 8 + length;
        } else if (std::memcmp(tag, kEndTag, 4) == 0) {
            if (left < 8)
                break;
            report_.ended = true;
            report_.status = static_cast<int>(GetU32(tag + 4));
            at += 8;
        } else if (std::memcmp(tag, kRestartTag, 4) == 0) {
            // DecodeRecord gives 0 for an oversized notice as well as for a cut record. Testing
            // the size first stops the reader, which would otherwise wait and buffer without end.
            if (left >= 9 && GetU32(tag + 5) > kMaxNoticeSize) {
                stopped_ = true;
                break;
            }
            RecoveryHandoff handoff;
            const std::size_t next = DecodeRecord(pending_, at, handoff);
            if (next == 0)
                break;
            report_.restart = true;
            report_.handoff = std::move(handoff);
            at = next;
        } else {
            stopped_ = true;
            break;
        }
    }
    // The operator's record may have passed through here: wipe what goes.
    std::fill(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at), '\0');
    pending_.erase(0, at);
    // What follows a refused message has no known boundary, so it is discarded; the report keeps
    // what was taken before.
    if (stopped_) {
        std::fill(pending_.begin(), pending_.end(), '\0');
        pending_.clear();
    }
}

// For bytes already collected in full; an incomplete message at the end leaves no trace in the
// report.
ManagerReport DecodeManagerReport(const std::string& bytes)
{
    ManagerReportReader reader;
    reader.Feed(bytes.data(), bytes.size());
    return reader.Report();
}

bool DecodeHandoff(const std::string& bytes, RecoveryHandoff* out)
{
    if (out == nullptr || bytes.size() < 4 || std::memcmp(bytes.data(), kHandoffTag, 4) != 0)
        return false;
    RecoveryHandoff handoff;
    // Rejects a cut record, for which the result is 0, and also one with extra bytes behind it.
    if (DecodeRecord(bytes, 0, handoff) != bytes.size())
        return false;
    *out = std::move(handoff);
    return true;
}

std::string UnsafeFaultNotice(const UnsafeFault& fault)
{
    std::string text = "组件 " + LibraryFileName(fault.libraryPath);
    // The entry point is named only when known; the sentence reads on without it.
    if (!fault.entryPoint.empty())
        text += " 在 " + fault.entryPoint + " 中";
    text += "出错(" + platform::SignalName(static_cast<int>(fault.signal)) + "),标定管理工具已重新启动。";
    return text;
}

std::string AbnormalEndNotice(const std::string& how, const std::string& libraryPath)
{
    // An empty path means no component call was open, so no component is named.
    if (libraryPath.empty())
        return "标定管理工具异常结束(" + how + "),已重新启动。";
    return "标定管理工具在组件 " + LibraryFileName(libraryPath) + " 中异常结束(" + how + "),已重新启动。";
}

}  // namespace nimla
