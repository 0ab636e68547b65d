# Include check: a library module includes only headers of its own layer or
# below. Run with cmake -DROOT=<source folder> -P layers.cmake.
#
# A module's header is include/qobos/<mod>.h; its layer is the folder of
# lib/*/<mod>.cpp or lib/*/<mod>_*.cpp, else of the sources that include it
# first. qobos.h includes the whole library and sits with the runtime. An
# include line that ends in "// up: <why>" is a call up the system itself makes;
# the check counts them. Outside lib/platform only platform.h and
# platform_test.h of it are seen.
#
# The order is the one the code has. Configuration and files read each other's
# records, and the console and the graphics system are one layer: the graphics
# console draws the console's text, and the console's setters drive it. The
# captures live with the graphics they capture; the images above read and show
# the frame buffer.
set(layer_platform 0)
set(layer_system 1)
set(layer_config 2)
set(layer_files 2)
set(layer_drivers 3)
set(layer_console 4)
set(layer_graphics 4)
set(layer_images 5)
set(layer_runtime 6)
set(layer_order "platform < system < config, files < drivers < console, graphics < images < runtime < programs")

file(GLOB_RECURSE lib_files RELATIVE ${ROOT} ${ROOT}/lib/*.cpp ${ROOT}/lib/*.h)
file(GLOB pub_headers RELATIVE ${ROOT} ${ROOT}/include/qobos/*.h)
set(errors "")
set(ups 0)

# The folder of a library file: lib/<folder>/...
function(folder_of path out)
  string(REGEX MATCH "^lib/([^/]+)/" m "${path}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Owners of the module headers: by file name, then by first include.
foreach(f ${pub_headers})
  get_filename_component(mod ${f} NAME_WE)
  file(GLOB named RELATIVE ${ROOT} ${ROOT}/lib/*/${mod}.cpp ${ROOT}/lib/*/${mod}_*.cpp)
  if(named)
    list(GET named 0 first)
    folder_of(${first} dir)
    set(owner_${mod} ${dir})
  endif()
endforeach()
foreach(f ${lib_files})
  if(NOT f MATCHES "\\.cpp$")
    continue()
  endif()
  folder_of(${f} dir)
  file(STRINGS ${ROOT}/${f} incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  list(LENGTH incs n)
  if(n EQUAL 0)
    continue()
  endif()
  list(GET incs 0 first)
  if(first MATCHES "\"qobos/([A-Za-z0-9_]+)\\.h\"")
    set(mod ${CMAKE_MATCH_1})
    if(NOT DEFINED owner_${mod})
      set(owner_${mod} ${dir})
    endif()
  endif()
endforeach()

foreach(f ${lib_files} ${pub_headers})
  if(f MATCHES "^include/qobos/([A-Za-z0-9_]+)\\.h$")
    set(mod ${CMAKE_MATCH_1})
    if(NOT DEFINED owner_${mod})
      string(APPEND errors "  ${f}: no library source is named after it or includes it first, so its layer is unknown.\n")
      continue()
    endif()
    set(dir ${owner_${mod}})
  else()
    folder_of(${f} dir)
  endif()
  if(NOT DEFINED layer_${dir})
    string(APPEND errors "  ${f}: lib/${dir} has no layer; add it to cmake/layers.cmake.\n")
    continue()
  endif()
  set(own ${layer_${dir}})
  file(STRINGS ${ROOT}/${f} lines)
  set(lineno 0)
  foreach(line IN LISTS lines)
    math(EXPR lineno "${lineno} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    set(marked OFF)
    if(line MATCHES "// up: ")
      set(marked ON)
    endif()
    if(inc MATCHES "^qobos/([A-Za-z0-9_]+)\\.h$")
      set(incdir ${owner_${CMAKE_MATCH_1}})
    elseif(inc STREQUAL "qobos.h")
      set(incdir runtime)
    elseif(EXISTS ${ROOT}/lib/platform/${inc})
      set(incdir platform)
      # The terminal and the window share their input through host_input only.
      get_filename_component(self ${f} NAME)
      if((self MATCHES "^host_window" AND inc MATCHES "^host_term") OR
         (self MATCHES "^host_term" AND inc MATCHES "^host_window"))
        string(APPEND errors "  ${f}:${lineno}: includes \"${inc}\": the terminal and the window meet in host_input and pc_host only.\n")
        continue()
      endif()
      if(NOT dir STREQUAL "platform" AND NOT inc MATCHES "^platform(_test)?\\.h$")
        string(APPEND errors "  ${f}:${lineno}: includes \"${inc}\", which is private to lib/platform; the library sees platform.h only.\n")
        continue()
      endif()
    else()
      continue()
    endif()
    if(NOT DEFINED layer_${incdir})
      continue()
    endif()
    if(layer_${incdir} GREATER own)
      if(marked)
        math(EXPR ups "${ups} + 1")
      else()
        string(APPEND errors "  ${f}:${lineno}: includes \"${inc}\" (${incdir}), above its own layer (${dir}).\n")
      endif()
    elseif(marked)
      string(APPEND errors "  ${f}:${lineno}: \"${inc}\" (${incdir}) is not above ${dir}: drop its // up:.\n")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Layer check failed:\n${errors}"
    "Includes point down: ${layer_order}. Hand the module what it needs, or move it "
    "to a lower header; where the system itself calls up, end the include line "
    "with // up: <why>.")
endif()
message(STATUS "Layer check: includes point down (${layer_order}); ${ups} calls up (// up:) remain.")
