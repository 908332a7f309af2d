list(APPEND VORLAK_SOURCES
  mem/allocation_recovery.cpp
  mem/global_blocks.cpp
  mem/handle_blocks.cpp
  mem/handle_calls.cpp
  mem/handle_locks.cpp
  mem/handle_table.cpp
  mem/lent_blocks.cpp
  mem/mem_manager.cpp
  mem/pointer_blocks.cpp
  mem/purge.cpp
  mem/purge_settings.cpp
)
list(APPEND VORLAK_TESTS
  mem/allocation_failure_test.cpp
  mem/handles_test.cpp
  mem/lent_blocks_test.cpp
  mem/mem_manager_test.cpp
  mem/pointer_blocks_test.cpp
  mem/purge_test.cpp
)
