# Writes the page's service worker: the template with the files it caches
# and their digest, so that each build's files make a worker of their own.
#   cmake -DTEMPLATE=... -DDIR=... -DFILES="a;b" -DOUTPUT=... -P build-worker.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/template.cmake)

file(READ "${TEMPLATE}" worker)
set(names "")
set(digests "")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" digest)
  string(APPEND digests "${digest} ${name}\n")
  list(APPEND names "\"${name}\"")
endforeach()
list(JOIN names ", " names)
string(SHA256 digest "${digests}")
string(SUBSTRING "${digest}" 0 16 digest)
set(names "[${names}]")
fill_template("${TEMPLATE}" "${worker}" worker FILES names DIGEST digest)
file(WRITE "${OUTPUT}.part" "${worker}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
