korinta_test(schedule_protocol_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScheduleProtocolTest.cpp
  LIBS korinta_protocol)
