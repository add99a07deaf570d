# suite_code_path_sources(<target> <source>...)
#
# Compiles the sources once per level of common::CodePath (common/code_path.h),
# each build an object library with SUITE_PATH_LEVEL set to the level's number,
# and adds the objects to <target>. The per-level builds compile in parallel
# and take no flag that changes the code of what they share: only the
# functions a source marks with SUITE_PATH_TARGET use the level's instructions.
function(suite_code_path_sources target)
  foreach(level RANGE 2)
    set(objects ${target}_code_path_${level})
    add_library(${objects} OBJECT ${ARGN})
    target_compile_definitions(${objects} PRIVATE SUITE_PATH_LEVEL=${level})
    target_link_libraries(${objects} PRIVATE suite_common)
    target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
  endforeach()
endfunction()
