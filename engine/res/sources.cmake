list(APPEND VORLAK_SOURCES
  res/archive_format.cpp
  res/archive_close.cpp
  res/archive_compact.cpp
  res/archive_open.cpp
  res/archive_store.cpp
  res/directory_search.cpp
  res/reader_thread.cpp
  res/request_queue.cpp
  res/request_service.cpp
  res/res_async.cpp
  res/res_manager.cpp
  res/res_state.cpp
  res/resource_find.cpp
  res/resource_load.cpp
  res/resource_remove.cpp
  res/resource_write.cpp
)
list(APPEND VORLAK_TESTS
  res/archive_format_test.cpp
)
list(APPEND VORLAK_TESTS
  res/res_failure_test.cpp
  res/res_find_test.cpp
  res/res_write_test.cpp
  res/res_open_test.cpp
  res/res_async_test.cpp
  res/res_async_cancel_test.cpp
)
