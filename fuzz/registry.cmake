# The component registry's reader of outside data: the identification record
# a component file hands over.
velmor_fuzzer(component_declaration_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/component_declaration_fuzz.cpp
  LIBS cinreg_objects
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/component_declaration)

# PATH as discovery splits it.
velmor_fuzzer(search_path_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_path_fuzz.cpp
  LIBS cinreg_objects
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/search_path)
