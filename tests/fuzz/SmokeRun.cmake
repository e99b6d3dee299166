# One bounded fuzz run: FUZZER with FLAGS over the SEEDS directories that exist, growing a
# scratch corpus that starts empty, so neither the seeds nor the repository change.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/corpus)
set(inputs)
foreach(dir IN LISTS SEEDS)
  if(IS_DIRECTORY ${dir})
    list(APPEND inputs ${dir})
  endif()
endforeach()
execute_process(COMMAND ${FUZZER} ${FLAGS} -artifact_prefix=${SCRATCH}/ ${SCRATCH}/corpus ${inputs}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${result}); it is kept in ${SCRATCH}")
endif()
