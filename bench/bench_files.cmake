krd_bench(files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_files.cpp DEPS krd_files krd_data)
