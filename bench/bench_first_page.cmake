krd_bench(first_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_first_page.cpp DEPS krd_uiselection krd_uireport krd_reports krd_data)
