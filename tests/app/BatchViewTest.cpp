#include "app/BatchView.h"

#include "tests/app/FakeWindow.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// The batch caption names the files in flight, in the order given, a few
// of them at most, and counts the sources started.
TEST(BatchViewTest, TheCaptionNamesTheFilesInFlight)
{
    test::ProgressRecord record;
    test::FakeConversionProgress progress(record, {});
    BatchView view(progress, {"a.swf", "b.swf", "c.flv", "d.swf", "e.swf", "f.swf"});
    view.started(1);
    view.started(0);
    view.finished(1);
    for (std::size_t job = 2; job < 6; ++job)
        view.started(job);
    view.finished(0);
    view.finished(2);
    view.finished(3);
    view.finished(4);
    view.finished(5);

    EXPECT_EQ(record.captions,
        std::vector<std::string>({
            "[1/6] Converting b.swf...",
            "[2/6] Converting a.swf, b.swf...",
            "[2/6] Converting a.swf...",
            "[3/6] Converting a.swf, c.flv...",
            "[4/6] Converting a.swf, c.flv, d.swf...",
            "[5/6] Converting a.swf, c.flv, d.swf and 1 more...",
            "[6/6] Converting a.swf, c.flv, d.swf and 2 more...",
            "[6/6] Converting c.flv, d.swf, e.swf and 1 more...",
            "[6/6] Converting d.swf, e.swf, f.swf...",
            "[6/6] Converting e.swf, f.swf...",
            "[6/6] Converting f.swf...",
        }));
}

} // namespace
} // namespace wavelory
