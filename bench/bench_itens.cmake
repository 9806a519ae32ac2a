krd_bench(itens SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_itens.cpp DEPS krd_registry krd_payroll krd_data)
