# Writes the dynamic list for a shared library linked with -Bsymbolic: every global data symbol
# its objects define, except vtables and type information (_ZTV, _ZTI, _ZTS). The listed symbols
# stay preemptible, so an object both the library and a program define (an inline variable such
# as a provider, a guard variable, a function's static) still exists once in the process; the
# rest binds inside the library at link time and costs the dynamic loader no symbol lookup.
# Type information bound this way is still equal across copies, as the C++ runtime compares the
# type names.
#
# cmake -DNM=<nm> -DOBJECT_LIST=<file with one object path per line> -DOUTPUT=<list> -P <this>
file(STRINGS "${OBJECT_LIST}" objects)
execute_process(COMMAND "${NM}" --defined-only --extern-only --format=posix ${objects}
  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on the objects of ${OUTPUT}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(names "")
foreach(line IN LISTS lines)
  # posix format: "<name> <type> [<value> <size>]"; data types: B D G R S V u (and lower case).
  if(line MATCHES "^([^ ]+) [BbDdGgRrSsVvu] ")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^_ZT[VIS]")
      list(APPEND names "${name}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names ";\n  " body)
set(text "{\n  ${body};\n};\n")
# Unchanged content keeps the file's time, so an unchanged list does not look new.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
