# The layer's readers of outside data: settings files read by the profile
# calls. The reader is one file without other parts of the layer, so it is
# compiled straight into the target.
velmor_fuzzer(profile_text_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_text_fuzz.cpp ${PROJECT_SOURCE_DIR}/platform/kernel/profiles/profile_text.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/profile_text)
foreach(target profile_text_fuzz profile_text_fuzz_corpus)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  endif()
endforeach()

# Module resource tables (strings, cursors, icons, menus, accelerators,
# dialogs) as the layer finds them.
velmor_fuzzer(module_resource_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/module_resource_fuzz.cpp ${PROJECT_SOURCE_DIR}/platform/user/resources/module_resource_table.cpp
          ${PROJECT_SOURCE_DIR}/platform/user/resources/ui_resource_formats.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/module_resource)
foreach(target module_resource_fuzz module_resource_fuzz_corpus)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/platform/include)
  endif()
endforeach()
