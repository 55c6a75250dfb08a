# ---- korinta_protocol: the schedule protocol's request texts and message framing
add_library(korinta_protocol STATIC ${CMAKE_CURRENT_LIST_DIR}/ScheduleProtocol.cpp)
target_include_directories(korinta_protocol PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(korinta_protocol PUBLIC rtl)
