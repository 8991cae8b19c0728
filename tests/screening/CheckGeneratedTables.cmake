# Runs the matrix generator and compares its output with the committed file.
# The output goes into a folder of this run's own below SCRATCH, removed
# when the tables match and kept for a look when they do not.
string(RANDOM LENGTH 6 suffix)
set(folder "${SCRATCH}/screening-${suffix}")
file(MAKE_DIRECTORY "${folder}")
set(output "${folder}/threshold_matrices.c")
execute_process(COMMAND "${GENERATOR}" "${output}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${result} (its output is kept in ${folder})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${COMMITTED}"
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${COMMITTED} is not what the generator writes (kept: ${output}); "
                      "run the build target update_threshold_matrices")
endif()
file(REMOVE_RECURSE "${folder}")
