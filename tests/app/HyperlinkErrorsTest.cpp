/*
 * Checks that HyperlinkFailureMessage puts a fixed heading and a blank line before the reason for
 * each known shell result code. Any code without a reason, such as 1, 33 or a negative one, reads
 * "Unknown Error (n) occurred." with the code in it.
 */
#include "app/HyperlinkErrors.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

TEST(HyperlinkErrorsTest, NamesTheReasonOfEachShellResult)
{
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {30,
            "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
            "being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {33, "Unknown Error (33) occurred."},
        {-5, "Unknown Error (-5) occurred."},
    };
    for (const auto& c : cases) {
        // Each reason is compared whole, line breaks included, after the shared heading.
        EXPECT_EQ(HyperlinkFailureMessage(c.code),
            std::string("Unable to open hyperlink:\n\n") + c.reason)
            << "code " << c.code;
    }
}

} // namespace
} // namespace wavelory
