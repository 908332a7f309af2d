list(APPEND VORLAK_SOURCES
  movie/movie_binding.cpp
)
list(APPEND VORLAK_TESTS
  movie/movie_binding_test.cpp
)
