# The Debian package's documents, made at configure time from what the
# project keeps once: the changelog from the AppStream metainfo's releases,
# the machine-readable copyright from LICENSE and the product's lines in
# CMakeLists.txt, and the manual pages with the newest release's version and
# date. selvora_debian_docs() also gives the newest release's date as seconds
# since 1970, the time stamp of every file in the package. It does not
# compress anything: that happens at build time (packaging/CMakeLists.txt).
include_guard(GLOBAL)

# _selvora_date(OUT ISO FORMAT): the day ISO (YYYY-MM-DD, midnight UTC) as
# date(1) writes it in FORMAT, in the C locale.
function(_selvora_date out iso format)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d "${iso}" "${format}"
                  OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "date(1) cannot read the day ${iso}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# _selvora_wrap(OUT TEXT): TEXT as changelog lines, "  * " before the first
# and four spaces before the others, none longer than 80 characters.
function(_selvora_wrap out text)
  string(REGEX REPLACE "[ \t\r\n]+" ";" words "${text}")
  set(lines "")
  set(line "  *")
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    string(LENGTH "${line} ${word}" len)
    if(len GREATER 80 AND NOT line MATCHES "^ *\\*?$")
      string(APPEND lines "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  set(${out} "${lines}${line}\n" PARENT_SCOPE)
endfunction()

# selvora_debian_docs(METAINFO LICENSE OUTDIR EPOCH_VAR)
#   Writes OUTDIR/changelog, OUTDIR/copyright, OUTDIR/selvora.6 and
#   OUTDIR/de/selvora.6; sets EPOCH_VAR. Needs SELVORA_CONTACT,
#   SELVORA_HOMEPAGE and the product's lines. A release without an English
#   paragraph, a version that is not the project's or a date that is not
#   YYYY-MM-DD stops the configure with a message naming it.
function(selvora_debian_docs metainfo license outdir epoch_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo} ${license}
               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/copyright.in
               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/selvora.6
               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/selvora.de.6)
  file(READ ${metainfo} xml)
  # One list element per release (the text has no ";" of its own then).
  string(REPLACE ";" "," xml "${xml}")
  string(REGEX MATCH "<releases>.*</releases>" xml "${xml}")
  string(REPLACE "<release " ";<release " releases "${xml}")
  list(POP_FRONT releases)
  if(NOT releases)
    message(FATAL_ERROR "${metainfo}: no <release>")
  endif()

  set(changelog "")
  set(newest "")
  foreach(release IN LISTS releases)
    if(NOT release MATCHES "^<release version=\"([^\"]+)\" date=\"([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\"")
      message(FATAL_ERROR "${metainfo}: a release needs version=\"…\" date=\"YYYY-MM-DD\": ${release}")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(iso "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    _selvora_date(stamp ${iso} "+%a, %d %b %Y %T +0000")
    if(newest STREQUAL "")
      set(newest ${version})
      set(newest_date ${iso})
      _selvora_date(epoch ${iso} "+%s")
    endif()
    string(REGEX MATCHALL "<p>[^<]*</p>" paragraphs "${release}")
    if(NOT paragraphs)
      message(FATAL_ERROR "${metainfo}: release ${version} has no English <p>")
    endif()
    string(APPEND changelog "selvora (${version}) unstable; urgency=medium\n\n")
    foreach(p IN LISTS paragraphs)
      string(REGEX REPLACE "^<p>(.*)</p>$" "\\1" p "${p}")
      _selvora_wrap(lines "${p}")
      string(APPEND changelog "${lines}")
    endforeach()
    string(APPEND changelog "\n -- ${SELVORA_CONTACT}  ${stamp}\n\n")
  endforeach()
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${metainfo}: the newest release is ${newest}, the project's version ${PROJECT_VERSION}")
  endif()
  string(STRIP "${changelog}" changelog)
  file(WRITE ${outdir}/changelog "${changelog}\n")

  # DEP-5 wants the licence text indented by one space, "." for an empty line;
  # it starts after LICENSE's title and copyright line.
  file(STRINGS ${license} license_lines)
  set(text "")
  set(started OFF)
  foreach(line IN LISTS license_lines)
    if(line MATCHES "^Permission ")
      set(started ON)
    endif()
    if(NOT started)
      continue()
    elseif(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endforeach()
  string(STRIP "${text}" text)
  set(SELVORA_LICENSE_TEXT " ${text}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/copyright.in ${outdir}/copyright @ONLY)

  set(VERSION ${newest})
  set(DATE ${newest_date})
  set(HOMEPAGE ${SELVORA_HOMEPAGE})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/selvora.6 ${outdir}/selvora.6 @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/selvora.de.6 ${outdir}/de/selvora.6 @ONLY)
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()
