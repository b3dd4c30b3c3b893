# Run by `cmake --install` (man/CMakeLists.txt sets the KESTEDIT_ variables): the
# manual pages with the paths of this install, whatever prefix it was given,
# compressed where gzip was found, then installed like any other file.

# `path` under the prefix this install goes to, unless it is absolute.
function(kestedit_installed variable path)
  if(IS_ABSOLUTE "${path}")
    set(${variable} "${path}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
  endif()
endfunction()

kestedit_installed(datadir "${KESTEDIT_DATADIR}")
kestedit_installed(mandir "${KESTEDIT_MANDIR}")
include("${CMAKE_CURRENT_LIST_DIR}/page_path.cmake")
kestedit_page_path(shown_datadir "${datadir}")
# A folder of its own for each prefix, so that two installs at once into two prefixes never mix.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(staging "${KESTEDIT_MAN_TEMPLATES}/${prefix_key}")
file(MAKE_DIRECTORY "${staging}")
foreach(page IN LISTS KESTEDIT_MAN_PAGES)
  file(READ "${KESTEDIT_MAN_TEMPLATES}/${page}.in" text)
  string(REPLACE "@KESTEDIT_INSTALLED_DATADIR@" "${shown_datadir}" text "${text}")
  file(WRITE "${staging}/${page}" "${text}")
  set(installed "${staging}/${page}")
  if(KESTEDIT_GZIP)
    execute_process(COMMAND "${KESTEDIT_GZIP}" -9nf "${page}" WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot compress the manual page ${staging}/${page}: gzip said ${status}")
    endif()
    set(installed "${installed}.gz")
  endif()
  file(INSTALL DESTINATION "${mandir}/man1" TYPE FILE FILES "${installed}")
endforeach()
