# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# The files that say which version this is and under which licence, made
# from the two sources a release edits: CHANGELOG.md and LICENSE.
#
# CHANGELOG.md holds one section per version, newest first:
#
#   ## 0.2.0 (2026-12-16)
#
#   - What the version brought, wrapped at 76 columns, continued
#     on lines indented by two blanks.
#
# Its first version must be the project's version.

# modcrate_read_changelog(<file> <prefix>)
# Sets <prefix>_VERSIONS (newest first), and for each version V
# <prefix>_DATE_V (YYYY-MM-DD) and <prefix>_LINES_V: its text lines, in
# which ";", "[" and "]" (which a CMake list would take for its own) stand as
# "<semicolon>", "<lbracket>" and "<rbracket>": modcrate_changelog_line
# gives them back.
function(modcrate_read_changelog file prefix)
  file(READ ${file} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<lbracket>" text "${text}")
  string(REPLACE "]" "<rbracket>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(versions)
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(current ${CMAKE_MATCH_1})
      list(APPEND versions ${current})
      set(${prefix}_DATE_${current} ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(lines_${current})
    elseif(line MATCHES "^#")
      set(current "")
    elseif(current)
      list(APPEND lines_${current} "${line}")
    endif()
  endforeach()
  foreach(version IN LISTS versions)
    set(${prefix}_LINES_${version} "${lines_${version}}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_VERSIONS ${versions} PARENT_SCOPE)
endfunction()

# modcrate_changelog_line(<line> <out>): a line as CHANGELOG.md has it.
function(modcrate_changelog_line line out)
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<lbracket>" "[" line "${line}")
  string(REPLACE "<rbracket>" "]" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# modcrate_rfc2822_date(<YYYY-MM-DD> <hour> <out>): "Wed, 16 Dec 2026 12:00:00 +0000"
# for hour 12.
function(modcrate_rfc2822_date date hour out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ ${date})
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  # Sakamoto's day of the week, 0 = Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${m} - 1")
  list(GET offsets ${index} offset)
  set(yy ${y})
  if(m LESS 3)
    math(EXPR yy "${y} - 1")
  endif()
  math(EXPR weekday "(${yy} + ${yy} / 4 - ${yy} / 100 + ${yy} / 400 + ${offset} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day)
  list(GET months ${index} month)
  if(d LESS 10)
    set(d 0${d})
  endif()
  if(hour LESS 10)
    set(hour 0${hour})
  endif()
  set(${out} "${day}, ${d} ${month} ${y} ${hour}:00:00 +0000" PARENT_SCOPE)
endfunction()

# modcrate_debian_changelog(<prefix> <package> <maintainer> <out-file>)
# The Debian changelog of the versions read by modcrate_read_changelog.
# CHANGELOG.md gives days, Debian wants times that grow from each entry to
# the next: versions of one day are stamped an hour apart, the newest at
# 12:00 UTC.
function(modcrate_debian_changelog prefix package maintainer out)
  set(text "")
  set(previous_date "")
  foreach(version IN LISTS ${prefix}_VERSIONS)
    if(${prefix}_DATE_${version} STREQUAL previous_date)
      if(hour GREATER 0)
        math(EXPR hour "${hour} - 1")
      endif()
    else()
      set(hour 12)
      set(previous_date ${${prefix}_DATE_${version}})
    endif()
    modcrate_rfc2822_date(${${prefix}_DATE_${version}} ${hour} date)
    string(APPEND text "${package} (${version}) unstable; urgency=medium\n\n")
    # Semicolons stay escaped until the text is written: they would split the list.
    foreach(line IN LISTS ${prefix}_LINES_${version})
      if(line MATCHES "^- (.*)")
        string(APPEND text "  * ${CMAKE_MATCH_1}\n")
      elseif(line MATCHES "^  (.*)")
        string(APPEND text "    ${CMAKE_MATCH_1}\n")
      elseif(NOT line STREQUAL "")
        # A paragraph before the list.
        string(APPEND text "  ${line}\n")
      endif()
    endforeach()
    string(APPEND text "\n -- ${maintainer}  ${date}\n\n")
  endforeach()
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
  modcrate_changelog_line("${text}" text)
  file(WRITE ${out} "${text}")
endfunction()

# modcrate_appstream_releases(<prefix> <out-var>): the <release> elements.
function(modcrate_appstream_releases prefix out)
  set(text "")
  foreach(version IN LISTS ${prefix}_VERSIONS)
    # The version's bullets ("- " and their indented continuation lines) as
    # the items of the release's description.
    set(items)
    set(item "")
    # Semicolons stay escaped until the text is written: they would split the list.
    foreach(line IN LISTS ${prefix}_LINES_${version})
      if(line MATCHES "^- (.*)$")
        if(NOT item STREQUAL "")
          list(APPEND items "${item}")
        endif()
        set(item "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^ +(.*)$" AND NOT item STREQUAL "")
        string(APPEND item " ${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(NOT item STREQUAL "")
      list(APPEND items "${item}")
    endif()
    string(APPEND text "    <release version=\"${version}\" date=\"${${prefix}_DATE_${version}}\"")
    if(items)
      string(APPEND text ">\n      <description>\n        <ul>\n")
      foreach(item IN LISTS items)
        modcrate_changelog_line("${item}" item)
        string(REPLACE "&" "&amp;" item "${item}")
        string(REPLACE "<" "&lt;" item "${item}")
        string(REPLACE ">" "&gt;" item "${item}")
        string(APPEND text "          <li>${item}</li>\n")
      endforeach()
      string(APPEND text "        </ul>\n      </description>\n    </release>\n")
    else()
      string(APPEND text "/>\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# modcrate_debian_copyright(<license-file> <contact> <homepage> <out-file>)
# The machine-readable copyright file: the MIT (Expat) licence of LICENSE,
# whose text starts at its "Permission" paragraph, for Modcrate and for the
# JSON library compiled into the programs.
function(modcrate_debian_copyright license contact homepage out)
  file(READ ${license} text)
  string(FIND "${text}" "Permission" start)
  string(SUBSTRING "${text}" ${start} -1 body)
  string(REGEX REPLACE "\n+$" "" body "${body}")
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${text}")
  set(holder ${CMAKE_MATCH_1})
  # Continuation lines start with a blank; an empty line is " .".
  string(REPLACE "\n\n" "\n.\n" body "${body}")
  string(REPLACE "\n" "\n " body "${body}")
  file(WRITE ${out}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Modcrate\n"
    "Upstream-Contact: ${contact}\n"
    "Source: ${homepage}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    "License: Expat\n"
    "\n"
    "Files: /usr/include/nlohmann/*\n"
    "Copyright: 2013-2022 Niels Lohmann <https://nlohmann.me>\n"
    "Comment: JSON for Modern C++ (nlohmann-json), compiled into both programs\n"
    "License: Expat\n"
    "\n"
    "License: Expat\n"
    " ${body}\n")
endfunction()
