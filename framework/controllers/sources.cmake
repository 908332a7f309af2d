list(APPEND FRAMEWORK_SOURCES
  controllers/main_controller.cpp
)
