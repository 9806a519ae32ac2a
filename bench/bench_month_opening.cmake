krd_bench(month_opening SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_month_opening.cpp DEPS krd_payroll krd_data)
