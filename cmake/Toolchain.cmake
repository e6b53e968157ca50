# Compiler settings shared by every target: warnings, sanitizers, ccache and a
# helper that defines one library per family folder.

add_compile_options(-Wall -Wextra)
# Every object may go into a shared object (libtovik-base.so, libtovik-ext.so);
# without semantic interposition calls inside one stay direct and inlinable.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fno-semantic-interposition)
add_link_options(-Wl,--as-needed)
add_compile_definitions(QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

if(TOVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TOVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOVIK_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need these sloppiness settings to be cacheable.
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

set(TOVIK_PCH_HEADERS
  <QString> <QStringList> <QHash> <QList> <QByteArray> <QVariant>
  <functional> <memory> <vector> <span> <cmath> <cstdint>)

# Headers of the GUI families' precompiled header.
set(TOVIK_GUI_PCH_HEADERS ${TOVIK_PCH_HEADERS}
  <QWidget> <QPainter> <QPainterPath> <QImage> <QEvent> <QTimer> <QPointer> <QTransform>)

# tovik_family_library(<target> [UNITY] [RECURSE] [PCH_FROM <target>] [OWN_PCH]
#                      [EXCLUDE file.cpp ...] LIBS ...)
# One static library per family folder, every .cpp in the folder (and its
# subfolders with RECURSE) but the EXCLUDEd ones. The precompiled header is
# the core's unless PCH_FROM names another target; OWN_PCH builds the GUI
# header set itself.
function(tovik_family_library target)
  cmake_parse_arguments(ARG "UNITY;RECURSE;OWN_PCH" "PCH_FROM" "LIBS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(_file ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
  endforeach()
  if(NOT _sources)
    set(_sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC tovik_core ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(ARG_OWN_PCH)
    target_precompile_headers(${target} PRIVATE ${TOVIK_GUI_PCH_HEADERS})
  elseif(ARG_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
  else()
    target_precompile_headers(${target} REUSE_FROM tovik_core)
  endif()
  if(ARG_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# tovik_shared_object(<target> <file name without lib and .so>)
# A shared object of our own, beside the programs in bin/: functions bind
# inside it (fewer relocations, no interposition), and outside the
# sanitizer builds every symbol must resolve when it is linked.
function(tovik_shared_object target name)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin BUILD_RPATH_USE_ORIGIN ON)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  if(NOT TOVIK_SANITIZE AND NOT TOVIK_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
