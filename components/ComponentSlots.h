/*
 * Describes every component entry point as one row of a macro table and derives compile-time data
 * from the rows. A user passes a macro X, which is expanded once per row; NIMLA_SLOT_PARAMS and
 * NIMLA_SLOT_ARGS then turn the row's parameter column into a declaration list or a call list. The
 * header itself expands the rows into kComponentSlots, proves with a static_assert that those
 * records obey the numbering and naming rules, and builds kFirstSlotWithSameName from them. Each
 * stage reads the one before it, so their order matters. There is no run-time state here, and no
 * library is loaded or called.
 */
#pragma once
#include <cstdint>

#include "components/ComponentRect.h"

// The 150 entry-point slots of a component library, written once. Everything
// else (the slot storage and look-up of ComponentLibrary, its guarded
// operations, the test fixtures that play components) is generated from
// NIMLA_COMPONENT_SLOTS.
//
// One row: X(slot, operation, export, occurrence, result, absent, fault, (parameters))
//   slot        1..150, the position of the entry point in the binding
//   operation   the name of the guarded operation in ComponentLibrary. A name
//               exported for several slots keeps the bare export name on its
//               lowest-numbered slot; every later slot of that name is
//               <export>_<slot> (ExtInit is slot 2, ExtInit_47 is slot 47).
//   export      the name looked up in the library
//   occurrence  1 for the first slot of an export name, 2 for the second, ...
//   result      IntResult, FlagResult, TextResult or NoResult
//   absent      what the operation returns when the slot is absent
//   fault       what it returns when the component raised or faulted
//   parameters  component_abi types: i (pointer-wide value), h (16-bit),
//               c (8-bit), rect (ComponentRect by value); NIMLA_In is n × i
//
// The occurrence column and the operation names are checked against the
// export names at compile time below, so the rule cannot drift.

namespace nimla {

// The two codes stand in for a component's own result in most IntResult rows. Both are nonzero, so
// a caller that tests only for nonzero takes them for success; compare with the constants where
// the difference matters. Rows that list 0 in both columns, such as GetDevData, do not let a
// caller tell an absent entry or a fault from a real result of 0.
constexpr std::int32_t EXT_NOT_FOUND = -1007;
// Kept distinct from EXT_NOT_FOUND so that a caller can tell an entry that was never there from
// one that was called and failed part way, possibly after it had already changed something.
constexpr std::int32_t EXT_EXCEPTION = -1008;

namespace component_abi {

// Argument kinds, at the widths components take them. `i` carries an integer
// or an address: 32 bits on the 32-bit Windows build, pointer-wide elsewhere.
using i = std::intptr_t;
using h = std::int16_t;
using c = std::int8_t;
using rect = ComponentRect;

// Result kinds: the type the component returns (Raw) and the type the guarded
// operation hands back (Value).
struct IntResult {
    using Raw = std::int32_t;
    using Value = std::int32_t;
    // The number passes through untouched, so a component that itself returns -1007 or -1008 looks
    // exactly like an absent or a faulted slot.
    static Value Convert(Raw r) { return r; }
};
// A flag is an 8-bit truth value, zero false: read the whole byte, so that a
// component returning 2 or 0xFF for true is not misread.
struct FlagResult {
    using Raw = std::uint8_t;
    using Value = bool;
    // Raw is an integer type rather than bool because a bool whose byte holds neither 0 nor 1 has
    // no defined meaning in C++. Comparing the integer with zero turns any such byte into a proper
    // bool.
    static Value Convert(Raw r) { return r != 0; }
};
// Only the pointer travels through this kind; no characters are copied here. Text that lives
// inside the component's own image is therefore gone once the library is unloaded, so copy it
// first if it must outlive the library.
struct TextResult {
    using Raw = const char*;
    using Value = const char*;
    // A null pointer from the component comes out as a null pointer. That differs from the absent
    // value in the GetVersion row, which is a real four-letter string "NULL", so a null test does
    // not detect an absent slot.
    static Value Convert(Raw r) { return r; }
};
// Has no Convert, since a function cannot take a void argument. Code generated from a row has to
// treat a void Raw separately: make the call, and neither store nor convert anything.
struct NoResult {
    using Raw = void;
    using Value = void;
};

}  // namespace component_abi
}  // namespace nimla

#if defined(_WIN32)
// With this convention on 32-bit x86 the caller removes the arguments it pushed, so the stack
// stays balanced even when an export reads fewer arguments than the slot passes. That matters
// because one export name is bound with several parameter lists: ExtInit is called with one, two,
// none, two, five and three arguments in slots 2, 47, 61, 93, 101 and 105. On 64-bit Windows the
// keyword is accepted and has no effect.
#define NIMLA_COMPONENT_CDECL __cdecl
#else
#define NIMLA_COMPONENT_CDECL
#endif

// The absent and fault "value" of a slot without a result.
#define NIMLA_NOTHING void()

// These lists expand to bare commas without parentheses, so they can be mixed with other kinds in
// one row: (NIMLA_I8, h) becomes nine parameters, eight of kind i and then one h. The names i, h,
// c and rect are plain tokens until the row is used, so the code that expands a row into
// declarations needs the component_abi names in scope.
#define NIMLA_I2 i, i
#define NIMLA_I3 i, i, i
#define NIMLA_I4 i, i, i, i
#define NIMLA_I5 i, i, i, i, i
#define NIMLA_I6 i, i, i, i, i, i
#define NIMLA_I7 i, i, i, i, i, i, i
#define NIMLA_I8 i, i, i, i, i, i, i, i
#define NIMLA_I9 i, i, i, i, i, i, i, i, i
#define NIMLA_I10 i, i, i, i, i, i, i, i, i, i
// The longest list in the table, used by ExtDatOutputEx and ExtGetDBAll. The NIMLA_PP_P and
// NIMLA_PP_A helpers below end at 11 as well; a slot with more parameters needs a further helper
// in both families before its row can expand.
#define NIMLA_I11 i, i, i, i, i, i, i, i, i, i, i

// clang-format off
#define NIMLA_COMPONENT_SLOTS(X) \
    X(  1, GetDevData,                    GetDevData,                    1, IntResult,  0,             0,                     ()) \
    X(  2, ExtInit,                       ExtInit,                       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  3, ExtInitInfo,                   ExtInitInfo,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  4, ExtInitItem,                   ExtInitItem,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  5, ExtInitStd,                    ExtInitStd,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  6, ExtInitResult,                 ExtInitResult,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  7, ExtInitCalib,                  ExtInitCalib,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  8, ExtRun,                        ExtRun,                        1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(  9, ExtStop,                       ExtStop,                       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 10, ExtShow,                       ExtShow,                       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i, rect)) \
    X( 11, ExtMove,                       ExtMove,                       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (rect)) \
    X( 12, ExtMoveEx,                     ExtMoveEx,                     1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (rect, rect)) \
    X( 13, ExtGetStand,                   ExtGetStand,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 14, ExtRelease,                    ExtRelease,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 15, ExtGetType,                    ExtGetType,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 16, ExtGetInfo,                    ExtGetInfo,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 17, ExtGetItem,                    ExtGetItem,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 18, ExtGetResult,                  ExtGetResult,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 19, ExtGetCalib,                   ExtGetCalib,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 20, ExtGetErrorInfo,               ExtGetErrorInfo,               1, NoResult,   NIMLA_NOTHING, NIMLA_NOTHING,         (i)) \
    X( 21, ExtGetStatusInfo,              ExtGetStatusInfo,              1, IntResult,  0,             0,                     (i)) \
    X( 22, ExtParamSave,                  ExtParamSave,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 23, ExtWriteDB,                    ExtWriteDB,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 24, ExtGetCurData,                 ExtGetCurData,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 25, ExtWriteDBEVAL,                ExtWriteDBEVAL,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 26, ExtWriteDBRC,                  ExtWriteDBRC,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 27, ExtWriteDBRJ,                  ExtWriteDBRJ,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 28, ExtWriteWeight,                ExtWriteWeight,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 29, ExtInitTab,                    ExtInitTab,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 30, ExtPrint,                      ExtPrint,                      1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 31, ExtPrintScreen,                ExtPrintScreen,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i, i, rect)) \
    X( 32, ExtWriteInterNetDat,           ExtWriteInterNetDat,           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8, h)) \
    X( 33, ExtGetInterNetDat,             ExtGetInterNetDat,             1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8, h)) \
    X( 34, ExtGetBlacklistInfo,           ExtGetBlacklistInfo,           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X( 35, ExtGetEvlResult,               ExtGetEvlResult,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 36, ExtGetEvlResultAll,            ExtGetEvlResultAll,            1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 37, ExtDatOutput,                  ExtDatOutput,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 38, ExtDatOutputEx,                ExtDatOutputEx,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I11)) \
    X( 39, ExtDatOutputShowDlg,           ExtDatOutputShowDlg,           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X( 40, ExtGetGongAnNo,                ExtGetGongAnNo,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 41, ExtGetGongAnVehInfo,           ExtGetGongAnVehInfo,           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 42, ExtUseDB,                      ExtUseDB,                      1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 43, ExtSetPrintMode,               ExtSetPrintMode,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I4)) \
    X( 44, ExtSetMyPrint,                 ExtSetMyPrint,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 45, ExtPrintView,                  ExtPrintView,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 46, ExtPrint_46,                   ExtPrint,                      2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 47, ExtInit_47,                    ExtInit,                       2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X( 48, ExtMove_48,                    ExtMove,                       2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (rect)) \
    X( 49, ExtShow_49,                    ExtShow,                       2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 50, ExtLoadInitFile,               ExtLoadInitFile,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 51, ExtPrintReShow,                ExtPrintReShow,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 52, ExtGetDB,                      ExtGetDB,                      1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 53, ExtGetDBPic,                   ExtGetDBPic,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 54, ExtGetDBPicEx,                 ExtGetDBPicEx,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 55, ExtWriteDB_55,                 ExtWriteDB,                    2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I7)) \
    X( 56, ExtGetData,                    ExtGetData,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X( 57, ExtPrintDataShow,              ExtPrintDataShow,              1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 58, ExtRelease_58,                 ExtRelease,                    2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 59, ExtSetOutLineMode,             ExtSetOutLineMode,             1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 60, ExtForceHideWarning,           ExtForceHideWarning,           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 61, ExtInit_61,                    ExtInit,                       3, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 62, ExtGetDB_62,                   ExtGetDB,                      2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I7)) \
    X( 63, ExtGetDBAll,                   ExtGetDBAll,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I11)) \
    X( 64, ExtStop_64,                    ExtStop,                       2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 65, ExtRelease_65,                 ExtRelease,                    3, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 66, ExtWriteDB_66,                 ExtWriteDB,                    3, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I7)) \
    X( 67, ExtWriteDBEx,                  ExtWriteDBEx,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 68, ExtWriteDBAEx,                 ExtWriteDBAEx,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I9)) \
    X( 69, ExtGetCurData_69,              ExtGetCurData,                 2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 70, ExtIsSaveQueEnd,               ExtIsSaveQueEnd,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 71, ExtIsNIMLADBRun,               ExtIsNIMLADBRun,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 72, ExtWriteDB2,                   ExtWriteDB2,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I8)) \
    X( 73, ExtSaveResultBinary,           ExtSaveResultBinary,           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I10)) \
    X( 74, ExtWrite_Std_Save_DB,          ExtWrite_Std_Save_DB,          1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 75, ExtWrite_Result_Save_DB,       ExtWrite_Result_Save_DB,       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 76, ExtWrite_Result_Save_DB_ByID,  ExtWrite_Result_Save_DB_ByID,  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X( 77, ExtWrite_Item_Save_DB,         ExtWrite_Item_Save_DB,         1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 78, ExtWrite_Binary_Save_DB,       ExtWrite_Binary_Save_DB,       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 79, ExtWrite_Info_Save_DB,         ExtWrite_Info_Save_DB,         1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 80, ExtWrite_ImageBinary_Save_DB,  ExtWrite_ImageBinary_Save_DB,  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I9)) \
    X( 81, ExtSaveBaseInfo,               ExtSaveBaseInfo,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X( 82, ExtSaveEndData,                ExtSaveEndData,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X( 83, ExtSaveUploadFlg,              ExtSaveUploadFlg,              1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X( 84, ExtSetDB,                      ExtSetDB,                      1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 85, ExtCombinData,                 ExtCombinData,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X( 86, ExtUpdateDownLineTime,         ExtUpdateDownLineTime,         1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X( 87, ExtSetOffineDev,               ExtSetOffineDev,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 88, ExtSetAMFLDev,                 ExtSetAMFLDev,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 89, ExtChangeStatus,               ExtChangeStatus,               1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 90, ExtSetDebug,                   ExtSetDebug,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 91, ExtIsWindowVisable,            ExtIsWindowVisable,            1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 92, ExtSetUerType,                 ExtSetUerType,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X( 93, ExtInit_93,                    ExtInit,                       4, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X( 94, ExtShow_94,                    ExtShow,                       3, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X( 95, ExtRelease_95,                 ExtRelease,                    4, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X( 96, ExtMove_96,                    ExtMove,                       3, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (rect)) \
    X( 97, ExtWriteDB_97,                 ExtWriteDB,                    4, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X( 98, ExtGetDB_98,                   ExtGetDB,                      3, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X( 99, ExtCopyCar,                    ExtCopyCar,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(100, ExtDeleteCar,                  ExtDeleteCar,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(101, ExtInit_101,                   ExtInit,                       5, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X(102, ExtInitStatTab,                ExtInitStatTab,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(103, ExtRelease_103,                ExtRelease,                    5, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(104, ExtRun_104,                    ExtRun,                        2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(105, ExtInit_105,                   ExtInit,                       6, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X(106, ExtShow_106,                   ExtShow,                       4, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(107, ExtRelease_107,                ExtRelease,                    6, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(108, ExtSetUser,                    ExtSetUser,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X(109, ExtDoModal,                    ExtDoModal,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(110, ExtSetLog,                     ExtSetLog,                     1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X(111, ExtSetDB_111,                  ExtSetDB,                      2, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(112, Open,                          Open,                          1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X(113, Close,                         Close,                         1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(114, Run,                           Run,                           1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(115, Stop,                          Stop,                          1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(116, GetDate,                       GetDate,                       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X(117, GetType,                       GetType,                       1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(118, GetVersion,                    GetVersion,                    1, TextResult, "NULL",        "CATCH-DevGetVersion", ()) \
    X(119, ExtSaveSysLog,                 ExtSaveSysLog,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X(120, ExtConnectNet,                 ExtConnectNet,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X(121, ExtCloseNet,                   ExtCloseNet,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         ()) \
    X(122, ExtGetPoliceDate,              ExtGetPoliceDate,              1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I6)) \
    X(123, ExtGetPoliceTestnumb,          ExtGetPoliceTestnumb,          1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X(124, ExtGetBGTM,                    ExtGetBGTM,                    1, IntResult,  0,             0,                     (NIMLA_I4)) \
    X(125, ExtSendPicture,                ExtSendPicture,                1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X(126, ExtSendResult,                 ExtSendResult,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I5)) \
    X(127, ExtSaveLog,                    ExtSaveLog,                    1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I4)) \
    X(128, ExDevInit,                     ExDevInit,                     1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(129, ExDevRun,                      ExDevRun,                      1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(130, ExDevWriteCMD,                 ExDevWriteCMD,                 1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I2)) \
    X(131, ExDevGetData,                  ExDevGetData,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(132, ExDevStop,                     ExDevStop,                     1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(133, ExDevRelease,                  ExDevRelease,                  1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (i)) \
    X(134, ExtParseVIN,                   ExtParseVIN,                   1, IntResult,  EXT_NOT_FOUND, EXT_EXCEPTION,         (NIMLA_I3)) \
    X(135, ExtVehicleTypeParse,           ExtVehicleTypeParse,           1, IntResult,  0,             0,                     (NIMLA_I6)) \
    X(136, ExtMessageBox,                 ExtMessageBox,                 1, IntResult,  0,             0,                     (NIMLA_I4)) \
    X(137, ExtInitMessageBox,             ExtInitMessageBox,             1, NoResult,   NIMLA_NOTHING, NIMLA_NOTHING,         (NIMLA_I3)) \
    X(138, ExtInitMegColor,               ExtInitMegColor,               1, NoResult,   NIMLA_NOTHING, NIMLA_NOTHING,         (NIMLA_I3)) \
    X(139, ExtMeterCommand,               ExtMeterCommand,               1, IntResult,  0,             0,                     (NIMLA_I3)) \
    X(140, cdm_Sendcdminfo,               cdm_Sendcdminfo,               1, FlagResult, false,         false,                 (c, NIMLA_I2)) \
    X(141, SetSerial,                     SetSerial,                     1, NoResult,   NIMLA_NOTHING, NIMLA_NOTHING,         (NIMLA_I5)) \
    X(142, OpenSerial,                    OpenSerial,                    1, NoResult,   NIMLA_NOTHING, NIMLA_NOTHING,         ()) \
    X(143, CloseSerial,                   CloseSerial,                   1, NoResult,   NIMLA_NOTHING, NIMLA_NOTHING,         ()) \
    X(144, cdm_Getcdminfo,                cdm_Getcdminfo,                1, FlagResult, false,         false,                 (NIMLA_I3)) \
    X(145, Open_145,                      Open,                          2, FlagResult, false,         false,                 (NIMLA_I6)) \
    X(146, StartRun,                      StartRun,                      1, FlagResult, false,         false,                 (i)) \
    X(147, SendCmd,                       SendCmd,                       1, FlagResult, false,         false,                 (NIMLA_I6)) \
    X(148, GetData,                       GetData,                       1, FlagResult, false,         false,                 (NIMLA_I6)) \
    X(149, StopRun,                       StopRun,                       1, FlagResult, false,         false,                 (i)) \
    X(150, Close_150,                     Close,                         2, FlagResult, false,         false,                 ())

// clang-format on

// Parameter lists from a row: NIMLA_SLOT_PARAMS (i, rect) gives "i a1, rect a2",
// NIMLA_SLOT_ARGS (i, rect) gives ", a1, a2" (a leading comma, none for "()").
#define NIMLA_PP_CAT(a, b) NIMLA_PP_CAT_(a, b)
// The second step is needed because ## joins its operands exactly as written, without expanding
// them first. Going through NIMLA_PP_CAT lets NIMLA_PP_COUNT(...) become a number beforehand, so
// the result is NIMLA_PP_P2; pasting directly would join the prefix to the word NIMLA_PP_COUNT and
// name no macro at all.
#define NIMLA_PP_CAT_(a, b) a##b
// Counts arguments by pushing a descending list to the right: the more arguments stand in front,
// the larger the number that lands in position 13. The comma sits inside __VA_OPT__, a C++20
// feature, so that an empty list adds nothing. Otherwise "()" would leave an empty first argument
// and count as 1 instead of 0.
#define NIMLA_PP_COUNT(...) \
    NIMLA_PP_COUNT_(__VA_ARGS__ __VA_OPT__(, ) 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
// Returns its 13th argument. For (i, rect) the call is i, rect, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3,
// 2, 1, 0, whose 13th item is 2. For an empty list the 13th item is the final 0. Twelve is the
// highest count this can report; with more arguments, n would be one of the arguments themselves.
#define NIMLA_PP_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, n, ...) n
// A row keeps its parameters in parentheses so that their commas do not split the row's columns.
// Written directly after this macro's name, those same parentheses become the call. Lists such as
// NIMLA_I8 are expanded before they are counted, so (NIMLA_I8, h) counts as 9 and selects
// NIMLA_PP_P9, not NIMLA_PP_P2.
#define NIMLA_SLOT_PARAMS(...) NIMLA_PP_CAT(NIMLA_PP_P, NIMLA_PP_COUNT(__VA_ARGS__))(__VA_ARGS__)
// Selects its helper by the same count as NIMLA_SLOT_PARAMS, so both always agree on the number of
// names for a given row. The leading comma lets the result follow a fixed first argument directly,
// and an empty list leaves no stray comma behind that argument.
#define NIMLA_SLOT_ARGS(...) NIMLA_PP_CAT(NIMLA_PP_A, NIMLA_PP_COUNT(__VA_ARGS__))(__VA_ARGS__)

// Needed for rows with "()": the count is 0 and the pasted name must still be a macro, here one
// that expands to nothing.
#define NIMLA_PP_P0()
// Ends the chain. The parameter names a1, a2 and so on are a contract with the NIMLA_PP_A family,
// which passes on the same names; rename them in both or neither.
#define NIMLA_PP_P1(t1) t1 a1
// Each longer helper hands all but its last type to the next shorter one and appends the last
// itself, which keeps the parameters in row order. ExtPrintScreen's (i, i, rect) goes through P3,
// P2 and P1 and gives "i a1, i a2, rect a3".
#define NIMLA_PP_P2(t1, t2) NIMLA_PP_P1(t1), t2 a2
#define NIMLA_PP_P3(t1, t2, t3) NIMLA_PP_P2(t1, t2), t3 a3
#define NIMLA_PP_P4(t1, t2, t3, t4) NIMLA_PP_P3(t1, t2, t3), t4 a4
#define NIMLA_PP_P5(t1, t2, t3, t4, t5) NIMLA_PP_P4(t1, t2, t3, t4), t5 a5
#define NIMLA_PP_P6(t1, t2, t3, t4, t5, t6) NIMLA_PP_P5(t1, t2, t3, t4, t5), t6 a6
#define NIMLA_PP_P7(t1, t2, t3, t4, t5, t6, t7) NIMLA_PP_P6(t1, t2, t3, t4, t5, t6), t7 a7
#define NIMLA_PP_P8(t1, t2, t3, t4, t5, t6, t7, t8) NIMLA_PP_P7(t1, t2, t3, t4, t5, t6, t7), t8 a8
#define NIMLA_PP_P9(t1, t2, t3, t4, t5, t6, t7, t8, t9) \
    NIMLA_PP_P8(t1, t2, t3, t4, t5, t6, t7, t8), t9 a9
#define NIMLA_PP_P10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) \
    NIMLA_PP_P9(t1, t2, t3, t4, t5, t6, t7, t8, t9), t10 a10
#define NIMLA_PP_P11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) \
    NIMLA_PP_P10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10), t11 a11

// The empty case again, and the reason a slot without parameters gets no comma.
#define NIMLA_PP_A0()
// The only helper that writes the leading comma; the longer ones inherit it through the chain. The
// types are accepted but ignored, because a call needs only the names: (i, i, rect) gives ", a1,
// a2, a3".
#define NIMLA_PP_A1(t1) , a1
#define NIMLA_PP_A2(t1, t2) NIMLA_PP_A1(t1), a2
#define NIMLA_PP_A3(t1, t2, t3) NIMLA_PP_A2(t1, t2), a3
#define NIMLA_PP_A4(t1, t2, t3, t4) NIMLA_PP_A3(t1, t2, t3), a4
#define NIMLA_PP_A5(t1, t2, t3, t4, t5) NIMLA_PP_A4(t1, t2, t3, t4), a5
#define NIMLA_PP_A6(t1, t2, t3, t4, t5, t6) NIMLA_PP_A5(t1, t2, t3, t4, t5), a6
#define NIMLA_PP_A7(t1, t2, t3, t4, t5, t6, t7) NIMLA_PP_A6(t1, t2, t3, t4, t5, t6), a7
#define NIMLA_PP_A8(t1, t2, t3, t4, t5, t6, t7, t8) NIMLA_PP_A7(t1, t2, t3, t4, t5, t6, t7), a8
#define NIMLA_PP_A9(t1, t2, t3, t4, t5, t6, t7, t8, t9) \
    NIMLA_PP_A8(t1, t2, t3, t4, t5, t6, t7, t8), a9
#define NIMLA_PP_A10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) \
    NIMLA_PP_A9(t1, t2, t3, t4, t5, t6, t7, t8, t9), a10
#define NIMLA_PP_A11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) \
    NIMLA_PP_A10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10), a11

namespace nimla {

// Written by hand rather than taken from the table, so that TableIsConsistent has something
// independent to compare the number of rows with. Adding or removing a row means changing this
// number too, or the build stops.
constexpr int kComponentSlotCount = 150;

// One table row reduced to what look-up and checking need; the result kind, the fallback values
// and the parameters are left out. The texts are string literals, so the pointers stay valid for
// the whole run and nobody frees them.
struct ComponentSlotInfo {
    // Counts from 1, while the record's place in kComponentSlots counts from 0: slot 47 is
    // kComponentSlots[46].
    int slot;
    // Not unique across the table. "ExtInit" appears in six records, which is why a slot is
    // identified by its number and not by this text.
    const char* exportName;
    // Unique for every slot, since it is either the first use of an export name or carries the
    // slot number, as in "ExtInit_47".
    const char* operationName;
    // Must equal one plus the number of earlier rows with the same export name; TableIsConsistent
    // recounts it. The value 1 also means that the operation name carries no suffix.
    int occurrence;
};

// The row gives the operation before the export, while the record stores the export first, so the
// two change places here. The # operator quotes the names as spelled, and the trailing ...
// swallows the result kind, both fallbacks and the parameters. Row 47 becomes {47, "ExtInit",
// "ExtInit_47", 2}.
#define NIMLA_SLOT_INFO(slot, op, name, occ, ...) {slot, #name, #op, occ},
// The array takes its length from the rows instead of from kComponentSlotCount. With a fixed
// length, missing rows would be filled with zeroed records, and the size check in
// TableIsConsistent could not notice them.
inline constexpr ComponentSlotInfo kComponentSlots[] = {NIMLA_COMPONENT_SLOTS(NIMLA_SLOT_INFO)};
#undef NIMLA_SLOT_INFO

namespace component_slots_detail {

// Compares characters, not pointers, because equal literals need not share one address. It is
// written out as a constexpr loop so that it can run inside the static_assert and the map below.
// Neither argument may be null.
constexpr bool SameText(const char* a, const char* b)
{
    // Testing for the end of a is enough to protect b as well: if b ends first, its terminator
    // differs from *a and the loop stops there.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only when both texts have reached their terminator. For "Open" and "OpenSerial" the
    // loop stops after four letters, and '\0' against 'S' gives false, so a common prefix is not
    // taken for a match.
    return *a == *b;
}

// The operation name the naming rule gives a slot: the export name, or
// <export>_<slot> after the first slot of that name.
constexpr bool FollowsNamingRule(const ComponentSlotInfo& s)
{
    // Both pointers move together over the export name. After the loop, op stands on whatever
    // follows that prefix: nothing for "ExtInit", "_47" for "ExtInit_47".
    const char* op = s.operationName;
    const char* name = s.exportName;
    while (*name != '\0') {
        // An operation name shorter than the export name fails here too, since its terminator
        // differs from the next letter, so op does not run past its end.
        if (*op != *name)
            return false;
        ++op;
        ++name;
    }
    // The first slot of a name must have no suffix at all. This trusts s.occurrence, which is why
    // TableIsConsistent confirms that number before it calls this function.
    if (s.occurrence == 1)
        return *op == '\0';
    if (*op++ != '_')
        return false;
    // Room for four digits, where slot numbers up to 150 need three. The caller has already
    // checked that the slot equals its position in the table, so the value is positive and in
    // range.
    char digits[4] = {};
    int n = 0;
    // Division yields the digits from the last to the first: slot 105 stores '5', '0', '1' and
    // leaves n at 3.
    for (int v = s.slot; v > 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    // Walks the stored digits backwards to restore reading order, so slot 105 is compared as '1',
    // '0', '5'. A suffix that is too short fails on its terminator.
    while (n > 0)
        if (*op++ != digits[--n])
            return false;
    // Rejects anything after the number; for slot 105, "ExtInit_1050" would match all three digits
    // and fail only here.
    return *op == '\0';
}

// Stops at the first rule broken and returns false. Its only use here is the static_assert below,
// so these checks cost nothing at run time.
constexpr bool TableIsConsistent()
{
    // Has to come first: the loop below runs to kComponentSlotCount, and a shorter table would be
    // read past its end.
    if (sizeof kComponentSlots / sizeof kComponentSlots[0] != kComponentSlotCount)
        return false;
    for (int k = 0; k < kComponentSlotCount; ++k) {
        const ComponentSlotInfo& s = kComponentSlots[k];
        // Ties position to number, so that other code may index the table with slot - 1. A row
        // that is swapped, skipped or entered twice breaks the sequence and is caught here.
        if (s.slot != k + 1)
            return false;
        // Recounts from the export names alone. For slot 61 the earlier ExtInit rows are slots 2
        // and 47, so the count goes from 1 to 3, which is what the row must say. Inserting a row
        // with an already used name therefore changes the occurrence of all later rows with that
        // name.
        int occurrence = 1;
        for (int j = 0; j < k; ++j)
            if (SameText(kComponentSlots[j].exportName, s.exportName))
                ++occurrence;
        // The order of the two tests matters: the occurrence is proved right before
        // FollowsNamingRule uses it to decide whether a suffix is required.
        if (s.occurrence != occurrence || !FollowsNamingRule(s))
            return false;
    }
    return true;
}

}  // namespace component_slots_detail

// Turns a false result into a build error wherever this header is included. The message covers all
// the rules and does not name the row, so look first at the row edited last and at later rows with
// the same export name.
static_assert(component_slots_detail::TableIsConsistent(),
              "slot numbers, occurrences or operation names do not follow the export names");

// For each slot index, the index of the first slot bound to the same export
// name: slots sharing a name are looked up once and share the address.
// Computed by the compiler, so Load does no name comparisons of its own.
struct ComponentSlotFirstIndex {
    // Both the position and the stored value count from 0, unlike slot numbers. An entry is never
    // larger than its own position, and an entry equal to its position marks the first slot of a
    // name. The array is wrapped in a struct because a function cannot return a plain array.
    int of[kComponentSlotCount];
};
// The lambda is called on the spot, and constexpr forces its result to be computed during
// compilation. It depends on kComponentSlots alone, so a changed row updates the map without
// further editing.
inline constexpr ComponentSlotFirstIndex kFirstSlotWithSameName = [] {
    ComponentSlotFirstIndex first{};
    for (int k = 0; k < kComponentSlotCount; ++k) {
        // The starting assumption is that the slot is the first of its name; it stands when the
        // search below finds no earlier match, as for slot 2.
        first.of[k] = k;
        // Searches upwards from the first row and looks only at earlier ones, so a result always
        // points backwards. Code that goes through the slots in ascending order has therefore
        // already handled the slot it is referred to.
        for (int j = 0; j < k; ++j)
            if (component_slots_detail::SameText(kComponentSlots[j].exportName, kComponentSlots[k].exportName)) {
                first.of[k] = j;
                // Stopping at the first match makes all slots of a name point to one entry. For
                // slot 61 the search ends at index 1, which is slot 2; without the break it would
                // go on and store 46, which is slot 47 and itself a repeat.
                break;
            }
    }
    return first;
}();

}  // namespace nimla
