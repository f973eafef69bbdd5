# Run at build time: writes OUT, a response file of linker options for the
# program, from the C++ symbols of the terminal plugin's OBJECTS. Each that
# the plugin calls and does not define (-u): the program's link takes the
# member of its own library or of the C++ runtime's archive that defines it,
# though the program itself may call it nowhere. Those and each that the
# plugin defines weakly (inline functions, templates, vtables, type
# information): the program exports them (--export-dynamic-symbol), so that
# the plugin binds to the program's one copy. Nothing else is exported.
execute_process(COMMAND "${NM}" -P ${OBJECTS} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
set(cxx "(_Z|__cxa_|__gxx_|__dynamic_cast)[^ \n]*")
string(REGEX MATCHALL "(^|\n)${cxx} [UVWu]" symbols "${listing}")
set(options "")
foreach(symbol IN LISTS symbols)
  string(REGEX REPLACE "^\n?([^ ]+) ([UVWu])$" "\\1;\\2" symbol "${symbol}")
  list(GET symbol 0 name)
  list(GET symbol 1 type)
  if(type STREQUAL "U")
    list(APPEND options "-Wl,-u,${name}")
  endif()
  list(APPEND options "-Wl,--export-dynamic-symbol=${name}")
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
