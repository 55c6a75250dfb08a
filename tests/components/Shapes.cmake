# Tests of the shaped controls, their stored region data and the design-time tool, and of the
# analogue clock.
set(shapes_dir ${CMAKE_CURRENT_LIST_DIR})
korinta_test(components_region_test GUI
  SOURCES ${shapes_dir}/RegionDataTest.cpp ${shapes_dir}/RegionControlsTest.cpp
          ${shapes_dir}/ShapeDescriptionTest.cpp
  LIBS components_shapes rgndata_sync forms graphics rtl)
target_compile_definitions(components_region_test PRIVATE RGNDATA_TOOL="$<TARGET_FILE:rgndata_tool>")
add_dependencies(components_region_test rgndata_tool)
# Names none of the classes in its code: they must still be registered.
korinta_test(components_registration_test GUI
  SOURCES ${shapes_dir}/ShapeRegistrationTest.cpp
  LIBS components_shapes forms)
korinta_test(components_clock_test GUI
  SOURCES ${shapes_dir}/ClockTest.cpp
  LIBS components_shapes forms graphics rtl)
