; The Windows setup program of NimlaCalibManager. Built by the target
; nimla_setup (BuildSetup.cmake), which defines NIMLA_VERSION,
; NIMLA_FILE_VERSION, NIMLA_STAGE (the staged components and their file
; lists), NIMLA_OUTPUT and, when the build drew it, NIMLA_ICON.
;
;   setup.exe                      the pages: components, folder, progress
;   setup.exe /S [/DEMO] [/D=dir]  silent; /DEMO adds the demo station;
;                                  /D= (last, unquoted) the install folder
;   uninstall.exe [/S]             removes what the setup put there
;
; A station installs the manager alone. The station's own SysENV.dll,
; components and device libraries are not part of it.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!include "${NIMLA_STAGE}\manager-files.nsh"
!include "${NIMLA_STAGE}\demo-files.nsh"

!define PRODUCT "NimlaCalibManager"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; Fixed names in every language: the uninstaller, run in whatever language,
; removes the very entries the setup made.
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define MANAGER_LINK "${MENU_FOLDER}\标定管理工具.lnk"
!define DEMO_LINK "${MENU_FOLDER}\标定管理工具 演示站.lnk"

Name "${PRODUCT} ${NIMLA_VERSION}"
OutFile "${NIMLA_OUTPUT}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${NIMLA_VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${NIMLA_FILE_VERSION}"
VIFileVersion "${NIMLA_FILE_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${NIMLA_VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${NIMLA_VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PRODUCT}"

!ifdef NIMLA_ICON
  !define MUI_ICON "${NIMLA_ICON}"
  !define MUI_UNICON "${NIMLA_ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The pages speak the user's interface language: Chinese, else English (the
; first one named).
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString ManagerSection ${LANG_ENGLISH} "Calibration manager"
LangString ManagerSection ${LANG_SIMPCHINESE} "标定管理工具"
LangString ManagerText ${LANG_ENGLISH} "NimlaCalibManager.exe, a Start-menu entry and the uninstaller. What a station installs; its SysENV.dll, components and device libraries are its own."
LangString ManagerText ${LANG_SIMPCHINESE} "NimlaCalibManager.exe、开始菜单项和卸载程序。检测站只需安装此项; SysENV.dll、组件和设备通讯库由检测站自备。"
LangString DemoSection ${LANG_ENGLISH} "Demo station"
LangString DemoSection ${LANG_SIMPCHINESE} "演示站"
LangString DemoText ${LANG_ENGLISH} "Stand-ins for a station's SysENV.dll, components and device libraries, in a folder of their own, and a Start-menu entry that starts the manager on them. Not for a real station."
LangString DemoText ${LANG_SIMPCHINESE} "检测站 SysENV.dll、组件和设备通讯库的替代品(独立目录)及用其启动管理程序的开始菜单项。请勿安装到实际检测站。"

LangString Running ${LANG_ENGLISH} "The calibration manager is running. End it, then run this again."
LangString Running ${LANG_SIMPCHINESE} "标定管理工具正在运行。请先退出它, 再重新运行本程序。"

; The running manager holds its program file open: a setup or uninstall run
; beside it would replace or remove some files and not others. Its window
; is found by the title it carries.
!macro RefuseWhileRunning
  FindWindow $0 "" "NIMLA_CALIB"
  ${If} $0 <> 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(Running)" /SD IDOK
    Abort
  ${EndIf}
!macroend

Section "!$(ManagerSection)" SecManager
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro NimlaInstall_manager
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MANAGER_LINK}" "$INSTDIR\NimlaCalibManager.exe" "" "$INSTDIR\NimlaCalibManager.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${NIMLA_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\NimlaCalibManager.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(DemoSection)" SecDemo
  SetShellVarContext all
  !insertmacro NimlaInstall_demo
  ${If} ${FileExists} "$INSTDIR\demo\NimlaDemo.exe"
    CreateDirectory "${MENU_FOLDER}"
    SetOutPath "$INSTDIR\demo"
    CreateShortCut "${DEMO_LINK}" "$INSTDIR\demo\NimlaDemo.exe" "" "$INSTDIR\NimlaCalibManager.exe" 0
    SetOutPath "$INSTDIR"
  ${EndIf}
SectionEnd

; Last, once every section has put its files there.
Section "-size"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecManager} $(ManagerText)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDemo} $(DemoText)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  !insertmacro RefuseWhileRunning
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DEMO" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "${DEMO_LINK}"
  Delete "${MANAGER_LINK}"
  RMDir "${MENU_FOLDER}"

  ; Both lists whatever was chosen: deleting a file that is not there is no
  ; error, and a demo added by a later setup run goes too.
  !insertmacro NimlaUninstall_demo
  !insertmacro NimlaUninstall_manager
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  !insertmacro RefuseWhileRunning
FunctionEnd
