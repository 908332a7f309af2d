# worldw: a description with a mistake stops the tool with exit code 2, a
# message naming the line, and nothing written.
# Run with -DWORLDW=<tool> -DWORK=<scratch dir>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_refused name text line)
  file(WRITE ${WORK}/${name}.world "${text}")
  execute_process(COMMAND ${WORLDW} build ${WORK}/${name}.world ${WORK}/${name}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE message)
  if(NOT rc EQUAL 2 OR NOT message MATCHES "${name}.world:${line}:" OR EXISTS ${WORK}/${name})
    message(FATAL_ERROR "${name}: exit ${rc}, message \"${message}\"")
  endif()
endfunction()

expect_refused(unknown_command "stack s\n  archive s.vlk\n  card 1\n    script open\n      jump 2\n" 5)
expect_refused(no_archive "stack s\n  card 1\n  end\nend\n" 2)
expect_refused(word_too_large "stack s\n  archive s.vlk\n  card 70000\n  end\nend\n" 3)
expect_refused(unterminated "stack s\n  archive s.vlk\n  card 1\n" 3)
