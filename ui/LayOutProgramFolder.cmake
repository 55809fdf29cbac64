# Lays out the folders around the program as it expects them: Help/ beside the program, and the default
# working folder ("Scenarios" beside the program folder) with a starting copy of the history and the default
# DMR parameter set with its yield-curve database, so that scenarios can be generated at once. A file
# already there is the user's: it is never replaced.
# Variables: PROGRAM_DIR, HELP_SOURCE_DIR, HISTORY_SOURCE, DEFAULT_SET_SOURCE_DIR.
file(MAKE_DIRECTORY "${PROGRAM_DIR}/Help")
if(EXISTS "${HELP_SOURCE_DIR}")
  file(COPY "${HELP_SOURCE_DIR}/" DESTINATION "${PROGRAM_DIR}/Help")
endif()
get_filename_component(parent "${PROGRAM_DIR}" DIRECTORY)
set(working "${parent}/Scenarios")
if(NOT EXISTS "${working}/historical curves.csv" AND NOT IS_SYMLINK "${working}/historical curves.csv")
  file(MAKE_DIRECTORY "${working}")
  file(COPY_FILE "${HISTORY_SOURCE}" "${working}/historical curves.csv")
  message(STATUS "Placed the starting history in ${working}")
endif()
foreach(name "Default.param" "Default.curves")
  if(EXISTS "${DEFAULT_SET_SOURCE_DIR}/${name}" AND NOT EXISTS "${working}/${name}" AND NOT IS_SYMLINK "${working}/${name}")
    file(MAKE_DIRECTORY "${working}")
    file(COPY_FILE "${DEFAULT_SET_SOURCE_DIR}/${name}" "${working}/${name}")
    message(STATUS "Placed ${name} in ${working}")
  endif()
endforeach()
