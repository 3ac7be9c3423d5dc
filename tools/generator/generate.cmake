# Generated bindings: every auto/<module>.bind description becomes the
# module's generated sources in ${GENERATED_DIR}. Included by the top-level
# CMakeLists.txt before the jsb_host library is defined; appends the
# generated .cpp files to GENERATED_SOURCES.
#
# The generator rewrites a file only when its content changes, so editing one
# class recompiles only the units whose text changed.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(JSB_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate.py)
# The generator's package: parse, model and emit.
file(GLOB JSB_GENERATOR_PACKAGE CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/jsbgen/*.py)
file(GLOB JSB_BINDING_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/auto/*.bind)

foreach(description ${JSB_BINDING_DESCRIPTIONS})
  get_filename_component(module ${description} NAME_WE)
  # The number of units is part of the description; re-run CMake when it changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
  file(STRINGS ${description} units_line REGEX "^units[ \t]+[0-9]+")
  set(units 1)
  if(units_line)
    string(REGEX REPLACE "^units[ \t]+([0-9]+).*" "\\1" units "${units_line}")
  endif()

  set(base ${GENERATED_DIR}/jsb_${module}_auto)
  set(outputs ${base}.h ${base}_init.cpp)
  set(sources ${base}_init.cpp)
  math(EXPR last "${units} - 1")
  foreach(i RANGE ${last})
    list(APPEND outputs ${base}_${i}.cpp)
    list(APPEND sources ${base}_${i}.cpp)
  endforeach()

  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${JSB_GENERATOR} ${description} ${GENERATED_DIR}
    # A description may name another (`uses`): any description change reruns
    # the generator, which rewrites only files whose text changed.
    DEPENDS ${JSB_GENERATOR} ${JSB_GENERATOR_PACKAGE} ${JSB_BINDING_DESCRIPTIONS}
    COMMENT "Generating the ${module} bindings"
    VERBATIM)
  list(APPEND GENERATED_SOURCES ${sources})
endforeach()

# The generator's own test module (tests/generator/*.bind) goes into the test
# support library, which is defined later: add its sources at the end of the
# directory.
file(GLOB JSB_TEST_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/generator/*.bind)
set(JSB_GENERATED_TEST_SOURCES "")
foreach(description ${JSB_TEST_DESCRIPTIONS})
  get_filename_component(module ${description} NAME_WE)
  set(base ${GENERATED_DIR}/jsb_${module}_auto)
  add_custom_command(
    OUTPUT ${base}.h ${base}_init.cpp ${base}_0.cpp
    COMMAND ${Python3_EXECUTABLE} ${JSB_GENERATOR} ${description} ${GENERATED_DIR}
    DEPENDS ${JSB_GENERATOR} ${JSB_GENERATOR_PACKAGE} ${description}
    COMMENT "Generating the ${module} test bindings"
    VERBATIM)
  list(APPEND JSB_GENERATED_TEST_SOURCES ${base}_init.cpp ${base}_0.cpp)
endforeach()

function(jsb_add_generated_test_sources)
  if(TARGET test_support AND JSB_GENERATED_TEST_SOURCES)
    target_sources(test_support PRIVATE ${JSB_GENERATED_TEST_SOURCES})
  endif()
  # The generator's refusals of unsound descriptions.
  add_test(NAME generator.refusals
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/generator/test_refusals.py)
endfunction()
cmake_language(DEFER CALL jsb_add_generated_test_sources)
