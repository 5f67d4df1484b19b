#include "gp/src/Common/Assertion_GP.h"

#include <gtest/gtest.h>

using QZ::GP::Assertion;

TEST(Assertion, CaptionDefaultsAndReturnsPrevious)
{
    EXPECT_STREQ(Assertion::getCaption(), "QZ GP Library Runtime Error");
    static const char mine[] = "Korvane";
    EXPECT_EQ(Assertion::setCaption(mine), nullptr);
    EXPECT_STREQ(Assertion::getCaption(), "Korvane");
    EXPECT_EQ(Assertion::setCaption(nullptr), mine);
}

TEST(AssertionDeathTest, FailPrintsFileLineAndExitsWithOne)
{
    EXPECT_EXIT(Assertion::DoFail("x", 7, nullptr), ::testing::ExitedWithCode(1), "Error x:7");
    EXPECT_EXIT(QZ_GP_ASSERT(1 == 2, "broken"), ::testing::ExitedWithCode(1), "broken");
}
