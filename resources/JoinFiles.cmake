# cmake -D OUTPUT=FILE -D "INPUTS=A|B" -P JoinFiles.cmake: writes the inputs one after another into FILE.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(joined "")
foreach(input ${inputs})
  file(READ ${input} content)
  string(APPEND joined "${content}\n")
endforeach()
file(WRITE ${OUTPUT} "${joined}")
