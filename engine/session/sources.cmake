list(APPEND VORLAK_SOURCES
  session/engine_managers.cpp
  session/engine_session.cpp
)
list(APPEND VORLAK_TESTS
  session/engine_managers_test.cpp
)
