# Writes the browser edition's version file (web/core/version.js, read by its
# service worker): the files the worker keeps so that the page works without
# the network, and a version made of their bytes. A build that changes any of
# them changes the version, so browsers fetch the new files into a cache of
# the new name and drop the old one.
#   cmake -DWEB=<web folder> -DFILES=<names under WEB, |-separated> -DHASHED=<more names> -DOUT=<file> -P WebVersion.cmake
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" hashed "${HASHED}")
set(sums "")
foreach(f IN LISTS files hashed)
  file(SHA256 "${WEB}/${f}" sum)
  string(APPEND sums "${f} ${sum}\n")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 version)
list(JOIN files "',\n  '" names)
file(WRITE "${OUT}.new" "// Made by the build (cmake/WebVersion.cmake): do not edit.\n"
  "self.wp1Version = '${version}';\n"
  "self.wp1Files = [\n  '${names}',\n];\n")
file(RENAME "${OUT}.new" "${OUT}")
