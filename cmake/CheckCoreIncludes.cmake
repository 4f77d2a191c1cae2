# cmake -P CheckCoreIncludes.cmake -DSOURCES=a;b;... -DSTAMP=file
# Fails when one of SOURCES includes a toolkit header, a Windows header or a
# front end's folder, or branches on the operating system: the manager core is
# shared by the Qt and the Win32 front ends and must build for both without
# either, and what differs between the systems lives behind platform/.
set(_banned "^[ \t]*#[ \t]*include[ \t]*[<\"]((Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>\"]*)|([Ww]indows|[Ww]in[a-z0-9_]*|commctrl|commdlg|shellapi|shlobj|shlwapi|objbase|ole2|tchar|dbghelp|psapi|richedit|uxtheme|dwmapi)\\.h|(ui|mainwindow|app|win32)/)")
set(_system_branch "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[ \t(!]+.*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW32__)")
foreach(_source IN LISTS SOURCES)
  file(STRINGS "${_source}" _branches REGEX "#[ \t]*(if|elif)")
  foreach(_line IN LISTS _branches)
    if(_line MATCHES "${_system_branch}")
      message(FATAL_ERROR "${_source}: the manager core branches on the operating system: ${_line}")
    endif()
  endforeach()
  file(STRINGS "${_source}" _lines REGEX "#[ \t]*include")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "${_banned}")
      message(FATAL_ERROR "${_source}: the manager core includes a front end's header: ${_line}")
    endif()
  endforeach()
endforeach()
file(WRITE "${STAMP}" "")
