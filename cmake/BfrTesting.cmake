# Registers one test program: bfr_add_test(<name> SOURCES ... LIBS ... [QT] [TIMEOUT s] [ENV k=v ...]).
# GoogleTest programs link gtest_main; QT programs are QtTest programs with their own main and run
# under the offscreen platform, so they need no display.
if(CMAKE_CROSSCOMPILING AND WIN32)
    # Debian ships GoogleTest built for Linux only: build it from its sources with the same
    # compiler, beside the tests. /usr/src/googletest comes with the googletest package.
    set(BFR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    if(NOT EXISTS ${BFR_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "No GoogleTest sources in ${BFR_GOOGLETEST_SOURCE} "
                            "(Debian: apt-get install googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(${BFR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()

function(bfr_add_test name)
    cmake_parse_arguments(T "QT" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    bfr_warnings(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    if(T_QT)
        target_link_libraries(${name} PRIVATE Qt6::Test)
        list(APPEND T_ENV QT_QPA_PLATFORM=offscreen)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_ENV)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
    endif()
endfunction()
