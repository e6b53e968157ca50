#pragma once
// TOVIK_LEAK_CHECKS is defined, and the leak checker's interface included,
// in builds with AddressSanitizer or LeakSanitizer.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TOVIK_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TOVIK_LEAK_CHECKS)
#define TOVIK_LEAK_CHECKS 1
#endif
#ifdef TOVIK_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif
