list(APPEND VORLAK_SOURCES
  session/engine_session.cpp
)
list(APPEND VORLAK_TESTS
)
