# embed_file(INPUT OUTPUT SYMBOL): turns a text file into a header holding it as a
# raw string constant, regenerated whenever the file changes.
function(embed_file input output symbol)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFileRun.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedFileRun.cmake
    COMMENT "Embedding ${input}")
endfunction()
