krd_bench(report SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_report.cpp DEPS krd_report krd_common)
