list(APPEND VORLAK_SOURCES
  os/debugger.cpp
  os/idle_tasks.cpp
  os/os_manager.cpp
  os/system_probe.cpp
)
list(APPEND VORLAK_TESTS
  os/idle_tasks_test.cpp
  os/os_manager_test.cpp
)
