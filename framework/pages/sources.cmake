list(APPEND FRAMEWORK_SOURCES
  pages/page.cpp
  pages/page_colour_depth.cpp
  pages/page_dump.cpp
  pages/page_print.cpp
  pages/page_regions.cpp
)
list(APPEND FRAMEWORK_TESTS
  pages/page_print_test.cpp
)
