krd_bench(recalc SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_recalc.cpp DEPS krd_payroll)
