krd_bench(xbase SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_xbase.cpp DEPS krd_xbase)
