# Tests of the shaped controls, their stored region data and the design-time tool, and of the
# analogue clock.
if(TARGET components_shapes)
  set(shapes_dir ${CMAKE_CURRENT_LIST_DIR})
  if(TARGET rgndata_tool)
    korinta_test(shapes_region_test GUI
      SOURCES ${shapes_dir}/RegionDataTest.cpp ${shapes_dir}/RegionControlsTest.cpp
              ${shapes_dir}/ShapeDescriptionTest.cpp
      LIBS components_shapes rgndata_sync forms graphics rtl)
    target_compile_definitions(shapes_region_test PRIVATE RGNDATA_TOOL="$<TARGET_FILE:rgndata_tool>")
    add_dependencies(shapes_region_test rgndata_tool)
  endif()
  # Names none of the classes in its code: they must still be registered.
  korinta_test(shapes_registration_test GUI
    SOURCES ${shapes_dir}/ShapeRegistrationTest.cpp
    LIBS components_shapes forms)
  korinta_test(shapes_clock_test GUI
    SOURCES ${shapes_dir}/ClockTest.cpp
    LIBS components_shapes forms graphics rtl)
endif()
