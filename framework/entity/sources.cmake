list(APPEND FRAMEWORK_SOURCES
  entity/entity.cpp
  entity/entity_dump.cpp
  entity/entity_names.cpp
  entity/object_stream.cpp
  entity/object_tree_loader.cpp
)
list(APPEND FRAMEWORK_TESTS
  entity/entity_test.cpp
  entity/object_stream_test.cpp
  entity/object_tree_test.cpp
)
