list(APPEND FRAMEWORK_SOURCES
  items/visible_entity.cpp
  items/window_item.cpp
  items/window_item_input.cpp
  items/item_palette_resource.cpp
  items/window_item_palette.cpp
)
list(APPEND FRAMEWORK_TESTS
  items/window_item_test.cpp
)
