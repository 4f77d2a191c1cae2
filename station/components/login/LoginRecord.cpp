/*
 * Turns the operator file's load status into a go-ahead or a reason to refuse, and copies a
 * logged-in operator into the caller's record.
 */
#include "station/components/login/LoginRecord.h"

#include <vector>

#include "contracts/LoginUserRecord.h"
#include "platform/FixedText.h"
#include "platform/Gbk.h"

namespace nimla::station {

bool OperatorFileUsable(const std::string& path, OperatorFile::Check& why, std::string& problem)
{
    std::vector<OperatorEntry> operators;
    switch (OperatorFile::Load(path, operators, problem)) {
    case OperatorFile::Status::Ok: return true;
    case OperatorFile::Status::Missing: why = OperatorFile::Check::Missing; return false;
    case OperatorFile::Status::Corrupt:
    // A file without operators counts as Corrupt, not Missing. On success, why is left as it was.
    case OperatorFile::Status::Empty: why = OperatorFile::Check::Corrupt; return false;
    }
    return false;
}

void FillLoginRecord(void* record, const OperatorEntry& who)
{
    auto* user = static_cast<LoginUserRecord*>(record);
    // Converted before the copy, because the field's limit counts GBK bytes, not UTF-8 ones.
    platform::CopyFixedText(user->operatorName, platform::Utf8ToGbk(who.name).c_str());
    platform::CopyFixedText(user->operatorTag, platform::Utf8ToGbk(who.tag).c_str());
    user->rightsLevel = who.rights;
}

}  // namespace nimla::station
