list(APPEND VORLAK_SOURCES
  movie/movie_audio_proxy.cpp
  movie/movie_binding.cpp
  movie/movie_layer.cpp
  movie/movie_open.cpp
  movie/movie_play.cpp
  movie/movie_window.cpp
)
list(APPEND VORLAK_TESTS
  movie/movie_audio_proxy_test.cpp
  movie/movie_binding_test.cpp
  movie/movie_layer_test.cpp
  movie/movie_objects_test.cpp
)
