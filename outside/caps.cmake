# korvane_caps: the maker's product-configuration library, over store files in the common application data.
add_library(korvane_caps SHARED
  caps/src/CapsStore.cpp
  caps/src/korvane_caps.cpp)
target_include_directories(korvane_caps PUBLIC ${CMAKE_CURRENT_LIST_DIR}/caps/include)
target_link_libraries(korvane_caps PRIVATE pagemont_platform pugixml::pugixml Threads::Threads)
set_target_properties(korvane_caps PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(korvane_caps PRIVATE -Wl,--no-undefined)
install(TARGETS korvane_caps LIBRARY DESTINATION lib)
