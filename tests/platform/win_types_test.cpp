/*
 * Checks the byte order of packed colours and that the last error reads back as set.
 */
#include "platform/win_types.h"

#include <gtest/gtest.h>

TEST(WinTypes, ColorReferenceKeepsRedInTheLowByte) {
  COLORREF c = RGB(0x12, 0x34, 0x56);
  // Blue is highest: 0x56 << 16 | 0x34 << 8 | 0x12.
  EXPECT_EQ(c, 0x563412u);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
}

TEST(WinTypes, LastErrorRoundTrips) {
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Success must replace the earlier error, not leave it standing.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}
