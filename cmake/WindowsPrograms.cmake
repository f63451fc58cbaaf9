# The Windows programs (the window morvane.exe, morvane-cli.exe and the self-decrypting module
# extractor-win64.dat, all in <build>/windows/bin) and the tests of the Windows side (platform/
# and the Win32 window), from this same tree configured with the mingw-w64 cross compiler
# (cmake/mingw/toolchain-x86_64.cmake) into <build>/windows, when it and zlib for it are
# installed (`make deps` installs them); without them the Linux programs build as before and no
# Windows program is made.
find_program(MORVANE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_file(MORVANE_MINGW_ZLIB libz.a PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH)
if(MORVANE_MINGW_CXX AND MORVANE_MINGW_ZLIB)
  include(ExternalProject)
  # GoogleTest's sources (Debian's googletest package, which libgtest-dev brings) for the tests of
  # the Windows side.
  set(MORVANE_GTEST_SOURCE /usr/src/googletest/googletest CACHE INTERNAL "")
  # CLI11 is one header, of no system: the Windows side gets a folder holding only it, as the
  # cross compiler must not see the rest of /usr/include.
  find_path(MORVANE_CLI11_HEADER CLI/CLI.hpp REQUIRED)
  set(cli11_folder ${CMAKE_BINARY_DIR}/windows-include)
  file(MAKE_DIRECTORY ${cli11_folder})
  file(CREATE_LINK ${MORVANE_CLI11_HEADER}/CLI ${cli11_folder}/CLI SYMBOLIC)
  set(morvane_windows_args
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw/toolchain-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release -DMORVANE_TEST_GTEST_SOURCE=${MORVANE_GTEST_SOURCE}
    -DMORVANE_CLI11_INCLUDE=${cli11_folder}
    # libdeflate, built from third_party/: under Wine it compresses a 128 MiB text in about a
    # third of zlib's time.
    -DMORVANE_DEFLATE=libdeflate)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND morvane_windows_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  # Built every time the main build runs (the sub-build itself knows what changed); the module is
  # copied into the program directory beside extractor.dat, where the Linux programs take it from
  # to make self-decrypting files for Windows.
  ExternalProject_Add(windows_programs
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/windows
    CMAKE_ARGS ${morvane_windows_args}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different
      ${CMAKE_BINARY_DIR}/windows/bin/extractor-win64.dat ${MORVANE_BIN_DIR}/extractor-win64.dat)
  set(MORVANE_WINDOWS_MODULE ${MORVANE_BIN_DIR}/extractor-win64.dat CACHE INTERNAL "")
  set(MORVANE_WINDOWS_CLI ${CMAKE_BINARY_DIR}/windows/bin/morvane-cli.exe CACHE INTERNAL "")
  set(MORVANE_WINDOWS_WINDOW ${CMAKE_BINARY_DIR}/windows/bin/morvane.exe CACHE INTERNAL "")
  # The window's test that makes a self-decrypting file for Windows and runs it under Wine (in
  # the prefix of tests/CMakeLists.txt).
  if(TARGET gui_QtJobs_tests)
    target_compile_definitions(gui_QtJobs_tests PRIVATE
      MORVANE_WINDOWS_MODULE="${MORVANE_BIN_DIR}/extractor-win64.dat"
      MORVANE_WINE_TOOL="${CMAKE_SOURCE_DIR}/tools/wine-prefix"
      MORVANE_WINE_PREFIX="${CMAKE_BINARY_DIR}/wine-prefix")
    add_dependencies(gui_QtJobs_tests windows_programs)
  endif()
else()
  message(STATUS "No mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix) or zlib for it: "
                 "no Windows program is built")
  set(MORVANE_WINDOWS_MODULE "" CACHE INTERNAL "")
  set(MORVANE_WINDOWS_CLI "" CACHE INTERNAL "")
  set(MORVANE_WINDOWS_WINDOW "" CACHE INTERNAL "")
endif()
