/*
 * Checks that the public engine header gives the same struct sizes and field offsets when compiled
 * as C and as C++. It compares the C++ values with those reported from a C translation unit.
 */
#include <gtest/gtest.h>

#include "zeko/engine.h"

extern "C" {
size_t ZekoCSizeOfRequest(void);
size_t ZekoCSizeOfOptions(void);
size_t ZekoCOffsetOfPassword(void);
size_t ZekoCOffsetOfUserData(void);
}

#if UINTPTR_MAX == UINT64_MAX
// On 64-bit builds the sizes and offsets are also pinned to fixed numbers, so any change to the
// layout breaks the build.
static_assert(sizeof(TRepairRequest) == 48);
static_assert(sizeof(TOptionsStruct) == 38);
static_assert(offsetof(TOptionsStruct, bFastRecovery) == 10);
static_assert(offsetof(TOptionsStruct, lpPassword) == 30);
#endif

TEST(PublicHeader, CAndCppAgreeOnTheLayout) {
    EXPECT_EQ(ZekoCSizeOfRequest(), sizeof(TRepairRequest));
    EXPECT_EQ(ZekoCSizeOfOptions(), sizeof(TOptionsStruct));
    EXPECT_EQ(ZekoCOffsetOfPassword(), offsetof(TOptionsStruct, lpPassword));
    EXPECT_EQ(ZekoCOffsetOfUserData(), offsetof(TRepairRequest, lpUserData));
}

// ZEKO_TRUE must have all 32 bits set.
TEST(PublicHeader, TrueIsAllOnes) { EXPECT_EQ(static_cast<uint32_t>(ZEKO_TRUE), 0xFFFFFFFFu); }
