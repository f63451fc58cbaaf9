# The resources of a Windows console program: Morvane's icon, a version record and the manifest
# of cmake/windows/ (as the user who started it, long paths, the systems it knows), compiled into
# target. file: the program's file name; assembly: the manifest's identity.
# The version as a Windows version record wants it, four numbers: MORVANE_VERSION_COMMAS
# ("0,5,1,70") and MORVANE_VERSION_DOTS ("0.5.1.70"), set in the caller's scope.
macro(morvane_windows_version)
  string(REPLACE "." ";" version_parts "${PROJECT_VERSION}")
  list(LENGTH version_parts version_count)
  while(version_count LESS 4)
    list(APPEND version_parts 0)
    list(LENGTH version_parts version_count)
  endwhile()
  list(SUBLIST version_parts 0 4 version_parts)
  string(REPLACE ";" "," MORVANE_VERSION_COMMAS "${version_parts}")
  string(REPLACE ";" "." MORVANE_VERSION_DOTS "${version_parts}")
endmacro()

function(morvane_console_resources target file assembly description internal)
  enable_language(RC)
  morvane_windows_version()
  set(MORVANE_VERSION ${PROJECT_VERSION})
  set(MORVANE_MODULE_NAME ${file})
  set(MORVANE_ASSEMBLY_NAME ${assembly})
  set(MORVANE_FILE_DESCRIPTION ${description})
  set(MORVANE_INTERNAL_NAME ${internal})
  set(MORVANE_ICON ${CMAKE_SOURCE_DIR}/sfx/windows/morvane.ico)
  set(MORVANE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${internal}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/ConsoleProgram.manifest.in ${MORVANE_MANIFEST}
                 @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/ConsoleProgram.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${internal}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${internal}.rc)
endfunction()
