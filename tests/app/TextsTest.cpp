#include "app/Texts.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// The questions before outputs leave name the file, or count the files and
// name the first three.
TEST(TextsTest, DeleteQuestionsNameTheFiles)
{
    const struct {
        std::vector<std::string> names;
        const char* toTrash;
        const char* forGood;
    } cases[] = {
        {{"lesson_001.mp3"}, "Move 'lesson_001.mp3' to the Trash?",
            "'lesson_001.mp3' could not be moved to the Trash. Delete it for good?"},
        {{"a.mp3", "b.mp3", "c.mp3"}, "Move 3 files to the Trash: a.mp3, b.mp3, c.mp3?",
            "3 files could not be moved to the Trash: a.mp3, b.mp3, c.mp3. Delete them for good?"},
        {{"a.mp3", "b.mp3", "c.mp3", "d.wav", "e.wav"},
            "Move 5 files to the Trash: a.mp3, b.mp3, c.mp3 and 2 more?",
            "5 files could not be moved to the Trash: a.mp3, b.mp3, c.mp3 and 2 more. Delete "
            "them for good?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts::MoveToTrashQuestion(c.names), c.toTrash);
        EXPECT_EQ(texts::DeleteForGoodQuestion(c.names), c.forGood);
    }
}

} // namespace
} // namespace wavelory
