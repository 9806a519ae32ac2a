krd_bench(selection_reports SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_selection_reports.cpp DEPS krd_reports krd_xbase krd_data)
# It runs bench_payroll_sheet's demos and measured runs.
add_dependencies(bench_selection_reports bench_payroll_sheet)
