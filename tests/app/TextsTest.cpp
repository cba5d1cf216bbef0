/*
 * Checks the texts that ask about deleting outputs and about merging files whose parameters
 * differ, comparing each function's result with whole expected strings.
 */
#include "app/Texts.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// The questions before outputs leave name the file, or count the files and
// name the first three.
TEST(TextsTest, DeleteQuestionsNameTheFiles)
{
    // Each list of names with the Trash question and the fallback question expected for it: one
    // name is quoted, more are counted and the first three listed, the rest as "and N more".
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

// The files that differ go between the question's first paragraph and the
// rest of it, ten lines at most.
TEST(TextsTest, TheMixedParametersQuestionListsTheFilesThatDiffer)
{
    const std::string_view question = texts::kMergeParametersDiffer;
    // The first paragraph ends at the first blank line; rest keeps that blank line, so the list is
    // expected between two blank lines.
    const std::size_t firstEnd = question.find("\n\n");
    ASSERT_NE(firstEnd, std::string_view::npos);
    const std::string first(question.substr(0, firstEnd));
    const std::string rest(question.substr(firstEnd));

    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back(std::to_string(i) + ".mp3: Mono (the others: Stereo)");
    // Nine lines, each ending in a newline, shared by the ten and eleven cases.
    std::string nineOfThem;
    for (int i = 0; i < 9; ++i)
        nineOfThem += eleven[i] + "\n";
    const std::vector<std::string> ten(eleven.begin(), eleven.begin() + 10);
    // Ten lines are all shown; the last has no newline because rest supplies the break.
    std::string allTen = nineOfThem + ten.back();

    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string list; // between the paragraphs; none: the question alone
    } cases[] = {
        {"none", {}, ""},
        {"one", {"b.mp3: 22.1 kHz, Mono (the others: 44.1 kHz, Stereo)"},
            "b.mp3: 22.1 kHz, Mono (the others: 44.1 kHz, Stereo)"},
        {"ten", ten, allTen},
        {"eleven", eleven, nineOfThem + "and 2 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no lines the question comes back unchanged; eleven lines show nine and "and 2
        // more", so the list stays within ten lines.
        EXPECT_EQ(texts::MergeParametersDifferIn(c.lines),
            c.list.empty() ? std::string(question) : first + "\n\n" + c.list + rest);
    }
}

} // namespace
} // namespace wavelory
