# vt_cli11: CLI11, the header-only option parser (Debian's libcli11-dev), for both builds.
# The cross compiler must not search the system include folder (glibc's headers would
# shadow mingw's), so the build tree gets a folder that holds a link to CLI11's headers
# alone, and that folder is the include directory of both builds.
find_path(VT_CLI11_INCLUDE_DIR CLI/CLI.hpp
    PATHS /usr/include
    NO_CMAKE_FIND_ROOT_PATH
    DOC "Folder holding CLI11's CLI/ headers")
if(NOT VT_CLI11_INCLUDE_DIR)
    message(FATAL_ERROR "CLI11 not found: install libcli11-dev (scripts/setup.sh) or set VT_CLI11_INCLUDE_DIR")
endif()

set(vt_cli11_only ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${vt_cli11_only})
file(CREATE_LINK ${VT_CLI11_INCLUDE_DIR}/CLI ${vt_cli11_only}/CLI SYMBOLIC)

add_library(vt_cli11 INTERFACE)
# SYSTEM: our warnings-as-errors are for our own code, not the library's.
target_include_directories(vt_cli11 SYSTEM INTERFACE ${vt_cli11_only})
