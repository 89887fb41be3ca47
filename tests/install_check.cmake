# Installs the build into a fresh prefix and runs the installed program: it must find
# its assets in the prefix's share/lumivo (shown by a mesh changed there) without --data.
set(prefix ${WORK}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
# An empty mesh file in the prefix: the program reports it only if it reads the prefix's set.
file(WRITE ${prefix}/share/lumivo/mask.vtx "")
execute_process(
  COMMAND ${prefix}/bin/lumivo --backend headless --script "frames 2"
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE out
  RESULT_VARIABLE status)
file(REMOVE_RECURSE ${prefix})
# The emptied mesh files of the prefix are what the program read.
if(NOT out MATCHES "'mask.vtx' is shorter than its count says")
  message(FATAL_ERROR "the installed program did not read its installed assets (status ${status}):\n${out}")
endif()
message(STATUS "the installed program reads share/lumivo of its prefix")
