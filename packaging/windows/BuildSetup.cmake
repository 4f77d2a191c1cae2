# cmake -P, run by the target nimla_setup: stages the install components
# "manager" and "demo" of the Windows build, writes for each the script lines
# that install and remove exactly its files, and runs makensis.
#   -DBUILD_DIR= -DSTAGE_DIR= -DMAKENSIS= -DSCRIPT= -DVERSION= -DICON= -DOUTPUT=
foreach(var BUILD_DIR STAGE_DIR SCRIPT VERSION OUTPUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "BuildSetup.cmake: -D${var}= is needed")
  endif()
endforeach()
if(NOT MAKENSIS OR NOT EXISTS "${MAKENSIS}")
  message(FATAL_ERROR "BuildSetup.cmake: makensis was not found (Debian package nsis)")
endif()

# The version resource wants four numbers.
set(file_version "${VERSION}")
string(REGEX MATCHALL "[0-9]+" parts "${VERSION}")
list(LENGTH parts count)
while(count LESS 4)
  string(APPEND file_version ".0")
  math(EXPR count "${count} + 1")
endwhile()

# A name as the script's strings take it: "$" introduces a variable there.
function(nsis_text in out)
  string(REPLACE "$" "$$" text "${in}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(windows_path in out)
  string(REPLACE "/" "\\" text "${in}")
  nsis_text("${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGE_DIR}")
foreach(component manager demo)
  set(root "${STAGE_DIR}/${component}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component ${component} --prefix "${root}" --strip
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "BuildSetup.cmake: installing the component ${component} failed")
  endif()
  # A component that installs nothing yet is an empty section, not an error.
  file(MAKE_DIRECTORY "${root}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  set(folders "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${root}/${entry}")
      list(APPEND folders "${entry}")
    endif()
  endforeach()
  list(SORT files)
  list(SORT folders)

  set(install "!macro NimlaInstall_${component}\n")
  foreach(folder IN LISTS folders)
    windows_path("${folder}" name)
    string(APPEND install "  CreateDirectory \"$INSTDIR\\${name}\"\n")
  endforeach()
  set(current "-")
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    if(NOT folder STREQUAL current)
      set(current "${folder}")
      if(folder STREQUAL "")
        string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
      else()
        windows_path("${folder}" name)
        string(APPEND install "  SetOutPath \"$INSTDIR\\${name}\"\n")
      endif()
    endif()
    nsis_text("${root}/${file}" source)
    string(APPEND install "  File \"${source}\"\n")
  endforeach()
  string(APPEND install "  SetOutPath \"$INSTDIR\"\n!macroend\n")

  # Only what this component put there: a file the station added to one of
  # its folders keeps the folder (RMDir removes empty folders only).
  set(remove "!macro NimlaUninstall_${component}\n")
  foreach(file IN LISTS files)
    windows_path("${file}" name)
    string(APPEND remove "  Delete \"$INSTDIR\\${name}\"\n")
  endforeach()
  list(REVERSE folders)
  foreach(folder IN LISTS folders)
    windows_path("${folder}" name)
    string(APPEND remove "  RMDir \"$INSTDIR\\${name}\"\n")
  endforeach()
  string(APPEND remove "!macroend\n")

  list(LENGTH files file_count)
  file(WRITE "${STAGE_DIR}/${component}-files.nsh" "${install}${remove}")
  message(STATUS "setup: component ${component}, ${file_count} files")
endforeach()

set(icon_define "")
if(ICON AND EXISTS "${ICON}")
  set(icon_define "-DNIMLA_ICON=${ICON}")
endif()
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
execute_process(
  COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8
    "-DNIMLA_VERSION=${VERSION}" "-DNIMLA_FILE_VERSION=${file_version}"
    "-DNIMLA_STAGE=${STAGE_DIR}" "-DNIMLA_OUTPUT=${OUTPUT}" ${icon_define}
    "${SCRIPT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "BuildSetup.cmake: makensis failed")
endif()
