# Movie file reading: a movie-atom file of 100,000 samples read into its
# sample table against reading its bytes with pread alone, and an atom walk
# over a 100 MB file against one pread per atom.
add_executable(moviefile_bench ${CMAKE_CURRENT_LIST_DIR}/moviefile_bench.cpp)
velmor_warnings(moviefile_bench)
target_link_libraries(moviefile_bench PRIVATE cincore_moviefile movie_writer benchmark::benchmark)
