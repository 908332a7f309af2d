list(APPEND FRAMEWORK_SOURCES
  menus/menu_bar.cpp
  menus/menu_bar_gestures.cpp
  menus/menu_bar_port.cpp
  menus/menu_window_procedure.cpp
)
list(APPEND FRAMEWORK_TESTS
  menus/menu_bar_test.cpp
)
