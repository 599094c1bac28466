# The graphical manager application's stand-in: records each start and ends.
add_executable(plugrove_manager manager_app/src/main.cpp)
set_target_properties(plugrove_manager PROPERTIES OUTPUT_NAME PlugroveManager)
target_link_libraries(plugrove_manager PRIVATE pagemont_platform)
install(TARGETS plugrove_manager RUNTIME DESTINATION "lib/programs/Korvane/Plugrove Manager")
