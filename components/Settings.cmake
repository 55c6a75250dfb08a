# components_settings: the settings-file component, the notification-area icon and the
# self-sizing list box.
add_library(components_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IniKw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SysCtrls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProCtrls.cpp)
target_include_directories(components_settings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(components_settings PUBLIC shell controls forms graphics rtl)
