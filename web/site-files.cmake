# Writes the service worker into the site: the template (SW_TEMPLATE) with every file of
# the site (SITE) in place of LUMIVO_SITE_FILES and a digest of their contents in place of
# LUMIVO_SITE_DIGEST, so that whatever the build puts into the site is cached offline and
# a changed file makes a new worker. Run after the rest of the site is complete.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(names "'./'")
set(contents "")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND names ", '${file}'")
  string(APPEND contents "${file} ${digest}\n")
endforeach()
string(SHA256 site_digest "${contents}")
string(SUBSTRING ${site_digest} 0 16 site_digest)
file(READ ${SW_TEMPLATE} worker)
string(REPLACE "LUMIVO_SITE_FILES" "[${names}]" worker "${worker}")
string(REPLACE "LUMIVO_SITE_DIGEST" "'${site_digest}'" worker "${worker}")
file(WRITE ${SITE}/sw.js.new "${worker}")
file(COPY_FILE ${SITE}/sw.js.new ${SITE}/sw.js ONLY_IF_DIFFERENT)
file(REMOVE ${SITE}/sw.js.new)
