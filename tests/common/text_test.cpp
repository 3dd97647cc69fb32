// The kit's text helpers on texts longer than any 16-bit count: a drop-file
// path on the command line may be that long, and an index that wrapped
// would read before the text or never end.
#include <gtest/gtest.h>

#include <string>

#include "door/common/text.h"

namespace {

TEST(TextHelpers, MeasureAndSearchTextsBeyondSixteenBits)
{
    std::string text(70'000, 'x');
    text.replace(69'990, 8, "DOOR.SYS");
    EXPECT_EQ(text_length(text.c_str()), 70'000u);
    EXPECT_EQ(text_find(text.c_str(), "DOOR.SYS"), text.c_str() + 69'990);
    EXPECT_EQ(text_find(text.c_str(), "PCBOARD"), nullptr);
    EXPECT_EQ(text_find(text.c_str(), ""), text.c_str());
}

}  // namespace
