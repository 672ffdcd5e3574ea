# The folders a Korvel 3D install writes into, relative to the prefix. Every install rule's
# DESTINATION is one of them (the install test checks that none is missed).
set(KORVEL_INSTALL_FOLDERS
  ${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_LIBEXECDIR}/korvel3d
  ${CMAKE_INSTALL_DATADIR}/korvel3d
  ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
  ${CMAKE_INSTALL_DATADIR}/xscreensaver/config
  ${CMAKE_INSTALL_MANDIR}/man6
  ${CMAKE_INSTALL_DATADIR}/applications/screensavers
  ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  ${CMAKE_INSTALL_DATADIR}/metainfo
  ${CMAKE_INSTALL_DOCDIR})

# The record of the folders the last install from this build made, and where it went.
set(KORVEL_MADE_FOLDERS_RECORD ${CMAKE_BINARY_DIR}/install_folders_made.txt)

# At install time, before any file: every folder on the way to those (from the file system's
# root, under DESTDIR) that does not exist yet. A folder the last install from this build made
# into the same DESTDIR and prefix, which still exists, stays noted, so installing twice and
# uninstalling once leaves nothing behind either; an install elsewhere never lends its folders,
# since a folder that was already there before this install is not this install's to remove.
function(korvel_note_missing_install_folders)
  install(CODE "
    set(KORVEL_MADE_FOLDERS \"\")
    set(korvel_destination \"destination \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    if(EXISTS \"${KORVEL_MADE_FOLDERS_RECORD}\")
      file(STRINGS \"${KORVEL_MADE_FOLDERS_RECORD}\" korvel_old)
      list(POP_FRONT korvel_old korvel_old_destination)
      if(korvel_old_destination STREQUAL korvel_destination)
        foreach(entry \${korvel_old})
          if(IS_DIRECTORY \"\$ENV{DESTDIR}\${entry}\")
            list(APPEND KORVEL_MADE_FOLDERS \"\${entry}\")
          endif()
        endforeach()
      endif()
    endif()
    foreach(folder ${KORVEL_INSTALL_FOLDERS})
      set(path \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      while(NOT path STREQUAL \"/\" AND NOT path STREQUAL \"\")
        if(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${path}\")
          list(APPEND KORVEL_MADE_FOLDERS \"\${path}\")
        endif()
        get_filename_component(path \"\${path}\" DIRECTORY)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES KORVEL_MADE_FOLDERS)
  ")
endfunction()

# At install time, after every file: the noted folders go into the manifest with a trailing
# '/', which app/uninstall.cmake removes when empty, deepest first, and into the record.
function(korvel_list_made_install_folders)
  install(CODE "
    foreach(folder \${KORVEL_MADE_FOLDERS})
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/\")
    endforeach()
    list(JOIN KORVEL_MADE_FOLDERS \"\\n\" korvel_made)
    file(WRITE \"${KORVEL_MADE_FOLDERS_RECORD}\" \"\${korvel_destination}\\n\${korvel_made}\\n\")
  ")
endfunction()
