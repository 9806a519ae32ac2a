krd_bench(closing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_closing.cpp DEPS krd_payroll krd_data)
