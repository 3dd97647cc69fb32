# cmake -P: the Windows zip a sysop installs from: tolvar.exe, the samples
# (their DOS names and CR LF lines as they are) and the manual as plain text
# with CR LF lines, which Notepad shows. Called with WINDOWS_DIR (where the
# cross build made tolvar.exe), SOURCE_DIR, GROFF, ZIP (the zip to make)
# and VERSION.
set(stage ${WINDOWS_DIR}/zip/tolvarin-${VERSION})
file(REMOVE_RECURSE ${WINDOWS_DIR}/zip)
file(MAKE_DIRECTORY ${stage})
file(COPY ${WINDOWS_DIR}/tolvar.exe DESTINATION ${stage})
file(COPY ${SOURCE_DIR}/samples/ DESTINATION ${stage}/samples)
# Plain ASCII: no overstrike for bold or underline, no escape sequences.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${SOURCE_DIR}/doc/tolvar.1
                OUTPUT_VARIABLE manual RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
    message(FATAL_ERROR "groff could not format doc/tolvar.1")
endif()
string(REPLACE "\n" "\r\n" manual "${manual}")
file(WRITE ${stage}/TOLVAR.TXT "${manual}")
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip tolvarin-${VERSION}
                WORKING_DIRECTORY ${WINDOWS_DIR}/zip RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the Windows zip could not be made")
endif()
