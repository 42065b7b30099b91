# The Windows build: Orvello.exe and Brisvane.exe (statically linked, no Qt)
# and their tests, which run under wine through CTest's cross-compiling
# emulator.
#   bash scripts/build-windows.sh      (configures with cmake/mingw-w64-x86_64.cmake)
#   bash scripts/test-windows.sh
#
# Only the Qt-free parts of the tree build here: the portable platform code
# and the converter core, with the Win32 services of platform/win32 and the
# program and windows of converter/win32; the item lists with the window of
# viewer/win32.

# One static program: no libstdc++ or libgcc DLL to ship.
add_link_options(-static -static-libgcc -static-libstdc++)
# A release program without its symbol table: a third of the size.
add_link_options($<$<CONFIG:Release>:-s>)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

set(ORVELLO_BIN_DIR ${PROJECT_BINARY_DIR}/bin)

include(CTest)

# Tests run the Windows programs through wine (scripts/test-windows.sh sets up
# the prefix). The loader itself, not the /usr/bin/wine wrapper, which asks for
# a 32-bit wine that a 64-bit program does not need.
find_program(ORV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ORV_WINE64 NAMES wine64)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORV_WINE64})

# The portable platform code and the converter core.
add_library(platform STATIC
  ${PROJECT_SOURCE_DIR}/platform/StrToInt.cpp
  ${PROJECT_SOURCE_DIR}/platform/TextRules.cpp
  ${PROJECT_SOURCE_DIR}/platform/BoxText.cpp
  ${PROJECT_SOURCE_DIR}/platform/FormDesign.cpp)
target_include_directories(platform PUBLIC ${PROJECT_SOURCE_DIR})
add_subdirectory(platform/win32)
# The box layer's last resort writes to standard error through Win32.
target_link_libraries(platform PUBLIC platform_win32)

add_library(converter_core STATIC
  ${PROJECT_SOURCE_DIR}/converter/core/INIFile.cpp
  ${PROJECT_SOURCE_DIR}/converter/core/engine.cpp
  ${PROJECT_SOURCE_DIR}/converter/core/entry.cpp
)
# platform_win32: the real file system and program path behind the core's
# ProgramPath() and default file system.
target_link_libraries(converter_core PUBLIC platform platform_win32)

add_subdirectory(converter/forms)
add_subdirectory(converter/win32)
# Brisvane's window as designed.
add_subdirectory(viewer/forms)

# Brisvane.exe: the shared item lists and the window of viewer/win32.
add_library(brisvane_lists STATIC ${PROJECT_SOURCE_DIR}/viewer/lists/lists.cpp)
target_include_directories(brisvane_lists PUBLIC ${PROJECT_SOURCE_DIR})
add_subdirectory(viewer/win32)

if(BUILD_TESTING)
  add_subdirectory(tests/converter/win32)
endif()
