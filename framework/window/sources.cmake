list(APPEND FRAMEWORK_SOURCES
  window/window.cpp
  window/window_drawing.cpp
  window/window_input.cpp
  window/window_palette.cpp
  window/window_system.cpp
)
list(APPEND FRAMEWORK_TESTS
  window/window_test.cpp
)
