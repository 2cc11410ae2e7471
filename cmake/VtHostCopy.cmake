# Programs we do not build (ffmpeg, GStreamer, melt, the editors) load our plug-ins, and were
# built without sanitizers, where a plug-in built with them cannot load. So a sanitizer build
# builds a second copy of such a plug-in for them: the same sources, configured without
# sanitizers in a build folder of its own below this one.
#
#   vt_add_host_copy(TARGET FOLDER [CMAKE ARGUMENTS...])
#
# adds the target TARGET_for_hosts, which builds TARGET in <build>/FOLDER, and sets
# VT_HOST_COPY_BUILD to that folder in the caller's scope.
include(ExternalProject)

function(vt_add_host_copy target folder)
    set(plain_build ${CMAKE_BINARY_DIR}/${folder})
    ExternalProject_Add(${target}_for_hosts
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${plain_build}
        CMAKE_ARGS
            -DVT_SANITIZE=OFF
            -DVT_BENCHMARKS=OFF
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
            -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DVT_GTEST_SOURCE_DIR=${VT_GTEST_SOURCE_DIR}
            ${ARGN}
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${target}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        LOG_CONFIGURE ON
        LOG_BUILD ON
        LOG_OUTPUT_ON_FAILURE ON)
    set(VT_HOST_COPY_BUILD ${plain_build} PARENT_SCOPE)
endfunction()
