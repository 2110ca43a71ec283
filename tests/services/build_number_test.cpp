// Built with KELO_BUILD_NUMBER="42", as `-DKELO_BUILD_NUMBER=42` at configure time gives.
#include "core/product.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(BuildNumber, ComesFromTheBuildConfiguration) {
    EXPECT_EQ(product::buildNumber(), "42");
}

} // namespace
} // namespace kelo
