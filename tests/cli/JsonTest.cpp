#include "cli/Json.h"

#include <cmath>
#include <gtest/gtest.h>

namespace wavelory::cli {
namespace {

TEST(JsonTest, StringsStayValidJsonWhateverTheyHold)
{
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"tab\tline\n\x01", R"("tab\tline\n\u0001")"},
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5", "\"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\""},
        {"latin1 \xE9!", R"("latin1 \udce9!")"}, // not UTF-8: the byte, escaped
        {"cut \xE6\x97", R"("cut \udce6\udc97")"},
        {"overlong \xC0\xAF", R"("overlong \udcc0\udcaf")"},
        {"surrogate \xED\xA0\x80", R"("surrogate \udced\udca0\udc80")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;

    EXPECT_EQ(
        JsonObject().Add("a", "x").Add("n", std::int64_t{-3}).Add("b", true).AddNull("z").Text(),
        R"({"a":"x","n":-3,"b":true,"z":null})");
    // AddNumber writes whole values with no fraction and huge ones in exponent form. NaN and
    // infinity become null, since JSON has no number for them.
    EXPECT_EQ(JsonObject()
                  .AddNumber("whole", 640)
                  .AddNumber("part", 29.97)
                  .AddNumber("huge", 1e300)
                  .AddNumber("nan", std::nan(""))
                  .AddNumber("infinite", -HUGE_VAL)
                  .Text(),
        R"({"whole":640,"part":29.97,"huge":1e+300,"nan":null,"infinite":null})");
}

} // namespace
} // namespace wavelory::cli
