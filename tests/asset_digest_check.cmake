# Compares the SHA-256 of each generated default asset file with tests/golden/default-assets.txt.
# A mismatch here and in the frame goldens points at the generator (or the maths library
# under it), not at the renderer. LUMIVO_REGENERATE_GOLDEN=1 rewrites the list on purpose.
set(names mask.vtx mask.txr mask.nrm mask.fct zolte.raw refmap.raw bumpmap.raw texture.raw texture.pal)
set(list "")
foreach(name ${names})
  file(SHA256 ${ASSETS}/${name} digest)
  string(APPEND list "${digest}  ${name}\n")
endforeach()
if(DEFINED ENV{LUMIVO_REGENERATE_GOLDEN} AND "$ENV{LUMIVO_REGENERATE_GOLDEN}" STREQUAL "1")
  file(WRITE ${GOLDEN} "${list}")
  message(STATUS "rewrote ${GOLDEN}")
  return()
endif()
file(READ ${GOLDEN} expected)
if(NOT list STREQUAL expected)
  message(FATAL_ERROR "The default assets differ from ${GOLDEN}:\n${list}")
endif()
