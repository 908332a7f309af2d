list(APPEND VORLAK_SOURCES
  movie/movie_binding.cpp
  movie/movie_layer.cpp
)
list(APPEND VORLAK_TESTS
  movie/movie_binding_test.cpp
  movie/movie_layer_test.cpp
)
