# The rest of the program directory <build>/bin (the manual and the program's icon), and the
# installation: the whole program directory under the prefix, with links to the two programs in
# <prefix>/bin, and what the desktop reads system-wide.
#
#   cmake --install <build> --prefix /opt/morvane
#
# puts the program directory at <prefix>/lib/morvane (morvane, morvane-cli, extractor.dat,
# morvane.svg, Plugins/, Help/), links <prefix>/bin/morvane and <prefix>/bin/morvane-cli to it,
# and puts below <prefix>/share:
#   applications/morvane.desktop             the menu entry, which also opens *.mvx files
#                                            (when the window program was built)
#   mime/packages/morvane.xml                the type application/x-morvane-container: the
#                                            *.mvx glob and the container's mark as magic
#   icons/hicolor/scalable/apps/morvane.svg  the icon
#   metainfo/org.example.morvane.metainfo.xml  AppStream metadata (with the window program)
#   doc/morvane/copyright, changelog.gz      the package's copyright and changelog
#   lintian/overrides/morvane                why extractor.dat is a static program
#   applications/morvane-open-with.desktop   "Open with" offers Morvane for any file (hidden
#                                            from the menu, and claiming no type but the generic
#                                            application/octet-stream, so it opens nothing by
#                                            default that has a program of its own)
#   kio/servicemenus/morvane-*.desktop       Dolphin's "Encrypt with Morvane" on any file or
#                                            folder and "Decrypt with Morvane" on containers
#   nemo/actions/morvane-*.nemo_action       the same two actions for Nemo
# and in the program directory nautilus-scripts/, the same two as Nautilus scripts: Nautilus reads
# scripts only from each user's ~/.local/share/nautilus/scripts, so a user links them there
# (the manual page says how).
# The per-user association of the Options page uses other names (morvane-mvx.xml,
# morvane-open.desktop) under the user's own XDG homes, so it never touches these. Every file
# installed is listed in <build>/install_manifest.txt, which is what removing the installation
# takes away. The Debian package (cmake/Package.cmake) is made from these same rules.

# ---- The program directory ---------------------------------------------------------------------
add_custom_command(
  OUTPUT ${MORVANE_BIN_DIR}/Help/Morvane.html ${MORVANE_BIN_DIR}/morvane.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANE_BIN_DIR}/Help
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/Help/Morvane.html
          ${MORVANE_BIN_DIR}/Help/Morvane.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/cmake/morvane.svg
          ${MORVANE_BIN_DIR}/morvane.svg
  DEPENDS ${CMAKE_SOURCE_DIR}/Help/Morvane.html ${CMAKE_SOURCE_DIR}/cmake/morvane.svg
  COMMENT "Copying the manual and the icon into the program directory")
add_custom_target(morvane_help ALL
  DEPENDS ${MORVANE_BIN_DIR}/Help/Morvane.html ${MORVANE_BIN_DIR}/morvane.svg)

# The package's documents: the copyright in Debian's machine-readable format and the changelog,
# compressed without a name or time stamp inside.
set(MORVANE_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/linux/changelog.in ${MORVANE_DOC_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${MORVANE_DOC_DIR}/changelog.gz
  COMMAND gzip -9 -n -k -f ${MORVANE_DOC_DIR}/changelog
  DEPENDS ${MORVANE_DOC_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(morvane_doc ALL DEPENDS ${MORVANE_DOC_DIR}/changelog.gz)

# ---- Installing --------------------------------------------------------------------------------
set(MORVANE_INSTALL_DIR "lib/morvane" CACHE STRING
    "Where the program directory goes, relative to the installation prefix")
set(MORVANE_MENU_DIR "share" CACHE STRING
    "Data directory of the menu entry and the icon, relative to the prefix or absolute")

# Copies of what the build assembled; a part that was not built (the window without Qt, the
# self-decrypting module) is left out instead of failing the installation.
install(PROGRAMS ${MORVANE_BIN_DIR}/morvane ${MORVANE_BIN_DIR}/morvane-cli
        DESTINATION ${MORVANE_INSTALL_DIR} OPTIONAL)
install(FILES ${MORVANE_BIN_DIR}/extractor.dat ${MORVANE_BIN_DIR}/extractor-win64.dat
              ${MORVANE_BIN_DIR}/morvane.svg
        DESTINATION ${MORVANE_INSTALL_DIR} OPTIONAL)
install(DIRECTORY ${MORVANE_BIN_DIR}/Plugins ${MORVANE_BIN_DIR}/Help
        DESTINATION ${MORVANE_INSTALL_DIR} OPTIONAL USE_SOURCE_PERMISSIONS)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/morvane.svg
        DESTINATION ${MORVANE_MENU_DIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/linux/morvane.xml
        DESTINATION ${MORVANE_MENU_DIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/linux/copyright ${MORVANE_DOC_DIR}/changelog.gz
        DESTINATION ${MORVANE_MENU_DIR}/doc/morvane)
# The self-decrypting module is static on purpose; lintian is told so.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/linux/lintian-overrides
        DESTINATION ${MORVANE_MENU_DIR}/lintian/overrides RENAME morvane)
if(TARGET morvane)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/linux/org.example.morvane.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/org.example.morvane.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/org.example.morvane.metainfo.xml
          DESTINATION ${MORVANE_MENU_DIR}/metainfo)
endif()

# The links and the menu entry name the final prefix, known only when installing (--prefix).
set(morvane_install_code [[
  set(morvane_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(morvane_dir "@MORVANE_INSTALL_DIR@")
  # Stripped when asked (`cmake --install --strip`, and the package, CPACK_STRIP_FILES) as
  # dh_strip strips: the symbols and the .comment and .note sections, and for the plug-ins what
  # no other object needs. These files were copied, not installed as targets, so CMake's own
  # stripping does not reach them. extractor.dat is linked stripped.
  if(CMAKE_INSTALL_DO_STRIP AND NOT "@CMAKE_STRIP@" STREQUAL "")
    file(GLOB morvane_plugins "${morvane_root}/${morvane_dir}/Plugins/*.so")
    foreach(object "${morvane_root}/${morvane_dir}/morvane" "${morvane_root}/${morvane_dir}/morvane-cli"
                   ${morvane_plugins})
      if(EXISTS "${object}")
        set(morvane_strip_options --remove-section=.comment --remove-section=.note)
        if(object MATCHES "[.]so$")
          list(APPEND morvane_strip_options --strip-unneeded)
        endif()
        execute_process(COMMAND "@CMAKE_STRIP@" ${morvane_strip_options} "${object}"
                        RESULT_VARIABLE morvane_stripped)
        if(NOT morvane_stripped EQUAL 0)
          message(FATAL_ERROR "Unable to strip ${object}")
        endif()
      endif()
    endforeach()
  endif()
  set(morvane_menu "@MORVANE_MENU_DIR@")
  if(NOT IS_ABSOLUTE "${morvane_menu}")
    set(morvane_menu "${CMAKE_INSTALL_PREFIX}/${morvane_menu}")
  endif()
  file(MAKE_DIRECTORY "${morvane_root}/bin")
  foreach(program morvane morvane-cli)
    if(EXISTS "${morvane_root}/${morvane_dir}/${program}")
      file(RELATIVE_PATH target "${CMAKE_INSTALL_PREFIX}/bin"
           "${CMAKE_INSTALL_PREFIX}/${morvane_dir}/${program}")
      file(REMOVE "${morvane_root}/bin/${program}")
      file(CREATE_LINK "${target}" "${morvane_root}/bin/${program}" SYMBOLIC)
      message(STATUS "Installing: ${morvane_root}/bin/${program} -> ${target}")
      # The manifest names files without DESTDIR, as CMake's own entries do.
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/${program}")
    endif()
  endforeach()
  # The menu entry only with the window it starts. Its Exec names the program by an unquoted
  # absolute path whenever the prefix allows (xdg-open without a desktop environment takes the
  # first word with its quotes and fails); a path with spaces or other reserved characters is
  # quoted, with a backslash before each double quote, backquote, dollar sign and backslash and
  # with % doubled.
  set(entry "$ENV{DESTDIR}${morvane_menu}/applications/morvane.desktop")
  set(morvane_exec "${CMAKE_INSTALL_PREFIX}/bin/morvane")
  if(NOT morvane_exec MATCHES "^[-A-Za-z0-9/._+,:@=]+$")
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" morvane_exec "${morvane_exec}")
    string(REPLACE "%" "%%" morvane_exec "${morvane_exec}")
    set(morvane_exec "\"${morvane_exec}\"")
    string(REPLACE "\\" "\\\\" morvane_exec "${morvane_exec}")
  endif()
  if(EXISTS "${morvane_root}/${morvane_dir}/morvane")
  file(WRITE "${entry}"
"[Desktop Entry]
Type=Application
Version=1.4
Name=Morvane
GenericName=File encryption
GenericName[ro]=Criptare de fisiere
Comment=Encrypt and decrypt files with a password
Comment[ro]=Cripteaza si decripteaza fisiere cu o parola
Exec=${morvane_exec} %f
Icon=morvane
Terminal=false
Categories=Utility;Security;
Keywords=encryption;decryption;password;mvx;
MimeType=application/x-morvane-container;
")
  message(STATUS "Installing: ${entry}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${morvane_menu}/applications/morvane.desktop")

  # What the file managers offer. Every Exec names the program as the menu entry does; the
  # desktop entries and Nemo's actions take the same quoting (Nemo splits its command line as a
  # shell does, and a path quoted this way reads the same there). "--encrypt" and "--decrypt" put
  # every file on that page, whatever its contents.
  set(morvane_written)
  macro(morvane_write relative text)
    file(WRITE "$ENV{DESTDIR}${morvane_menu}/${relative}" "${text}")
    message(STATUS "Installing: $ENV{DESTDIR}${morvane_menu}/${relative}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${morvane_menu}/${relative}")
  endmacro()
  morvane_write("applications/morvane-open-with.desktop"
"[Desktop Entry]
Type=Application
Version=1.4
Name=Morvane
GenericName=File encryption
GenericName[ro]=Criptare de fisiere
Comment=Encrypt a file, or decrypt a container, with a password
Comment[ro]=Cripteaza un fisier, sau decripteaza un container, cu o parola
Exec=${morvane_exec} %F
Icon=morvane
Terminal=false
NoDisplay=true
MimeType=application/octet-stream;
")
  foreach(action encrypt decrypt)
    if(action STREQUAL "encrypt")
      set(label "Encrypt with Morvane")
      set(label_ro "Cripteaza cu Morvane")
      set(kde_types "application/octet-stream;inode/directory;")
      set(nemo_match "Extensions=any;")
    else()
      set(label "Decrypt with Morvane")
      set(label_ro "Decripteaza cu Morvane")
      set(kde_types "application/x-morvane-container;")
      set(nemo_match "Mimetypes=application/x-morvane-container;")
    endif()
    morvane_write("kio/servicemenus/morvane-${action}.desktop"
"[Desktop Entry]
Type=Service
Name=Morvane
X-KDE-ServiceTypes=KonqPopupMenu/Plugin
MimeType=${kde_types}
Actions=${action};

[Desktop Action ${action}]
Name=${label}
Name[ro]=${label_ro}
Icon=morvane
Exec=${morvane_exec} --${action} %F
")
    morvane_write("nemo/actions/morvane-${action}.nemo_action"
"[Nemo Action]
Name=${label}
Name[ro]=${label_ro}
Comment=${label}
Icon-Name=morvane
Exec=${morvane_exec} --${action} %F
Selection=notnone
${nemo_match}
Quote=double
")
    # Nautilus runs a script in the folder shown, the selected names as its arguments.
    set(morvane_script_program "${CMAKE_INSTALL_PREFIX}/bin/morvane")
    string(REPLACE "'" "'\\''" morvane_script_program "${morvane_script_program}")
    set(script "${morvane_root}/${morvane_dir}/nautilus-scripts/${label}")
    file(WRITE "${script}"
"#!/bin/sh
# ${label}: a Nautilus script. Link it into ~/.local/share/nautilus/scripts/ to have it in the
# Scripts menu of the files' context menu.
for name do
    shift
    case $name in
    /*) set -- \"$@\" \"$name\" ;;
    *) set -- \"$@\" \"$PWD/$name\" ;;
    esac
done
exec '${morvane_script_program}' --${action} -- \"$@\"
")
    file(CHMOD "${script}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    message(STATUS "Installing: ${script}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES
         "${CMAKE_INSTALL_PREFIX}/${morvane_dir}/nautilus-scripts/${label}")
  endforeach()
  endif()
]])
string(CONFIGURE "${morvane_install_code}" morvane_install_code @ONLY)
install(CODE "${morvane_install_code}")
