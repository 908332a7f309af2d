list(APPEND FRAMEWORK_SOURCES
  window/window.cpp
)
