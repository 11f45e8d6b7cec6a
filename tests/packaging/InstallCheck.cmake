# Installs the desktop files of the build in BUILD_DIR into SCRATCH (as
# DESTDIR, prefix /usr) and checks what landed there.
file(REMOVE_RECURSE "${SCRATCH}")
set(ENV{DESTDIR} "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr --component desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(root "${SCRATCH}/usr")
set(desktop "${root}/share/applications/tallowin.desktop")
set(metainfo "${root}/share/metainfo/com.kestrune.tallowin.metainfo.xml")
foreach(f "${desktop}" "${metainfo}"
          "${root}/share/icons/hicolor/scalable/apps/tallowin.svg"
          "${root}/lib/udev/rules.d/70-tallowin.rules")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not installed: ${f}\ninstalled:\n${out}")
  endif()
endforeach()

# desktop-file-validate exits 0 on hints too (two main categories, say):
# any line it prints counts.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not installed: the desktop entry is not validated")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate:\n${out}")
  endif()
else()
  message(STATUS "appstreamcli not installed: the AppStream entry is not validated")
endif()
