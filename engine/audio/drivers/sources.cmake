list(APPEND VORLAK_SOURCES
  audio/drivers/activation_relay.cpp
  audio/drivers/direct_sound_driver.cpp
  audio/drivers/direct_sound_layer.cpp
  audio/drivers/driver_lock.cpp
  audio/drivers/fed_output_driver.cpp
  audio/drivers/feeder_registry.cpp
  audio/drivers/feeder_thread.cpp
  audio/drivers/output_drivers.cpp
  audio/drivers/shared_direct_sound.cpp
  audio/drivers/wave_out_driver.cpp
  audio/drivers/wave_out_settings.cpp
)
list(APPEND VORLAK_TESTS
  audio/drivers/activation_relay_test.cpp
  audio/drivers/direct_sound_driver_test.cpp
  audio/drivers/feeder_wake_test.cpp
  audio/drivers/output_drivers_test.cpp
  audio/drivers/position_counters_test.cpp
  audio/drivers/real_clock_feed_test.cpp
  audio/drivers/wave_out_driver_test.cpp
  audio/drivers/wave_out_write_ahead_test.cpp
)
