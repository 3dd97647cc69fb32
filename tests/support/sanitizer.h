// Whether this build runs under the address sanitizer, which takes over
// SIGSEGV to report the fault and then exits with status 1.
#ifndef TOLVARIN_TESTS_SUPPORT_SANITIZER_H
#define TOLVARIN_TESTS_SUPPORT_SANITIZER_H

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif

#endif
