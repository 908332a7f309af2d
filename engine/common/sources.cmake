list(APPEND VORLAK_SOURCES
)
list(APPEND VORLAK_TESTS
  common/big_endian_test.cpp
  common/handle_registry_test.cpp
)
