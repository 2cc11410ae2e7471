# vt_add_gtest(name SOURCES... LIBS... [LOCKS lock...])
# A GoogleTest program whose tests CTest discovers when it runs (under Wine in
# the Windows build, inside the prefix of the test run, never at build time).
function(vt_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOCKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    set(props TIMEOUT 120)
    if(ARG_LOCKS)
        list(APPEND props RESOURCE_LOCK "${ARG_LOCKS}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()
