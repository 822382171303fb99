# bexlora_add_folder(<target> <folder> [LINK <extra test libs>...])
#
# Adds the folder's sources (everything but *_test.cpp, *_bench.cpp, *_fuzz.cpp and the files of
# another OS) to <target>, and builds the folder's *_test.cpp files into test executables registered
# with CTest, named after the folder: app/core/time -> test_core_time. The tests under the folder's
# presentation/ (or under a part's own, features/engagement/social_tasks/presentation/) make a
# second one: app/features/sales -> test_features_sales_presentation.
set(BEXLORA_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/pch.h")
if(BEXLORA_WITH_DEVSERVER)
  set(BEXLORA_TEST_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/test_pch_kit.h")
else()
  set(BEXLORA_TEST_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/test_pch.h")
endif()

# One precompiled header for every test program: they are compiled with the same flags, and one
# header built once beats one per program (each is well over 100 MB in a debug build).
function(bexlora_add_test_pch_host)
  if(TARGET bexlora_test_pch)
    return()
  endif()
  add_executable(bexlora_test_pch "${CMAKE_SOURCE_DIR}/cmake/test_pch_host.cpp")
  target_link_libraries(bexlora_test_pch PRIVATE bexlora_core bexlora_testkit)
  bexlora_test_code(bexlora_test_pch)
  target_precompile_headers(bexlora_test_pch PRIVATE "${BEXLORA_TEST_PCH_HEADER}")
endfunction()

function(bexlora_use_test_pch exe)
  bexlora_add_test_pch_host()
  target_precompile_headers(${exe} REUSE_FROM bexlora_test_pch)
  # A test program's moc output is included by its own .cpp files, so the generated
  # mocs_compilation.cpp is empty: loading the precompiled header for it costs a second for nothing.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${exe} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The compiler's own macros, which moc needs to read #if lines as the compiler does.
if(NOT EXISTS "${CMAKE_BINARY_DIR}/bexlora_moc_predefs.h")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ -std=c++20 /dev/null
    OUTPUT_FILE "${CMAKE_BINARY_DIR}/bexlora_moc_predefs.h" RESULT_VARIABLE predefs_failed)
  if(predefs_failed)
    file(WRITE "${CMAKE_BINARY_DIR}/bexlora_moc_predefs.h" "")
  endif()
endif()

# Test files hold their test classes and include their own "<name>.moc". moc reads such a class
# without any Qt header, so it runs here with the project's include folders only: AUTOMOC hands
# it every include folder of the target, and moc then reads the whole of Qt for each test file
# (about 0.7 s against 0.03 s, for the same output).
function(bexlora_moc_tests exe)
  set_target_properties(${exe} PROPERTIES AUTOMOC OFF)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${exe}_moc")
  set(mocs)
  foreach(src IN LISTS ARGN)
    file(STRINGS "${src}" declares REGEX "Q_OBJECT")
    if(NOT declares)
      continue()
    endif()
    get_filename_component(name "${src}" NAME_WE)
    set(out "${out_dir}/${name}.moc")
    add_custom_command(OUTPUT "${out}"
      COMMAND Qt6::moc --include "${CMAKE_BINARY_DIR}/bexlora_moc_predefs.h"
              -I "${CMAKE_SOURCE_DIR}/app" -I "${CMAKE_SOURCE_DIR}"
              --output-dep-file --dep-file-path "${out}.d" --dep-file-rule-name "${out}"
              "${src}" -o "${out}"
      DEPENDS "${src}" Qt6::moc
      DEPFILE "${out}.d"
      COMMENT "moc ${name}"
      VERBATIM)
    list(APPEND mocs "${out}")
  endforeach()
  target_sources(${exe} PRIVATE ${mocs})
  set_source_files_properties(${mocs} TARGET_DIRECTORY ${exe} PROPERTIES HEADER_FILE_ONLY ON)
  target_include_directories(${exe} PRIVATE "${out_dir}")
endfunction()

function(bexlora_os_filter out)
  set(kept)
  foreach(f IN LISTS ARGN)
    if(WIN32)
      if(f MATCHES "_(linux|unix|mac)\\.cpp$")
        continue()
      endif()
    else()
      if(f MATCHES "_win\\.cpp$")
        continue()
      endif()
    endif()
    list(APPEND kept "${f}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# How long a test program runs, guessed from the size of its test files, so that a first ctest
# run (no timings recorded yet) starts the longest programs first instead of last.
function(bexlora_test_cost out)
  set(bytes 0)
  foreach(f IN LISTS ARGN)
    file(SIZE "${f}" size)
    math(EXPR bytes "${bytes} + ${size}")
  endforeach()
  math(EXPR cost "${bytes} / 1000")
  set(${out} ${cost} PARENT_SCOPE)
endfunction()

set(BEXLORA_TEST_ENV "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=Asia/Tashkent")

# One test program of a folder. per_class: CTest runs each test class of the program as a test
# of its own (BEXLORA_TEST_CLASS), named <exe>.<Class>, so that the classes of a slow program
# share the cores and none comes near the time-out.
function(bexlora_add_test_program exe target folder links per_class)
  add_executable(${exe} ${ARGN})
  target_link_libraries(${exe} PRIVATE ${target} bexlora_testkit ${links})
  add_dependencies(${exe} bexlora_modules)
  bexlora_test_code(${exe})
  bexlora_use_test_pch(${exe})
  bexlora_moc_tests(${exe} ${ARGN})
  if(NOT per_class)
    add_test(NAME ${exe} COMMAND ${exe})
    bexlora_test_cost(cost ${ARGN})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "${BEXLORA_TEST_ENV}" TIMEOUT 300 COST ${cost} LABELS "${folder}")
    return()
  endif()
  foreach(f IN LISTS ARGN)
    file(STRINGS "${f}" registered REGEX "^BEXLORA_TEST\\([A-Za-z0-9_]+\\)")
    bexlora_test_cost(cost "${f}")
    foreach(line IN LISTS registered)
      string(REGEX REPLACE "^BEXLORA_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" class "${line}")
      add_test(NAME ${exe}.${class} COMMAND ${exe})
      set_tests_properties(${exe}.${class} PROPERTIES
        ENVIRONMENT "${BEXLORA_TEST_ENV};BEXLORA_TEST_CLASS=${class}" TIMEOUT 300 COST ${cost}
        LABELS "${folder}")
    endforeach()
  endforeach()
endfunction()

function(bexlora_add_folder target folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  get_property(module_sources GLOBAL PROPERTY BEXLORA_MODULE_SOURCES)
  set(sources)
  set(tests)
  foreach(f IN LISTS all)
    if(f IN_LIST module_sources)
      # Built into its module (bexlora_add_module).
    elseif(f MATCHES "_test\\.cpp$")
      list(APPEND tests "${f}")
    elseif(f MATCHES "_fuzz\\.cpp$")
      # A clang build of their own (scripts/fuzz).
    elseif(f MATCHES "_bench\\.cpp$")
      set_property(GLOBAL APPEND PROPERTY BEXLORA_BENCH_SOURCES "${f}")
    else()
      list(APPEND sources "${f}")
    endif()
  endforeach()
  bexlora_os_filter(sources ${sources})
  bexlora_os_filter(tests ${tests})
  target_sources(${target} PRIVATE ${sources})

  if(tests)
    string(REPLACE "/" "_" name "${folder}")
    string(REGEX REPLACE "^app_" "" name "${name}")
    # The screens' tests are a program of their own: a feature's page tests alone run for
    # minutes, and one program holding them all would near its time-out.
    set(screen_tests)
    set(other_tests)
    foreach(f IN LISTS tests)
      if(f MATCHES "^${dir}/([^/]+/)?presentation/")
        list(APPEND screen_tests "${f}")
      else()
        list(APPEND other_tests "${f}")
      endif()
    endforeach()
    if(other_tests)
      bexlora_add_test_program("test_${name}" ${target} "${folder}" "${ARG_LINK}" OFF ${other_tests})
    endif()
    if(screen_tests)
      bexlora_add_test_program("test_${name}_presentation" ${target} "${folder}" "${ARG_LINK}" ON ${screen_tests})
    endif()
  endif()
endfunction()

# bexlora_add_module(<name> ON <library> SOURCES <files under app/>... LINK <libraries>...)
#
# A module: the code that needs a heavy library, built as the library bexlora_<name> beside the
# app libraries and opened when a page first needs it (core/modules/module_loader.h), so that a
# start loads none of it. Its files leave their folders' globs; it uses <library> (the one whose
# code it serves) and links the heavy libraries. The program and every test program depend on the
# modules, so that each finds them built; a test that looks inside one links it.
add_custom_target(bexlora_modules)
function(bexlora_add_module name)
  cmake_parse_arguments(ARG "" "ON" "SOURCES;LINK" ${ARGN})
  set(files)
  foreach(f IN LISTS ARG_SOURCES)
    list(APPEND files "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BEXLORA_MODULE_SOURCES ${files})
  add_library(bexlora_${name} SHARED ${files})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Its calls into <library> are left open and met when it is opened, by whatever carries that
    # code in the process: the program, which holds the libraries' objects itself (runner/), or
    # the library a test links. Naming the library would load a second copy into the program.
    target_include_directories(bexlora_${name} PRIVATE $<TARGET_PROPERTY:${ARG_ON},INTERFACE_INCLUDE_DIRECTORIES>)
    target_link_libraries(bexlora_${name} PRIVATE $<TARGET_PROPERTY:bexlora_core,INTERFACE_LINK_LIBRARIES> ${ARG_LINK})
  else()
    target_link_libraries(bexlora_${name} PRIVATE ${ARG_ON} ${ARG_LINK})
  endif()
  # Beside the library that opens it, which looks for it in its own folder.
  set_target_properties(bexlora_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(bexlora_modules bexlora_${name})
endfunction()
