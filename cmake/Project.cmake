# Helpers shared by every folder.
#
#   tov_portable_library(name DIR dir)   static library of every .cpp in dir; no windows.h,
#                                        built in the cross build and in the native build.
#   tov_portable_test(name SOURCES ... LIBS ...)
#                                        GoogleTest exe, run under Wine in the cross build
#                                        and natively (sanitizers) in the native build.
#   tov_wine_test(name SOURCES ... LIBS ... [RESOURCE_LOCK lock...])
#                                        GoogleTest exe of the cross build only.
#   tov_copy_runtime()                   puts the mingw C++ runtime DLLs beside the binaries.
#   tov_stdcall_import_library(target def)
#                                        for a DLL whose __stdcall entry points are exported
#                                        without their "@n" (by plain name, or by ordinal
#                                        only: NONAME), linked with --kill-at: its import
#                                        library is made again by dlltool from the .def, so
#                                        that callers' decorated symbols reach those exports.

function(tov_portable_library name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${A_DIR})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

function(_tov_gtest name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  if(WIN32)
    # Console subsystem so gtest output reaches ctest through Wine.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOV_BIN_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${TOV_BIN_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "TOV_BUILD_DIR=${CMAKE_BINARY_DIR};TOV_BIN_DIR=${TOV_BIN_DIR};TOV_WINE_DETACHED_OUTPUT=1")
  if(A_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_RESOURCE_LOCK}")
  endif()
endfunction()

function(tov_portable_test name)
  _tov_gtest(${name} ${ARGN})
endfunction()

function(tov_wine_test name)
  if(WIN32)
    _tov_gtest(${name} ${ARGN})
  endif()
endfunction()

function(tov_copy_runtime)
  if(NOT WIN32)
    return()
  endif()
  foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _p OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_p}" OR NOT EXISTS "${_p}")
      file(GLOB _p /usr/${TOOLCHAIN_PREFIX}/lib/${dll} /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-posix/${dll})
      list(GET _p 0 _p)
    endif()
    file(COPY ${_p} DESTINATION ${TOV_BIN_DIR})
  endforeach()
endfunction()

# Adds every direct subfolder of dir that has a CMakeLists.txt, in name order.
function(tov_add_subfolders dir)
  file(GLOB _subs LIST_DIRECTORIES true ${dir}/*)
  list(SORT _subs)
  foreach(s ${_subs})
    if(IS_DIRECTORY ${s} AND EXISTS ${s}/CMakeLists.txt)
      add_subdirectory(${s})
    endif()
  endforeach()
endfunction()

function(tov_stdcall_import_library target def)
  target_link_options(${target} PRIVATE -Wl,--kill-at)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${def} --dllname $<TARGET_FILE_NAME:${target}>
            --output-lib $<TARGET_LINKER_FILE:${target}>
    VERBATIM)
endfunction()
