# vt_add_gtest(name SOURCES... LIBS... [LOCKS lock...])
# A GoogleTest program whose tests CTest discovers when it runs (under Wine in the
# Windows build, inside the prefix of the test run, never at build time).
function(vt_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOCKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120)
    if(ARG_LOCKS)
        vt_lock_discovered_tests(${name} ${ARG_LOCKS})
    endif()
endfunction()

# Gives every discovered test of a program the named resource locks. Discovery passes
# list-valued properties on only up to their first item, so the locks are set once the
# tests are known, from an include file that runs after the discovered list.
function(vt_lock_discovered_tests target)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_locks.cmake")
    file(WRITE "${script}"
        "if(${target}_TESTS)\n"
        "    set_tests_properties(\${${target}_TESTS} PROPERTIES RESOURCE_LOCK \"${ARGN}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
