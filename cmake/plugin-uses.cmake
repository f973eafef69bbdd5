# Run at build time: writes OUT, a response file of linker options (-u) for
# the program, naming each C++ symbol that the terminal plugin's OBJECTS call
# and do not define. The program's link then takes the members of its own
# library and of the C++ runtime's archive that define them, though the
# program itself may call none of them, and exports them to the plugin.
execute_process(COMMAND "${NM}" -P -u ${OBJECTS} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "(^|\n)(_Z|__cxa_|__gxx_|__dynamic_cast)[^ \n]* U" uses "${listing}")
set(options "")
foreach(use IN LISTS uses)
  string(REGEX REPLACE "^\n?([^ ]+) U$" "-Wl,-u,\\1" use "${use}")
  list(APPEND options "${use}")
endforeach()
list(REMOVE_DUPLICATES options)
list(SORT options)
list(JOIN options "\n" text)
set(text "${text}\n")
# Left alone when it says the same, so that the program is not linked anew.
if(EXISTS "${OUT}")
  file(READ "${OUT}" before)
endif()
if(NOT before STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
