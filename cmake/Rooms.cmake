# The house's rooms as targets. A room is a folder built as a static
# library korvel_<room> that links PRIVATE only the rooms and outside libraries it may use.
# The same declaration feeds the include check (cmake/CheckRoomIncludes.cmake), which runs
# before any room compiles: a room that includes a header of a room or library it may not
# use fails the build, whatever the linker would have forgiven.

# Outside libraries by the names rooms declare; each maps to what a target links. The check
# knows them by their headers (see CheckRoomIncludes.cmake).
set(KORVEL_LIBRARY_OpenGL PkgConfig::GL)
set(KORVEL_LIBRARY_GLX PkgConfig::GL)
set(KORVEL_LIBRARY_Xlib PkgConfig::X11)
set(KORVEL_LIBRARY_EGL PkgConfig::EGL)
set(KORVEL_LIBRARY_Wayland PkgConfig::WAYLAND)
set(KORVEL_LIBRARY_GLib PkgConfig::GLIB)
set(KORVEL_LIBRARY_GIO PkgConfig::GIO)
set(KORVEL_LIBRARY_GTK PkgConfig::GTK)
set(KORVEL_LIBRARY_libpng PkgConfig::PNG)
set(KORVEL_LIBRARY_FreeType PkgConfig::FREETYPE)
set(KORVEL_LIBRARY_fontconfig PkgConfig::FONTCONFIG)
set(KORVEL_LIBRARY_Threads Threads::Threads)

set(KORVEL_ROOM_TABLE ${CMAKE_BINARY_DIR}/rooms/table.cmake)
file(WRITE ${KORVEL_ROOM_TABLE} "# Written by cmake/Rooms.cmake: each room's files and what it may use.\n")
set_property(GLOBAL PROPERTY KORVEL_ROOM_FILES "")
set_property(GLOBAL PROPERTY KORVEL_ROOM_FOLDERS "")
set_property(GLOBAL PROPERTY KORVEL_ROOMS_LEFT_OUT "")

# korvel_room(NAME FOLDER dir [PROGRAMS f...] [USES room...] [LIBRARIES lib...])
#   FOLDER    the room's folder: every .cpp, .h and .c in it (not in its subfolders, which are
#             rooms of their own) is the room's, so a new file cannot land in another room
#   PROGRAMS  files of the room that go into programs, not into its library
#   USES      rooms whose headers it includes and whose libraries it links
#   LIBRARIES outside libraries it includes and links (names above)
#   ENABLED   false for an optional back end left out of this build: the check still knows
#             its folder, and rooms that may use it simply do not link it
function(korvel_room name)
  cmake_parse_arguments(ROOM "" "FOLDER;ENABLED" "PROGRAMS;USES;LIBRARIES" ${ARGN})
  if(ROOM_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "korvel_room(${name}): unknown arguments ${ROOM_UNPARSED_ARGUMENTS}")
  endif()
  if(DEFINED ROOM_ENABLED AND NOT ROOM_ENABLED)
    set_property(GLOBAL APPEND PROPERTY KORVEL_ROOMS_LEFT_OUT ${name})
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/${ROOM_FOLDER})
  get_property(folders GLOBAL PROPERTY KORVEL_ROOM_FOLDERS)
  if(ROOM_FOLDER IN_LIST folders)
    message(FATAL_ERROR "korvel_room(${name}): the folder ${ROOM_FOLDER} is another room's")
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVEL_ROOM_FOLDERS ${ROOM_FOLDER})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.c)
  set_property(GLOBAL APPEND PROPERTY KORVEL_ROOM_FILES ${files})

  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c)$")
  set(programs ${ROOM_PROGRAMS})
  list(TRANSFORM programs PREPEND ${dir}/)
  if(programs)
    list(REMOVE_ITEM sources ${programs})
  endif()

  get_property(left_out GLOBAL PROPERTY KORVEL_ROOMS_LEFT_OUT)
  if(name IN_LIST left_out)
    # Nothing to build; the table below still names its files for the check.
  elseif(sources)
    add_library(korvel_${name} STATIC ${sources})
  else()
    add_library(korvel_${name} INTERFACE)
  endif()
  if(TARGET korvel_${name})
    korvel_room_links(korvel_${name} "${ROOM_USES}" "${ROOM_LIBRARIES}")
    add_dependencies(korvel_${name} korvel_room_includes)
  endif()

  # The check reads paths from the source root.
  set(relative "")
  foreach(file ${files})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${file})
    list(APPEND relative ${path})
  endforeach()
  file(APPEND ${KORVEL_ROOM_TABLE}
    "korvel_room_entry(${name} \"${ROOM_FOLDER}\" \"${relative}\" \"${ROOM_USES}\" \"${ROOM_LIBRARIES}\")\n")
endfunction()

# Links what a room (or a program of it) may use. Static libraries pass their links on to
# whoever links them, so PRIVATE is enough for the final programs to link every room below.
function(korvel_room_links target uses libraries)
  get_target_property(kind ${target} TYPE)
  set(scope PRIVATE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
  get_property(left_out GLOBAL PROPERTY KORVEL_ROOMS_LEFT_OUT)
  foreach(room ${uses})
    if(NOT room IN_LIST left_out)
      target_link_libraries(${target} ${scope} korvel_${room})
    endif()
  endforeach()
  foreach(library ${libraries})
    if(NOT DEFINED KORVEL_LIBRARY_${library})
      message(FATAL_ERROR "korvel_room: no outside library named ${library}")
    endif()
    target_link_libraries(${target} ${scope} ${KORVEL_LIBRARY_${library}})
  endforeach()
endfunction()

# The check, before every room compiles; it runs again whenever a room's file changes.
function(korvel_room_include_check)
  get_property(files GLOBAL PROPERTY KORVEL_ROOM_FILES)
  set(stamp ${CMAKE_BINARY_DIR}/rooms/includes.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${KORVEL_ROOM_TABLE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckRoomIncludes.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${KORVEL_ROOM_TABLE} ${PROJECT_SOURCE_DIR}/cmake/CheckRoomIncludes.cmake
            ${PROJECT_SOURCE_DIR}/cmake/ReadRoomTable.cmake
    COMMENT "Checking that every room includes only what it may use"
    VERBATIM)
  add_custom_target(korvel_room_includes ALL DEPENDS ${stamp})
endfunction()
