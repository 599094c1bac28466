# ZeidLib: the maker's sign-in library, loaded at run time from the maker's shared desktop-components folder
# (<common files>/Korvane/Korvane Desktop Common/Zeid). The build places it in that layout below
# build/common-files, so that PLATFORM_COMMON_FILES=<build>/common-files finds it.
set(ZEID_LIB_SUBDIR "Korvane/Korvane Desktop Common/Zeid")

# The entry-point declarations, for the program that loads the library.
add_library(zeid_headers INTERFACE)
target_include_directories(zeid_headers INTERFACE ${CMAKE_CURRENT_LIST_DIR}/zeid/include)

add_library(ZeidLib MODULE
  zeid/src/ZeidLib.cpp
  zeid/src/ZeidStore.cpp)
target_link_libraries(ZeidLib PRIVATE zeid_headers pagemont_platform pugixml::pugixml Poco::Foundation
  Threads::Threads)
set_target_properties(ZeidLib PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/common-files/${ZEID_LIB_SUBDIR}"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_options(ZeidLib PRIVATE -Wl,--no-undefined)
install(TARGETS ZeidLib LIBRARY DESTINATION "lib/common-files/${ZEID_LIB_SUBDIR}")
