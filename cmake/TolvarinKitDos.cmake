# dos_door(NAME SOURCE...): NAME.COM and NAME.EXE of one door, its sources
# compiled for real-mode DOS and linked with the kit's DOS start-up and
# objects; targets name_com and name_exe (lower case), built with ALL.
#
# The door's sources get the DOS flags (compile_flags.txt) and see only the
# compiler's own headers and the kit's: anything of the host's C or C++
# library fails to compile. The linker scripts stop undefined symbols,
# sections the start-up would not run and anything past 64 KiB.
#
# The same function serves the kit's own tree and an installed kit; what it
# links comes from these variables, set by whoever includes this file:
#   TOLVARIN_DOS_FLAGS         the compile flags (a list)
#   TOLVARIN_DOS_INCLUDE_DIR   where door/kit.h and pc/pc.h are found
#   TOLVARIN_DOS_KIT_OBJECT    the kit's objects (installed: one relocatable file)
#   TOLVARIN_DOS_START_COM     the start-up of the .COM, an object file
#   TOLVARIN_DOS_START_EXE     the start-up of the .EXE
#   TOLVARIN_DOS_SCRIPTS       the folder of com.ld, exe.ld and mz_image.py
#   TOLVARIN_DOS_LINK_DEPENDS  targets to build first (the kit's tree only)

function(dos_door name)
    if(ARGC LESS 2)
        message(FATAL_ERROR "dos_door(${name}): no sources")
    endif()
    string(TOLOWER ${name} stem)
    find_program(TOLVARIN_DOS_LD ld REQUIRED)
    find_program(TOLVARIN_DOS_OBJCOPY objcopy REQUIRED)
    find_program(TOLVARIN_DOS_NM nm REQUIRED)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                    OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)

    # Compiled by hand rather than as a library of the project, so that
    # none of the project's own flags (a build type's, sanitizers, -march)
    # reach a real-mode program.
    set(objects)
    foreach(source ${ARGN})
        get_filename_component(source_path ${source} ABSOLUTE)
        get_filename_component(source_name ${source} NAME_WE)
        set(object ${CMAKE_CURRENT_BINARY_DIR}/${stem}_dos/${source_name}.o)
        list(FIND objects ${object} already)
        if(NOT already EQUAL -1)
            message(FATAL_ERROR "dos_door(${name}): two sources named ${source_name}")
        endif()
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${stem}_dos
            # Named by hand: the compiler's implicit directories are off.
            COMMAND ${CMAKE_CXX_COMPILER} ${TOLVARIN_DOS_FLAGS} -isystem ${compiler_include}
                    -I ${TOLVARIN_DOS_INCLUDE_DIR} -MD -MF ${object}.d -c ${source_path} -o ${object}
            DEPENDS ${source_path}
            DEPFILE ${object}.d
            COMMAND_EXPAND_LISTS VERBATIM)
        list(APPEND objects ${object})
    endforeach()

    set(link ${TOLVARIN_DOS_LD} -m elf_i386 --gc-sections --orphan-handling=error --no-warn-rwx-segments
             --no-check-sections)
    set(kit ${TOLVARIN_DOS_KIT_OBJECT} ${objects})
    set(depends ${objects} ${TOLVARIN_DOS_KIT_OBJECT} ${TOLVARIN_DOS_LINK_DEPENDS})
    add_custom_command(
        OUTPUT ${name}.COM
        COMMAND ${link} -T ${TOLVARIN_DOS_SCRIPTS}/com.ld -o ${stem}_com.elf ${TOLVARIN_DOS_START_COM} ${kit}
        COMMAND ${TOLVARIN_DOS_OBJCOPY} -O binary ${stem}_com.elf ${name}.COM
        DEPENDS ${depends} ${TOLVARIN_DOS_START_COM} ${TOLVARIN_DOS_SCRIPTS}/com.ld
        COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_command(
        OUTPUT ${name}.EXE
        COMMAND ${link} -T ${TOLVARIN_DOS_SCRIPTS}/exe.ld -o ${stem}_exe.elf ${TOLVARIN_DOS_START_EXE} ${kit}
        COMMAND ${Python3_EXECUTABLE} ${TOLVARIN_DOS_SCRIPTS}/mz_image.py
                ${TOLVARIN_DOS_NM} ${TOLVARIN_DOS_OBJCOPY} ${stem}_exe.elf ${name}.EXE
        DEPENDS ${depends} ${TOLVARIN_DOS_START_EXE} ${TOLVARIN_DOS_SCRIPTS}/exe.ld
                ${TOLVARIN_DOS_SCRIPTS}/mz_image.py
        COMMAND_EXPAND_LISTS VERBATIM)
    # The door's objects have one target of their own that both links wait
    # for, so that a parallel build compiles each once.
    add_custom_target(${stem}_door_objects DEPENDS ${objects})
    add_custom_target(${stem}_com ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.COM)
    add_custom_target(${stem}_exe ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.EXE)
    add_dependencies(${stem}_com ${stem}_door_objects)
    add_dependencies(${stem}_exe ${stem}_door_objects)
endfunction()
