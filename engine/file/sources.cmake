list(APPEND VORLAK_SOURCES
  file/device_notices.cpp
  file/directories.cpp
  file/drives.cpp
  file/file_handles.cpp
  file/file_io.cpp
  file/file_manager.cpp
  file/file_path.cpp
  file/file_state.cpp
  file/media.cpp
  file/medium_info.cpp
  file/naming_rules.cpp
  file/operations.cpp
  file/path_calls.cpp
  file/path_resolve.cpp
  file/volume_requests.cpp
  file/volumes.cpp
  file/win32_errors.cpp
)
list(APPEND VORLAK_TESTS
  file/file_io_test.cpp
  file/file_path_test.cpp
  file/naming_rules_test.cpp
  file/path_calls_test.cpp
  file/volumes_test.cpp
)
