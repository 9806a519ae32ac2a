krd_bench(payroll_sheet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_payroll_sheet.cpp DEPS krd_reports krd_report krd_common)
