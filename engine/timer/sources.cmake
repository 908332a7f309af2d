list(APPEND VORLAK_SOURCES
  timer/mm_timer_device.cpp
  timer/timer_calls.cpp
  timer/timer_firing.cpp
  timer/timer_manager.cpp
  timer/timer_records.cpp
  timer/timer_settings.cpp
)
list(APPEND VORLAK_TESTS
  timer/timer_lateness_test.cpp
  timer/timer_lock_test.cpp
  timer/timer_test.cpp
)
