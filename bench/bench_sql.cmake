krd_bench(sql SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_sql.cpp DEPS krd_sql)
