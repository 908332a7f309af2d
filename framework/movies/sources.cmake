list(APPEND FRAMEWORK_SOURCES
  movies/cinevo.cpp
  movies/cinevo_list.cpp
)
list(APPEND FRAMEWORK_TESTS
  movies/movie_items_test.cpp
)
