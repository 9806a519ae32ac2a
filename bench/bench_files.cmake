krd_bench(files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_files.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bench_files_sim.cpp
           DEPS krd_files krd_data krd_payroll krd_reports)
