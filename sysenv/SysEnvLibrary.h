#pragma once
#include <cstddef>
#include <cstdint>

#include "sysenv/SysEnvNames.h"

// The process-wide binding of the station's system environment library.
// Nothing links against SysENV: Load opens the file from the system directory
// and resolves the names of SysEnvNames.h in their order; every forwarding
// operation tolerates an unresolved entry and then calls nothing, returning
// -1000 (-1000.0 for the float results, "No This Funciont" for GetLangueString)
// and leaving output buffers as they were.
//
// Used from the user-interface thread only; no locking.

namespace nimla {

class SysEnvLibrary {
public:
    static SysEnvLibrary& Instance();

    // 1: loaded, every name resolved. -(position + 2): the first name the
    // library lacks; the library stays loaded and the names before it stay
    // usable. -1000: no usable system directory (unset, or too long for the
    // station's 260-byte path); nothing changes. Never 0. When the file cannot
    // be loaded this reports "系统库不存在或者版本错误!" and ends the process with
    // exit code -1 (status 255 as a POSIX parent sees it).
    std::int32_t Load(std::int32_t variant);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }

    // SysENV.dll, or SysENV2b/4b/8b/16b.dll for exactly 2, 4, 8 and 16.
    static const char* FileNameForVariant(std::int32_t variant);

    // The station's 260-byte path buffer.
    static constexpr std::size_t kPathBufferSize = 260;
    // The file Load opens for the variant: the system directory and the
    // variant's file name. False (out emptied) when Load would give -1000.
    static bool LibraryPath(std::int32_t variant, char (&out)[kPathBufferSize]);

    using FailureReporter = void (*)(const char* gbkText);
    // Shows the load-failure text with the application's default caption and
    // an OK button. Null restores the default, which writes the text (as
    // UTF-8) to stderr.
    static void SetLoadFailureReporter(FailureReporter reporter);

    static constexpr std::int32_t kMissingEntry = -1000;
    static constexpr float kMissingFloatEntry = -1000.0f;
    static constexpr const char* kMissingText = "No This Funciont";

    // One forwarding operation per entry, same arguments, same order
    // (GetSysEnvStrSize is resolved but has none). The four the manager uses:
    //   GetSysEnv(void* record)
    //   GetField(const char* source, char* destination, std::int32_t index)
    //   GetVers(const char* path, char* destination)
    //   const char* GetLangueString(const char* key)
#define NIMLA_SYSENV_DECLARE(name, argc, result, ...) \
    NIMLA_SYSENV_IF_FORWARDED(result, NIMLA_SYSENV_T(result) name(NIMLA_SYSENV_TYPES(argc, __VA_ARGS__));)
    NIMLA_SYSENV_NAMES(NIMLA_SYSENV_DECLARE)
#undef NIMLA_SYSENV_DECLARE

    // Composites over the entries above.

    // TrimLeft then TrimRight with the same arguments; always 1.
    std::int32_t TrimBoth(char* text, char character);

    // Shifts a "year-month-day" date by span (its meaning is GetDateByTimeSpan's)
    // and writes it as "%04d-%02d-%02d". -1000: GetDateByTimeSpan or GetField2
    // unresolved; 0: no date or destination, or the library refused the shift;
    // -2: a field of the date is missing; 1: done. From the start of the work
    // on, the destination holds the input (cut to destinationSize) until the
    // shifted date replaces it.
    std::int32_t FormatShiftedDate(const char* date, std::intptr_t span, char* destination,
                                   std::size_t destinationSize);

    // GetMainID of the text's decimal value; -1000 when GetMainID is
    // unresolved, 0 for no text.
    std::int32_t GetMainIDFromText(const char* text);
    // GetMainID of the parameter itself when it is a sub identifier, else of the
    // identifier GetParamIDByName finds for it, else of 0.
    std::int32_t GetMainIDOfParam(const char* parameter, std::intptr_t second);
    // GetMainID(identifier) when it is a sub identifier of mainIdentifier
    // (identifier / 10000 == mainIdentifier), else 0.
    std::int32_t GetMainIDOfSubID(std::int32_t identifier, std::int32_t mainIdentifier);

    // ParseStdHead_Result / ParseStdHead_Result_Idx into a 512-byte buffer, then
    // the record's text into text (bounded by the record's text field and by
    // textSize), its judgement (0-255) and, for the Idx form, its identifier
    // (0-65535). 0: first is 0; -1: no text destination; -2: the entry gave 0
    // or less; -3: a record kind other than 1 (short) or 2 (long); else the
    // entry's result. Null judgement or identifier addresses are skipped.
    std::int32_t ParseResultRecord(std::intptr_t first, std::intptr_t second, char* text,
                                   std::size_t textSize, std::int32_t* judgement);
    std::int32_t ParseResultRecordIdx(std::intptr_t first, std::intptr_t second, std::int32_t* identifier,
                                      char* text, std::size_t textSize, std::int32_t* judgement);

    SysEnvLibrary(const SysEnvLibrary&) = delete;
    SysEnvLibrary& operator=(const SysEnvLibrary&) = delete;

private:
    SysEnvLibrary() = default;
    // The library stays mapped to the end of the process unless Unload ran:
    // freeing it from a static destructor could pull code from under other
    // static objects still holding its texts.
    ~SysEnvLibrary() = default;

    void* EntryAddress(sysenv::Entry e) const { return entries_[sysenv::Position(e)]; }
    void ClearEntries();
    std::int32_t ParseResult(bool indexed, std::intptr_t first, std::intptr_t second, std::int32_t* identifier,
                             char* text, std::size_t textSize, std::int32_t* judgement);

    void* handle_ = nullptr;
    void* entries_[sysenv::kEntryCount] = {};
};

}  // namespace nimla
