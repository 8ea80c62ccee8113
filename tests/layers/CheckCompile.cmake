# Builds one probe target of the layer rules and checks the outcome:
#   cmake -DBUILD_DIR=... -DTARGET=... -DEXPECT=fail|pass -P CheckCompile.cmake
# A probe expected to fail must fail on the forbidden header itself (its path
# is missing, or a name it declares is poisoned), not for another reason.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} should compile:\n${all}")
  endif()
elseif(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled, but a game file must not reach a third-party header")
elseif(NOT all MATCHES "attempt to use poisoned|No such file or directory")
  message(FATAL_ERROR "${TARGET} failed for another reason:\n${all}")
else()
  string(REGEX MATCH "[^\n]*(attempt to use poisoned|No such file or directory)[^\n]*" line "${all}")
  message(STATUS "refused as it should be: ${line}")
endif()
