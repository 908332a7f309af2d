list(APPEND VORLAK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/context_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_switch_aarch64.S
  ${CMAKE_CURRENT_LIST_DIR}/context_switch_x86_64.S
  ${CMAKE_CURRENT_LIST_DIR}/defer_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_alloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mutex_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_lifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_thread.cpp
)
list(APPEND VORLAK_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/defer_lock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_alloc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mutex_order_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shutdown_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_lifecycle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_test.cpp
)
