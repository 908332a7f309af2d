list(APPEND FRAMEWORK_SOURCES
  movies/cinevo.cpp
  movies/cinevo_placement.cpp
  movies/cinevo_playback.cpp
  movies/cinevo_poster.cpp
  movies/cinevo_list.cpp
)
list(APPEND FRAMEWORK_TESTS
  movies/movie_item_controls_test.cpp
  movies/movie_items_test.cpp
)
