krd_bench(xlsx SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_xlsx.cpp DEPS krd_office)
