krd_bench(cadastro SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cadastro.cpp DEPS krd_registry krd_data)
