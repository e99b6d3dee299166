// A property a fuzz target holds the code under test to: when it fails, the input is a
// finding, so the process stops with a message libFuzzer keeps beside the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZEKO_FUZZ_CHECK(condition)                                                                    \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)
