# Builds one libFuzzer target with clang and runs it for a bounded time.
# -DCLANGXX= -DNAME= -DSOURCES=a;b -DINCLUDES=x;y -DWORK= -DSECONDS= -DSEEDS= [-DFLAGS=c;d]
set(exe ${WORK}/${NAME})
set(args -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
foreach(i ${INCLUDES})
  list(APPEND args -I${i})
endforeach()
execute_process(COMMAND ${CLANGXX} ${args} ${SOURCES} ${FLAGS} -o ${exe} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building ${NAME} failed")
endif()
file(MAKE_DIRECTORY ${WORK}/${NAME}-corpus)
execute_process(COMMAND ${exe} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=1024
                        -max_len=12000 -print_final_stats=1 ${WORK}/${NAME}-corpus ${SEEDS}
                WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} found a fault (exit ${rc}); the crashing input is in ${WORK}")
endif()
