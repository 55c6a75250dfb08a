# Tests of the settings-file component, the notification-area icon and the self-sizing list box.
korinta_test(components_inikw_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniKwTest.cpp
  LIBS components_settings)
korinta_test(components_icontray_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IconTrayTest.cpp
  LIBS components_settings)
korinta_test(components_prolistbox_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProListBoxTest.cpp
  LIBS components_settings)
