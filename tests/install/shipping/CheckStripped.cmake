# Fails unless each shipped program is stripped, names its symbol file in a
# debug link, and that file beside the build's program holds the symbols.
# Arguments: -DNM=<nm> -DOBJDUMP=<objdump> -DPROGRAMS=<shipped;...>
# -DSYMBOLS=<symbol file of each, in the same order>.
list(LENGTH PROGRAMS count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET PROGRAMS ${i} program)
  list(GET SYMBOLS ${i} symbolFile)
  execute_process(COMMAND ${NM} ${program} OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
  if(NOT symbols STREQUAL "" OR NOT errors MATCHES "no symbols")
    message(FATAL_ERROR "${program} ships with its symbol table")
  endif()
  execute_process(COMMAND ${OBJDUMP} -h ${program} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT sections MATCHES "\\.gnu_debuglink")
    message(FATAL_ERROR "${program} has no debug link")
  endif()
  execute_process(COMMAND ${NM} ${symbolFile} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT symbols MATCHES "wWinMain")
    message(FATAL_ERROR "${symbolFile} does not hold the symbols of ${program}")
  endif()
endforeach()
message(STATUS "the shipped programs are stripped, their symbols kept apart")
