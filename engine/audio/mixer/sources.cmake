list(APPEND VORLAK_SOURCES
  audio/mixer/channel_queue.cpp
  audio/mixer/channel_render.cpp
  audio/mixer/dado_rez_calls.cpp
  audio/mixer/dado_rez_start.cpp
  audio/mixer/mix_kernels.cpp
  audio/mixer/mix_routes.cpp
  audio/mixer/mixer_channel.cpp
  audio/mixer/mixer_device.cpp
  audio/mixer/mixer_devices.cpp
  audio/mixer/mixer_state.cpp
  audio/mixer/mixing_channel.cpp
  audio/mixer/output_driver_layer.cpp
  audio/mixer/pass_through_channel.cpp
  audio/mixer/prepared_buffers.cpp
)
list(APPEND VORLAK_TESTS
  audio/mixer/dado_rez_errors_test.cpp
  audio/mixer/mix_kernels_test.cpp
  audio/mixer/mixer_render_test.cpp
  audio/mixer/pass_through_channel_test.cpp
)
