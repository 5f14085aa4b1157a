#include <gtest/gtest.h>
TEST(WineRegistry, Placeholder) { GTEST_SKIP() << "filled in below"; }
