# Tests of the settings-file component, the notification-area icon and the self-sizing list box.
korinta_test(components_inikw_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniKwTest.cpp
  LIBS components_settings)
