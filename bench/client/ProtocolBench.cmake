korinta_bench(bench_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProtocolBench.cpp LIBS korinta_protocol)
