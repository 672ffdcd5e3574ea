# Reads the rooms table that cmake/Rooms.cmake writes (TABLE) into room_names and, for each
# room, ROOM_FOLDER_<name>, ROOM_FILES_<name>, ROOM_USES_<name> and ROOM_LIBRARIES_<name>:
# the include check and the test of the README's Layout table read the same table the same way.
set(room_names "")
function(korvel_room_entry name folder files uses libraries)
  set(names ${room_names})
  list(APPEND names ${name})
  set(room_names ${names} PARENT_SCOPE)
  set(ROOM_FOLDER_${name} ${folder} PARENT_SCOPE)
  set(ROOM_FILES_${name} ${files} PARENT_SCOPE)
  set(ROOM_USES_${name} ${uses} PARENT_SCOPE)
  set(ROOM_LIBRARIES_${name} ${libraries} PARENT_SCOPE)
endfunction()
include(${TABLE})
