#pragma once
#include <cstddef>
#include <string>

#include "manager/RecoverySeam.h"

// What the supervising process and the manager it runs tell each other, over
// two private pipes whose descriptor numbers travel in the environment
// (never the login record on the command line or in a file):
//   manager -> supervisor (kSupervisorPipeVariable): a serving mark once the
//     window has finished initialising; a call mark when a call into a
//     component starts, naming its library, and a return mark when it has
//     returned; an end mark when the window's modal run has returned, or a
//     restart request after an unsafe fault, with the operator's record and
//     the notice. The supervisor reads them as they come: call marks come
//     all day long, far more than a pipe holds;
//   supervisor -> manager (kHandoffPipeVariable): the hand-over for a start
//     after an abnormal end (login to keep, notice to show).
// Messages: a 4-byte tag, then little-endian fields; "NEND" status(4);
// "NSRV"; "NCAL" pathSize(4) path(pathSize); "NRET";
// "NRST"/"NHND" keepLogin(1) noticeSize(4) login(654) notice(noticeSize).

namespace nimla {

inline constexpr const char* kSupervisorPipeVariable = "NIMLA_SUPERVISOR_FD";
inline constexpr const char* kHandoffPipeVariable = "NIMLA_HANDOFF_FD";
// "1" when the supervisor holds the single-instance mark for the manager.
inline constexpr const char* kMarkHeldVariable = "NIMLA_SUPERVISOR_MARK";

// The manager's exit status after it handed a restart request over.
inline constexpr int kRestartStatus = 75;
inline constexpr std::size_t kMaxNoticeSize = 2048;
// Longer than any path a component library is loaded from.
inline constexpr std::size_t kMaxCallPathSize = 1024;
// Nothing the manager sends is longer; more is not ours.
inline constexpr std::size_t kMaxReportSize = 12 + 2 * (13 + sizeof(LoginUserRecord) + kMaxNoticeSize);

std::string EncodeServingMark();
std::string EncodeCallMark(const std::string& libraryPath);  // "" when the path is too long to name
std::string EncodeReturnMark();
std::string EncodeEndMark(int status);
std::string EncodeRestartRequest(const RecoveryHandoff& handoff);
std::string EncodeHandoff(const RecoveryHandoff& handoff);

// What a manager's pipe held at its end. Unknown or cut messages end the
// reading: what came before them counts.
struct ManagerReport {
    bool serving = false;  // the window had finished initialising
    bool ended = false;    // the end mark: the window's run returned
    int status = 0;
    bool restart = false;  // a restart request
    RecoveryHandoff handoff;
    // The library of the call into a component that had not returned (GBK);
    // "" outside every call.
    std::string callingLibrary;
};

// The manager's messages as they arrive, in pieces of any size.
class ManagerReportReader {
public:
    void Feed(const char* bytes, std::size_t size);
    const ManagerReport& Report() const { return report_; }

private:
    ManagerReport report_;
    std::string pending_;  // the start of a message not yet whole
    bool stopped_ = false;  // an unknown message: nothing after it counts
};
ManagerReport DecodeManagerReport(const std::string& bytes);

// The hand-over a supervisor wrote; false (and `out` untouched) when the
// bytes are not one whole hand-over.
bool DecodeHandoff(const std::string& bytes, RecoveryHandoff* out);

// The operator's notice after an unsafe fault, naming the library file.
std::string UnsafeFaultNotice(const UnsafeFault& fault);

// The operator's notice after any other abnormal end: how it ended ("SIGABRT",
// "退出码 0") and, when the window was inside a component, its file.
std::string AbnormalEndNotice(const std::string& how, const std::string& libraryPath);

// The last part of a GBK path, after its last '/' or '\' that is not the
// trail byte of a double-byte character.
std::string LibraryFileName(const std::string& path);

}  // namespace nimla
