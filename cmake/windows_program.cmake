# The Windows program (tolvar.exe), built by the cross build of this same
# tree (see the ExternalProject in CMakeLists.txt): the PC with its
# *_windows.cpp files, the kit and the reading room as on Linux, the host's
# pieces that do not depend on the system, and host/windows/ for the rest.
set(TOLVAR_SHARED_HOST_SOURCES
    host/cp437.cpp
    host/memory_reserve.cpp
    host/lines/com_lines.cpp
    host/lines/line_config.cpp
    host/lines/stream_line.cpp
    host/lines/subnegotiation_stripper.cpp
    host/lines/telnet_filter.cpp
    host/lines/telnet_options.cpp
    host/lines/utf8_caller.cpp
    host/startup/command_line.cpp
    host/startup/config.cpp
    host/startup/door32_line.cpp
    host/startup/drop_file_probe.cpp
    host/startup/program_name.cpp
    host/startup/session_refusals.cpp
    host/startup/start_call.cpp
    host/startup/startup_problems.cpp
    host/sysop/console_cells.cpp
    host/sysop/folded_status_row.cpp
    host/sysop/screen_cells.cpp
    host/sysop/screen_setting.cpp
    host/sysop/transcript.cpp
    host/tolvar/check_advice_windows.cpp
    host/tolvar/folder_check.cpp
    host/tolvar/text_bytes.cpp
    host/tolvar/version.cpp)
file(GLOB TOLVAR_WINDOWS_HOST_SOURCES CONFIGURE_DEPENDS host/windows/*.cpp)
add_executable(tolvar ${TOLVAR_SHARED_HOST_SOURCES} ${TOLVAR_WINDOWS_HOST_SOURCES})
target_include_directories(tolvar PRIVATE ${CMAKE_SOURCE_DIR})
# localtime_r and gmtime_r, as the shared start-up calls them.
target_compile_definitions(tolvar PRIVATE _POSIX_THREAD_SAFE_FUNCTIONS WIN32_LEAN_AND_MEAN NOMINMAX
                                          _WIN32_WINNT=0x0601 TOLVAR_PACKAGE_VERSION="${PROJECT_VERSION}")
target_link_libraries(tolvar PRIVATE tolvar_reading_room ws2_32)
target_link_options(tolvar PRIVATE -static)
target_compile_definitions(tolvar_pc PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The tests' own small Windows BBS (tests/windows/): it accepts a telnet
# caller, writes DOOR32.SYS with the socket's handle and starts the door
# with that handle inherited, as the Windows BBSes do.
add_executable(test_bbs tests/windows/test_bbs.cpp)
target_compile_definitions(test_bbs PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(test_bbs PRIVATE ws2_32)
target_link_options(test_bbs PRIVATE -static)

# A look into the console a program draws in (tests/windows/console_reader.cpp).
add_executable(console_reader tests/windows/console_reader.cpp)
target_compile_definitions(console_reader PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_options(console_reader PRIVATE -static -municode)

# The command interpreter F5's tests give the door (tests/windows/test_shell.cpp).
add_executable(test_shell tests/windows/test_shell.cpp)
target_compile_definitions(test_shell PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_options(test_shell PRIVATE -static)
