list(APPEND VORLAK_SOURCES
  gfx/print/print_job.cpp
  gfx/print/print_progress.cpp
  gfx/print/print_record.cpp
  gfx/print/printer_port.cpp
)
list(APPEND VORLAK_TESTS
  gfx/print/print_job_test.cpp
)
