krd_bench(localizar SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_localizar.cpp DEPS krd_registry krd_data)
