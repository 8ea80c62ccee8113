# Warnings are private to our own targets; third-party headers come in as
# system includes so they never trip -Werror.
# Our own code keeps its asserts in every build type: RelWithDebInfo (the
# tested preset) defines NDEBUG, which this undoes for our targets only.
function(citybus_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -UNDEBUG)
  if(CITYBUS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The game's folders (session, ads, vehicle, route, menu, remote, parking; give
# a new one GAME too) reach SDL, GL, Bullet, SQLite and Recast only through
# platform/: their include paths are private to the platform library that
# wraps them, and GameLayer.h, read
# before every game source, poisons names those headers declare, so a game
# file that includes one fails to compile (tests/layers proves it).
function(citybus_game_layer target)
  target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/GameLayer.h)
endfunction()

# A library made of every .cpp in the listed folders (relative to the caller),
# plus the FILES named, less the EXCLUDE ones (a small piece of a folder that
# others link on its own, e.g. a fuzz target, is its own library this way).
# LINK: our libraries and header libraries the library's own headers use
# (public); PRIVATE_LINK: what only its sources use (a third-party library
# it wraps), so its include paths stop here; GAME: a game folder (see above).
function(citybus_library name)
  cmake_parse_arguments(ARG "GAME" "" "DIRS;FILES;EXCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_FILES)
    list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  if(NOT sources)
    # A folder with headers only (or not started yet) still links what it needs.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
  citybus_warnings(${name})
  if(ARG_GAME)
    citybus_game_layer(${name})
  endif()
endfunction()
