# Helpers shared by the modules, the application, the tests and the benchmarks.
#
# Sources are gathered by globbing (re-checked on every build), so adding a file
# to a module, a test folder or a benchmark folder needs no CMake edit.

set(ZEPHLAN_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter)

function(zephlan_glob_sources out_var dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${dir}/*.cpp" "${dir}/*.c")
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# zephlan_add_module(<name> [DEPENDS <targets>...] [LIBRARIES <link items>...])
# One static library per folder under modules/, named after the folder. `modules/`
# is on the include path, so headers are included as <module/path/file.h>.
function(zephlan_add_module name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES" ${ARGN})
    zephlan_glob_sources(sources "${PROJECT_SOURCE_DIR}/modules/${name}")

    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/modules")
        target_link_libraries(${name} PUBLIC juce ${ARG_DEPENDS} ${ARG_LIBRARIES})
        target_compile_options(${name} PRIVATE ${ZEPHLAN_WARNING_FLAGS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/modules")
        target_link_libraries(${name} INTERFACE juce ${ARG_DEPENDS} ${ARG_LIBRARIES})
    endif()
endfunction()

# zephlan_add_test_program(<name> <folder> [LIBRARIES <targets>...])
# One GoogleTest program per module; each test case becomes one CTest test.
function(zephlan_add_test_program name dir)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    zephlan_glob_sources(sources "${dir}")
    if(NOT sources)
        return()
    endif()

    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE zephlan_test_support ${ARG_LIBRARIES})
    target_compile_options(${name} PRIVATE ${ZEPHLAN_WARNING_FLAGS})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()

# zephlan_add_benchmark_program(<name> <folder> [LIBRARIES <targets>...])
function(zephlan_add_benchmark_program name dir)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    zephlan_glob_sources(sources "${dir}")
    if(NOT sources)
        return()
    endif()

    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main ${ARG_LIBRARIES})
    target_compile_options(${name} PRIVATE ${ZEPHLAN_WARNING_FLAGS})
endfunction()
