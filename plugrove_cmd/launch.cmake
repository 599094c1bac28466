# The launch of the graphical manager application that the product configuration names.
add_library(plugrove_manager_launcher STATIC launch/ManagerLauncher.cpp)
target_include_directories(plugrove_manager_launcher PUBLIC ${CMAKE_CURRENT_LIST_DIR}/launch)
target_link_libraries(plugrove_manager_launcher PRIVATE plugrove_product_config Poco::Foundation)
