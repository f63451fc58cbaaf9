# Morvane for Windows as users get it, beside the Debian package: an MSI made with wixl (Debian's
# msitools), which installs the program folder into Program Files for every user of the machine
# with a Start menu entry, the association and Explorer's verbs, and a zip of the same folder for
# a portable copy (the settings file then lives beside the program). Both land in the build
# directory as Morvane-<version>-win64.msi and Morvane-<version>-win64-portable.zip, made by the
# build when the Windows programs are and wixl is installed (`make deps` installs it).
find_program(MORVANE_WIXL wixl)
if(NOT MORVANE_WINDOWS_WINDOW OR NOT MORVANE_WIXL)
  if(MORVANE_WINDOWS_WINDOW)
    message(STATUS "No wixl (msitools): the Windows installer is not made")
  endif()
  set(MORVANE_WINDOWS_MSI "" CACHE INTERNAL "")
  return()
endif()

set(windows_bin ${CMAKE_BINARY_DIR}/windows/bin)
set(MORVANE_MSI_VERSION ${PROJECT_VERSION})
set(program_files ${windows_bin}/morvane.exe ${windows_bin}/morvane-cli.exe
    ${windows_bin}/extractor-win64.dat
    # The Linux module too: a Windows user can make self-decrypting files for Linux as well.
    ${MORVANE_BIN_DIR}/extractor.dat)
set(plugin_files ${windows_bin}/Plugins/PasswordGenerator.dll
    ${windows_bin}/Plugins/FileChecksum.dll)
set(help_file ${CMAKE_SOURCE_DIR}/Help/Morvane.html)
set(icon ${CMAKE_SOURCE_DIR}/sfx/windows/morvane.ico)
# Each component's code stays the same from one build to the next (Windows Installer counts the
# products that share a component by it).
foreach(component Programs Plugins Help StartMenu Association)
  string(UUID MORVANE_GUID_${component} NAMESPACE 1554F9FF-7933-41BE-8146-043D9AD50D29
         NAME "morvane-msi-${component}" TYPE SHA1 UPPER)
endforeach()
# wixl names its sources relative to where it runs: the folder of the portable copy is staged
# first, and the installer is made from it.
set(stage ${CMAKE_BINARY_DIR}/windows-package)
set(wxs ${stage}/Morvane.wxs)
configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/Morvane.wxs.in ${wxs} @ONLY)

set(MORVANE_WINDOWS_MSI ${CMAKE_BINARY_DIR}/Morvane-${PROJECT_VERSION}-win64.msi CACHE INTERNAL "")
set(portable_zip ${CMAKE_BINARY_DIR}/Morvane-${PROJECT_VERSION}-win64-portable.zip)
add_custom_command(OUTPUT ${MORVANE_WINDOWS_MSI} ${portable_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/Morvane
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/Morvane/Plugins ${stage}/Morvane/Help
  COMMAND ${CMAKE_COMMAND} -E copy ${program_files} ${stage}/Morvane
  COMMAND ${CMAKE_COMMAND} -E copy ${plugin_files} ${stage}/Morvane/Plugins
  COMMAND ${CMAKE_COMMAND} -E copy ${help_file} ${stage}/Morvane/Help
  COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${stage}/morvane.ico
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${MORVANE_WIXL} --arch x64 -o ${MORVANE_WINDOWS_MSI}
          Morvane.wxs
  # The portable copy: the same folder, zipped under the name "Morvane".
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
          ${CMAKE_COMMAND} -E tar cf ${portable_zip} --format=zip Morvane
  DEPENDS ${wxs} ${program_files} ${plugin_files} ${help_file} ${icon}
  COMMENT "Making the Windows installer and the portable zip")
add_custom_target(windows_package ALL DEPENDS ${MORVANE_WINDOWS_MSI} ${portable_zip})
add_dependencies(windows_package windows_programs extractor)
