# components_shapes: region data and the shaped controls (Region), the analogue clock (Clock).
add_library(components_shapes STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp)
target_include_directories(components_shapes PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(components_shapes PUBLIC forms graphics rtl)
# The classes register themselves for stored descriptions when the program starts; these
# symbols make every program that links the library keep the units that do it, even when its
# code names none of their classes.
target_link_options(components_shapes INTERFACE
  "LINKER:--undefined=korinta_region_classes"
  "LINKER:--undefined=korinta_clock_class")
