# Runs cookvale --measure-startup and checks both its exit code and its one line of output.
# -DPROGRAM=path to cookvale
execute_process(
  COMMAND ${PROGRAM} --measure-startup
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 50)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "cookvale --measure-startup exited with '${rc}'\nstdout: ${out}\nstderr: ${err}")
endif()
if(NOT out MATCHES "^startup: [0-9]+ ms\n$")
  message(FATAL_ERROR "unexpected output: '${out}'\nstderr: ${err}")
endif()
message(STATUS "${out}")
