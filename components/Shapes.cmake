# components_shapes: region data and the shaped controls (Region), the analogue clock (Clock).
add_library(components_shapes STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp)
target_include_directories(components_shapes PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(components_shapes PUBLIC forms graphics rtl)