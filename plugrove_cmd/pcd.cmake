# The product-configuration reader: the products and applications that the caps library records.
add_library(plugrove_product_config STATIC
  pcd/CapsAccess.cpp
  pcd/FindApplication.cpp
  pcd/PCDConnector.cpp
  pcd/PCDInitLists.cpp
  pcd/PCDIterator.cpp
  pcd/SendrelConnectorAppInfo.cpp
  pcd/SendrelConnectorAppInfoList.cpp
  pcd/SendrelSpecifier.cpp
  pcd/SoHeap.cpp
  pcd/SoString.cpp
  pcd/SoVector.cpp)
target_include_directories(plugrove_product_config PUBLIC ${CMAKE_CURRENT_LIST_DIR}/pcd)
target_link_libraries(plugrove_product_config PUBLIC korvane_caps)
