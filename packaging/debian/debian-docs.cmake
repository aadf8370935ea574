# The Debian package's documents, made at configure time from what the
# project keeps once: the changelog from the AppStream metainfo's releases,
# the machine-readable copyright from LICENSE and the product's lines in
# CMakeLists.txt, and the manual pages with the newest release's version and
# date. selvora_debian_docs() also gives the newest release's date as seconds
# since 1970, the time stamp of every file in the package. It does not
# compress anything: that happens at build time (packaging/CMakeLists.txt).
include_guard(GLOBAL)

# _selvora_days_from_civil(OUT Y M D): days since 1970-01-01 of a Gregorian
# date; _selvora_weekday(OUT DAYS): its weekday's English short name.
function(_selvora_days_from_civil out y m d)
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

function(_selvora_weekday out days)
  math(EXPR i "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  list(GET _selvora_weekdays ${i} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()
set(_selvora_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_selvora_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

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
    set(y ${CMAKE_MATCH_2})
    set(iso "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    set(m ${CMAKE_MATCH_3})
    set(d ${CMAKE_MATCH_4})
    # Leading zeros would make math() read octal.
    string(REGEX REPLACE "^0" "" m "${m}")
    string(REGEX REPLACE "^0" "" d "${d}")
    _selvora_days_from_civil(days ${y} ${m} ${d})
    _selvora_weekday(weekday ${days})
    math(EXPR mi "${m} - 1")
    list(GET _selvora_months ${mi} month)
    if(newest STREQUAL "")
      set(newest ${version})
      set(newest_date ${iso})
      math(EXPR epoch "${days} * 86400")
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
    string(APPEND changelog "\n -- ${SELVORA_CONTACT}  ${weekday}, ${d} ${month} ${y} 00:00:00 +0000\n\n")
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
