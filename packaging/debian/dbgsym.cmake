# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): makes
# the debug-symbols package what dh_strip would have made. CMake's own
# selvora-dbgsym lists its file in md5sums under the absolute path of cpack's
# staging folder, marks the symbols file executable and has no documents;
# here it is unpacked, given md5sums relative to the root, mode 0644 for
# every file below usr/lib/debug, its documents' folder as a link to
# selvora's (whose package it depends on, as Debian's dbgsym packages do),
# and packed again with dpkg-deb, owned by root and dated SOURCE_DATE_EPOCH.
# It changes nothing else and no other package.
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  get_filename_component(dir ${ddeb} DIRECTORY)
  set(root ${dir}/dbgsym-repack)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND dpkg-deb -R ${ddeb} ${root} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/lib/debug/*)
  set(md5sums "")
  foreach(f IN LISTS debug_files)
    file(CHMOD ${root}/${f} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${root}/${f} sum)
    string(APPEND md5sums "${sum}  ${f}\n")
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")
  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${root}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym SYMBOLIC)
  execute_process(COMMAND find ${root} -depth -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${root} ${ddeb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
endforeach()
