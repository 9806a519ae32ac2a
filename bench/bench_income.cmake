krd_bench(income SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_income.cpp DEPS krd_reports krd_data)
