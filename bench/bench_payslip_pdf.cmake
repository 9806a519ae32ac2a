krd_bench(payslip_pdf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_payslip_pdf.cpp DEPS krd_reports krd_data)
