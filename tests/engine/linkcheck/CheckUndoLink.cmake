# Fails when the program linked from the shared engine part holds a symbol
# of the installer's command line, package XML or 7z client.
# Arguments: -DNM=<nm of the toolchain> -DPROGRAM=<the linked program>, and
# -DFORBIDDEN=<names> for another list of names.
# A stripped program keeps its symbols beside it.
if(EXISTS ${PROGRAM}.debug)
  set(PROGRAM ${PROGRAM}.debug)
endif()
execute_process(COMMAND ${NM} ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
if(DEFINED FORBIDDEN)
  set(forbidden ${FORBIDDEN})
else()
  set(forbidden ZylInstallCmdParse Zyl7z ZylZipUnzipper ZylInstallXmlCenter ExtractPackageXml
      ReadProductInfo ReadComponentNode EnterSection ReadRegistryItems ZylInstallModel ZylInstallNode)
endif()
set(found "")
foreach(name ${forbidden})
  string(FIND "${symbols}" "${name}" at)
  if(NOT at EQUAL -1)
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "the shared engine part pulls in: ${found}")
endif()
message(STATUS "the shared engine part links alone")
