# Fails when one of FILES (a ;-list of programs) needs a shared library whose
# name matches REFUSED: those are opened only when a run wants them.
# Usage: cmake -DFILES=a;b -DREFUSED=regex -DREADELF=readelf -P needed.cmake
foreach(f ${FILES})
  execute_process(COMMAND ${READELF} -d ${f} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READELF} -d ${f} failed")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${out}")
  foreach(n ${needed})
    if(n MATCHES "${REFUSED}")
      message(FATAL_ERROR "${f} needs ${n}")
    endif()
  endforeach()
  list(LENGTH needed count)
  message(STATUS "${f}: needs ${count} shared libraries, none of ${REFUSED}")
endforeach()
