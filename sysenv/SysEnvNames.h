/*
 * Turns one table of rows into an enum, a parallel array of names and the text of C++ signatures,
 * so that an entry's number, exported name and parameters stay in step. Each use defines a
 * short-lived macro as X, runs the list through it and undefines it. A row's place is its Entry
 * value, its index in kNames and the input of MissingCode, so inserting or moving a row shifts the
 * codes of others. The macros below the namespace paste a row's argument count onto a prefix to
 * pick the variant for that count.
 */
#pragma once
// The 176 entry points of the station's system environment library, in the
// order SysEnvLibrary resolves them. This is the only copy of the list: the
// binding's slots, look-up loop, missing-name codes and forwarding operations,
// the stand-in library's exports and the test fixtures (CMake reads the names
// from the X(...) lines below) all come from it.
//
// X(name, argument count, result kind, argument kinds...)
//   result kinds: Int (std::int32_t), Float (float), Text (const char*),
//                 Unused (resolved but never forwarded)
//   argument kinds: see sysenv::Kinds below.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Spelled out so that it does not follow the compiler's default: on 32-bit x86, caller and callee
// must agree on who clears the stack, and under __cdecl the caller does.
#define NIMLA_SYSENV_CDECL __cdecl
#else
#define NIMLA_SYSENV_CDECL
#endif

// clang-format off
#define NIMLA_SYSENV_NAMES(X) \
    X(GetSysEnv, 1, Int, Record) \
    X(GetDefaultSysEnv, 1, Int, V) \
    X(SaveSysInertia, 1, Int, V) \
    X(SaveSysEnv, 2, Int, V, V) \
    X(GetDllVer, 1, Int, V) \
    X(GetField, 3, Int, Text, Buffer, I32) \
    X(GetSysID, 1, Int, V) \
    X(GetDBUsrPass, 2, Int, V, V) \
    X(WinExecEx, 2, Int, V, V) \
    X(GetServicesState, 1, Int, V) \
    X(Stop_Services, 1, Int, V) \
    X(Open_Services, 1, Int, V) \
    X(MakeSurePathExistsACreate, 1, Int, V) \
    X(CreateODBC, 7, Int, V, V, V, V, V, V, V) \
    X(PostLog, 1, Int, V) \
    X(GetLog, 2, Int, V, V) \
    X(SetSuperMode, 1, Int, V) \
    X(GetSysEnvStrSize, 0, Unused) \
    X(GetVers, 2, Int, Text, Buffer) \
    X(GetPrecisionData, 2, Int, V, V) \
    X(GetPrecisionDataAny, 2, Int, V, V) \
    X(CnvHZ2PY, 3, Int, V, V, V) \
    X(GetNIMLAIDInfo, 2, Int, V, V) \
    X(GetMidDat, 6, Int, V, V, V, V, V, V) \
    X(GetSerialPortInfo, 1, Int, V) \
    X(DatCompressPro_PP, 5, Int, V, V, V, V, V) \
    X(GetLangueString, 1, Text, Text) \
    X(GetItemIDByParamID, 1, Int, V) \
    X(MakeCharPass, 2, Int, V, V) \
    X(DeCodeDigital, 2, Int, V, V) \
    X(EnCodeDigital, 2, Int, V, V) \
    X(GetParamIDByName, 3, Int, V, V, V) \
    X(IsDigital, 1, Int, V) \
    X(CnvJpeg2BmpFile, 2, Int, V, V) \
    X(SaveLog, 2, Int, V, V) \
    X(HDSetNum, 2, Int, V, V) \
    X(HDAddDat, 2, Int, V, V) \
    X(HDGetDat, 2, Int, V, V) \
    X(OpenNet, 4, Int, V, V, V, V) \
    X(CloseNet, 1, Int, V) \
    X(ReadNetData, 3, Int, V, V, V) \
    X(SendNetData, 5, Int, V, V, V, V, V) \
    X(GetHostIP, 1, Int, V) \
    X(Ping, 1, Int, V) \
    X(ScanPort, 2, Int, V, V) \
    X(ParseIP, 5, Int, V, V, V, V, V) \
    X(GetWGAlias, 2, Int, V, V) \
    X(GetInfoAlias, 2, Int, V, V) \
    X(TrimLeft, 2, Int, V, Ch) \
    X(TrimRight, 2, Int, V, Ch) \
    X(ParseStdHead_Info, 3, Int, V, V, V) \
    X(ParseStdHead_Std, 3, Int, V, V, V) \
    X(ParseStdHead_Item, 3, Int, V, V, V) \
    X(ParseStdHead_Result, 4, Int, V, V, V, V) \
    X(IsSubID_int, 1, Int, V) \
    X(IsSubID_char, 1, Int, V) \
    X(WriteStdHead_Info, 3, Int, V, V, V) \
    X(WriteStdHead_Result, 5, Int, V, V, V, V, V) \
    X(FindProcess, 1, Int, V) \
    X(KillProcess, 1, Int, V) \
    X(GetProcess, 1, Int, V) \
    X(ParseStdHead, 2, Int, V, V) \
    X(WriteStdHead_Item, 2, Int, V, V) \
    X(WriteStdHead, 2, Int, V, V) \
    X(WriteStdHead_Std, 4, Int, V, V, V, V) \
    X(ParseStdHead_ProDat, 3, Int, V, V, V) \
    X(WriteStdHead_Result_Data, 4, Int, V, V, V, V) \
    X(WriteStdHead_Result_Judge, 4, Int, V, V, V, V) \
    X(ParseStdHead_Info_Idx, 3, Int, V, V, V) \
    X(ParseStdHead_Std_Idx, 3, Int, V, V, V) \
    X(ParseStdHead_Item_New, 3, Int, V, V, V) \
    X(ParseStdHead_Item_New_Idx, 3, Int, V, V, V) \
    X(WriteStdHead_Item_New, 4, Int, V, V, V, V) \
    X(ParseStdHead_Result_Idx, 4, Int, V, V, V, V) \
    X(ParseStdHead_Item_Idx, 3, Int, V, V, V) \
    X(CnvStdHead_Result, 2, Int, V, V) \
    X(GetJudgeString, 3, Int, V, V, V) \
    X(ParseStdHead_Result_Idx_Old, 4, Int, V, V, V, V) \
    X(ParseStdHead_ProDat_Idx, 3, Int, V, V, V) \
    X(WriteStdHead_ProDat, 3, Int, V, V, V) \
    X(GetAbsDays, 1, Int, V) \
    X(GetField2, 4, Int, V, V, V, Ch) \
    X(GetInfoID, 1, Int, V) \
    X(SortResult, 1, Int, V) \
    X(ChangeFileExtName, 3, Int, V, V, V) \
    X(ParseFileExtName, 3, Int, V, V, V) \
    X(RemoveStdHead_Result, 2, Int, V, V) \
    X(GetNIMLALineInfo, 2, Int, V, V) \
    X(GetMainID, 1, Int, V) \
    X(GetDateByTimeSpan, 3, Int, V, V, V) \
    X(BackupDB, 1, Int, V) \
    X(RestoreDB, 1, Int, V) \
    X(UTFDecode, 1, Int, V) \
    X(LoadXML, 1, Int, V) \
    X(FindItem, 1, Int, V) \
    X(IntoItem, 0, Int) \
    X(GetAttr, 2, Int, V, V) \
    X(NextItem, 0, Int) \
    X(ExitItem, 0, Int) \
    X(WriteStdHead_Item_New_Judge, 3, Int, V, V, V) \
    X(WriteStdHead_Item_New_CheckNum, 3, Int, V, V, V) \
    X(GetCurProcess, 1, Int, V) \
    X(OpenHardware, 0, Int) \
    X(Hardware_ReadAI, 1, Int, V) \
    X(Hardware_WriteAO, 1, Int, V) \
    X(Hardware_ReadDI, 1, Int, V) \
    X(Hardware_WriteDO, 1, Int, V) \
    X(Hardware_WriteSDO, 1, Int, V) \
    X(Hardware_WriteIDO, 1, Int, V) \
    X(CloseHardware, 0, Int) \
    X(RemoveStdHead_Item_New, 2, Int, V, V) \
    X(GetFileSPID, 2, Int, V, V) \
    X(CnvIntData, 3, Int, V, V, V) \
    X(GetRand, 2, Float, V, V) \
    X(LoadSpecialFun, 2, Int, V, V) \
    X(GetEtherNetStatus, 1, Int, V) \
    X(SaveSysKey, 3, Int, V, V, V) \
    X(SaveSysKey2, 2, Int, V, V) \
    X(Filter_1, 3, Float, V, V, V) \
    X(SetLayer, 2, Int, V, V) \
    X(ParseFileExtNameEx, 5, Int, V, V, V, V, V) \
    X(ReleaseMemory, 0, Int) \
    X(CompressFile, 2, Int, V, V) \
    X(UnCompressFile, 2, Int, V, V) \
    X(GetEtherNetStatusEx, 2, Int, V, V) \
    X(JudgeVersion, 2, Int, V, V) \
    X(ExportDMIConfig, 1, Int, V) \
    X(ImportDMIConfig, 1, Int, V) \
    X(CnvStdHead_Result_Compatible, 1, Int, V) \
    X(ComputeDaySpan, 2, Int, V, V) \
    X(SwitchCPU, 0, Int) \
    X(MakeAvgData, 4, Int, V, V, V, V) \
    X(MakeAvgData_M2, 4, Int, V, V, V, V) \
    X(GetFileDayTime, 3, Int, V, V, V) \
    X(DoCheck, 0, Int) \
    X(CompressFileEx, 2, Int, V, V) \
    X(GetMemSPID, 3, Int, V, V, V) \
    X(GetProDat_Max, 2, Int, V, V) \
    X(GetProDat_Pos, 2, Int, V, V) \
    X(GetProDatAll_Pos, 4, Int, V, V, V, V) \
    X(GetSysDriverInfo, 1, Int, V) \
    X(GetNIMLALineStationInfoByIP, 3, Int, V, V, V) \
    X(ParseFileExtNameExA, 5, Int, V, V, V, V, V) \
    X(CreateShutKey, 3, Int, V, V, V) \
    X(CreateNewKey, 2, Int, V, V) \
    X(DeleteKey, 2, Int, V, V) \
    X(SetValueKeyString, 4, Int, V, V, V, V) \
    X(SetValueKeyLong, 4, Int, V, V, V, V) \
    X(DeleteValue, 3, Int, V, V, V) \
    X(GetQueryValueL, 4, Int, V, V, V, V) \
    X(GetQueryValueS, 4, Int, V, V, V, V) \
    X(TestPath, 2, Int, V, V) \
    X(GetCompressFileExCnt, 0, Int) \
    X(GetUnCompressFileExCnt, 0, Int) \
    X(ResetComputer, 0, Int) \
    X(CloseComputer, 0, Int) \
    X(GetNIMLAIPInfoByLineStation, 3, Int, V, V, V) \
    X(Combin_ProData, 2, Int, V, V) \
    X(GetSysPathEnv, 1, Int, V) \
    X(IsSubID_intEx, 2, Int, V, V) \
    X(IsSubID_charEx, 2, Int, V, V) \
    X(GetTimeMinute, 2, Int, V, V) \
    X(Combin_VehicleData, 2, Int, V, V) \
    X(GetItemIDByDevID, 2, Int, V, V) \
    X(Cnv2SubID, 1, Int, V) \
    X(GetDevIDByItemID, 1, Int, V) \
    X(Combin_ResultData, 2, Int, V, V) \
    X(GetNIMLALineStationInfoByIPAll, 3, Int, V, V, V) \
    X(GetNIMLAIPInfoByLineStationAll, 3, Int, V, V, V) \
    X(GetModifyIDByItemID, 1, Int, V) \
    X(SetODBC, 2, Int, V, V) \
    X(GetNumricFromString, 2, Int, V, V) \
    X(AutoV_UStr, 5, Int, V, V, V, V, V) \
    X(Combin_StdData, 2, Int, V, V) \
    X(GetRandEx, 3, Float, V, V, V) \
    X(GetRandEx2, 0, Float)

// clang-format on

namespace nimla::sysenv {

// Argument kinds. Every argument the library takes is a 32-bit value on the
// station's 32-bit build; V is std::intptr_t so an address fits on 64 bits.
using V = std::intptr_t;
using Ch = char;                // a single 8-bit character
using I32 = std::int32_t;
using Text = const char*;       // a text the library reads
using Buffer = char*;           // a caller's buffer the library writes
using Record = void*;           // a caller's record the library fills

using Int = std::int32_t;
using Float = float;
using Unused = std::int32_t;

// No enumerator has a value of its own, so they count from 0 in list order: GetSysEnv is 0,
// GetField 5, GetRandEx2 175. The enum is scoped, which keeps names such as Ping and SaveLog out
// of the namespace.
enum class Entry : std::size_t {
#define NIMLA_SYSENV_ENUM(name, argc, result, ...) name,
    NIMLA_SYSENV_NAMES(NIMLA_SYSENV_ENUM)
#undef NIMLA_SYSENV_ENUM
};

// #name spells the row's name without expanding it, even if some header defines a macro of that
// name. Element i is the text of the enumerator with value i, so kNames[5] is "GetField".
inline constexpr const char* kNames[] = {
#define NIMLA_SYSENV_NAME(name, argc, result, ...) #name,
    NIMLA_SYSENV_NAMES(NIMLA_SYSENV_NAME)
#undef NIMLA_SYSENV_NAME
};

inline constexpr std::size_t kEntryCount = sizeof kNames / sizeof kNames[0];
// Adding or dropping a row stops the build here until the number is changed too, a reminder that
// positions and their codes may have moved.
static_assert(kEntryCount == 176);

constexpr std::size_t Position(Entry e) { return static_cast<std::size_t>(e); }

// Load's result when `position` is the first name the library lacks.
constexpr std::int32_t MissingCode(std::size_t position) { return -static_cast<std::int32_t>(position) - 2; }

// The codes start at -2, so a missing name never yields 0 or -1, and they end at -177 for position
// 175. Position 5, for example, gives -5 - 2 = -7.
static_assert(MissingCode(Position(Entry::GetSysEnv)) == -2);
static_assert(MissingCode(Position(Entry::GetField)) == -7);
// GetVers is at position 18 because the Unused row just before it counts as well: -18 - 2 = -20.
// Taking that row out of the list would change each code from here on.
static_assert(MissingCode(Position(Entry::GetVers)) == -20);
static_assert(MissingCode(Position(Entry::GetLangueString)) == -28);

}  // namespace nimla::sysenv

// Helpers that turn a list line into a parameter list, a type list or an
// argument list (up to the seven arguments of CreateODBC).
#define NIMLA_SYSENV_CAT_(a, b) a##b
// Operands of ## are pasted unexpanded, so this outer step lets an argument that is itself a macro
// expand first. With 3 it turns NIMLA_SYSENV_PARAMS_ into NIMLA_SYSENV_PARAMS_3, which the
// parentheses after the call then invoke.
#define NIMLA_SYSENV_CAT(a, b) NIMLA_SYSENV_CAT_(a, b)
// The leading :: finds the alias above from whatever namespace the expansion lands in, even one
// with its own Text or Buffer.
#define NIMLA_SYSENV_T(k) ::nimla::sysenv::k

#define NIMLA_SYSENV_COUNT_(a1, a2, a3, a4, a5, a6, a7, n, ...) n
// The helper yields its eighth argument. For the kinds V, Ch the list is V, Ch, 7, 6, 5, 4, 3, 2,
// 1, 0 and the eighth item is 2. With no kinds, __VA_OPT__ (C++20) drops its comma too and the
// eighth item is 0. Seven is the limit: an eighth kind would itself be returned.
#define NIMLA_SYSENV_COUNT(...) NIMLA_SYSENV_COUNT_(__VA_OPT__(__VA_ARGS__, ) 7, 6, 5, 4, 3, 2, 1, 0)

// Each variant extends the one below it by a parameter, so GetField's Text, Buffer, I32 becomes
// three qualified types named a1, a2, a3. The names must match those in the ARGS variants, which
// pass them on.
#define NIMLA_SYSENV_PARAMS_0()
#define NIMLA_SYSENV_PARAMS_1(t1) NIMLA_SYSENV_T(t1) a1
#define NIMLA_SYSENV_PARAMS_2(t1, t2) NIMLA_SYSENV_PARAMS_1(t1), NIMLA_SYSENV_T(t2) a2
#define NIMLA_SYSENV_PARAMS_3(t1, t2, t3) NIMLA_SYSENV_PARAMS_2(t1, t2), NIMLA_SYSENV_T(t3) a3
#define NIMLA_SYSENV_PARAMS_4(t1, t2, t3, t4) NIMLA_SYSENV_PARAMS_3(t1, t2, t3), NIMLA_SYSENV_T(t4) a4
#define NIMLA_SYSENV_PARAMS_5(t1, t2, t3, t4, t5) NIMLA_SYSENV_PARAMS_4(t1, t2, t3, t4), NIMLA_SYSENV_T(t5) a5
#define NIMLA_SYSENV_PARAMS_6(t1, t2, t3, t4, t5, t6) \
    NIMLA_SYSENV_PARAMS_5(t1, t2, t3, t4, t5), NIMLA_SYSENV_T(t6) a6
// An eighth argument would need an _8 variant here and in the TYPES and ARGS families, and one
// more place in the counting macros.
#define NIMLA_SYSENV_PARAMS_7(t1, t2, t3, t4, t5, t6, t7) \
    NIMLA_SYSENV_PARAMS_6(t1, t2, t3, t4, t5, t6), NIMLA_SYSENV_T(t7) a7
// argc has to expand to a plain number from 0 to 7, since it becomes part of a macro name. Two
// kinds under a count of 3 would call the three-parameter variant with too few arguments, which
// does not compile.
#define NIMLA_SYSENV_PARAMS(argc, ...) NIMLA_SYSENV_CAT(NIMLA_SYSENV_PARAMS_, argc)(__VA_ARGS__)

// The same ladder without parameter names, as a function pointer type can use it; a count of 0
// yields an empty list.
#define NIMLA_SYSENV_TYPES_0()
#define NIMLA_SYSENV_TYPES_1(t1) NIMLA_SYSENV_T(t1)
#define NIMLA_SYSENV_TYPES_2(t1, t2) NIMLA_SYSENV_TYPES_1(t1), NIMLA_SYSENV_T(t2)
#define NIMLA_SYSENV_TYPES_3(t1, t2, t3) NIMLA_SYSENV_TYPES_2(t1, t2), NIMLA_SYSENV_T(t3)
#define NIMLA_SYSENV_TYPES_4(t1, t2, t3, t4) NIMLA_SYSENV_TYPES_3(t1, t2, t3), NIMLA_SYSENV_T(t4)
#define NIMLA_SYSENV_TYPES_5(t1, t2, t3, t4, t5) NIMLA_SYSENV_TYPES_4(t1, t2, t3, t4), NIMLA_SYSENV_T(t5)
#define NIMLA_SYSENV_TYPES_6(t1, t2, t3, t4, t5, t6) NIMLA_SYSENV_TYPES_5(t1, t2, t3, t4, t5), NIMLA_SYSENV_T(t6)
#define NIMLA_SYSENV_TYPES_7(t1, t2, t3, t4, t5, t6, t7) \
    NIMLA_SYSENV_TYPES_6(t1, t2, t3, t4, t5, t6), NIMLA_SYSENV_T(t7)
#define NIMLA_SYSENV_TYPES(argc, ...) NIMLA_SYSENV_CAT(NIMLA_SYSENV_TYPES_, argc)(__VA_ARGS__)

#define NIMLA_SYSENV_ARGS_0
// These variants take no parentheses because they need no kinds: they only repeat the names that
// the PARAMS variant of the same count declares.
#define NIMLA_SYSENV_ARGS_1 a1
#define NIMLA_SYSENV_ARGS_2 a1, a2
#define NIMLA_SYSENV_ARGS_3 a1, a2, a3
#define NIMLA_SYSENV_ARGS_4 a1, a2, a3, a4
#define NIMLA_SYSENV_ARGS_5 a1, a2, a3, a4, a5
#define NIMLA_SYSENV_ARGS_6 a1, a2, a3, a4, a5, a6
#define NIMLA_SYSENV_ARGS_7 a1, a2, a3, a4, a5, a6, a7
#define NIMLA_SYSENV_ARGS(argc) NIMLA_SYSENV_CAT(NIMLA_SYSENV_ARGS_, argc)

// Expands its argument only for entries that have a forwarding operation.
#define NIMLA_SYSENV_FORWARDED_Int(...) __VA_ARGS__
// The result kind is pasted as a bare word, so a new kind needs its own macro in this group as
// well as an alias in the namespace.
#define NIMLA_SYSENV_FORWARDED_Float(...) __VA_ARGS__
#define NIMLA_SYSENV_FORWARDED_Text(...) __VA_ARGS__
// Discards the code it is given. GetSysEnvStrSize is the one row of this kind; it still has its
// enumerator, name and missing-name code.
#define NIMLA_SYSENV_FORWARDED_Unused(...)
// The code is taken as a variadic tail because it may hold commas outside parentheses, which would
// otherwise split it into several arguments.
#define NIMLA_SYSENV_IF_FORWARDED(result, ...) NIMLA_SYSENV_CAT(NIMLA_SYSENV_FORWARDED_, result)(__VA_ARGS__)

// Every line's count agrees with its kinds.
#define NIMLA_SYSENV_CHECK_COUNT(name, argc, result, ...) \
    static_assert(NIMLA_SYSENV_COUNT(__VA_ARGS__) == argc, #name);
// Each expansion brings its own semicolon, so none follows the list. A failure shows the row's
// name; CreateODBC passes because its seven V kinds count to 7.
NIMLA_SYSENV_NAMES(NIMLA_SYSENV_CHECK_COUNT)
#undef NIMLA_SYSENV_CHECK_COUNT
