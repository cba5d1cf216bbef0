/*
 * Checks how outputs are named from a few inputs: a movie's slot extensions and sound records, a
 * symbol name, or a video base, each checked against a predicate that reports names already taken.
 * NameMovieOutputs is held to whole expected name lists. SymbolFileStem and SymbolBase are held to
 * the stems a symbol name must reduce to. FreeVideoOutputName and NumberedName are checked on
 * their counting and padding.
 */
#include "core/convert/OutputNames.h"

#include <gtest/gtest.h>
#include <set>

namespace wavelory {
namespace {

using Sound = MovieOutputs::Sound;

// The lambda takes ownership of the set, so the predicate outlives the caller's temporary; a name
// counts as taken only on an exact, whole-string match.
NameTakenTest TakenAmong(std::set<std::string> names)
{
    return [names = std::move(names)](const std::string& path) {
        return names.contains(path);
    };
}

// The number follows the sound's slot, not its place in the list. In the first case the slots are
// .wav, .mp3, .wav and the sounds come as slots 0, 2, 1, which gives m_001, m_003, m_002. A slot
// with no sound, as in the silent-stream case, gives up its number, so slot 2 there becomes m_002.
TEST(OutputNamesTest, MovieOutputsAreNamedAsIfWrittenOneAfterAnother)
{
    const struct {
        const char* name;
        MovieOutputs outputs;
        std::set<std::string> taken;
        std::vector<std::string> expected;
    } cases[] = {
        {"in walk order, stream ended last",
            {{".wav", ".mp3", ".wav"}, {{0, true, {}}, {2, true, {}}, {1, true, {}}}}, {},
            {"m_001.wav", "m_003.wav", "m_002.mp3"}},
        {"taken names are skipped", {{".wav", ".wav"}, {{0, true, {}}, {1, true, {}}}},
            {"m_001.wav", "m_003.wav"}, {"m_002.wav", "m_004.wav"}},
        {"converted sounds take the lowest free numbers",
            {{".mp3", ".wav", ".wav"}, {{0, true, {}}, {1, true, ".mp3"}, {2, true, ".mp3"}}}, {},
            {"m_001.mp3", "m_002.mp3", "m_003.mp3"}},
        {"a name taken by a silent stream is not held against later sounds",
            {{".mp3", ".wav", ".wav"}, {{0, true, {}}, {2, true, ".mp3"}}}, {},
            {"m_001.mp3", "m_002.mp3"}},
        {"to WAV the same way", {{".wav", ".mp3"}, {{0, true, {}}, {1, true, ".wav"}}}, {},
            {"m_001.wav", "m_002.wav"}},
        {"a sound that did not convert uses up its number",
            {{".wav", ".wav"}, {{0, true, ".mp3", false}, {1, true, ".mp3"}}}, {},
            {"m_001.wav", "m_002.mp3"}},
        {"a single sound loses its number", {{".wav"}, {{0, true, ".mp3"}}}, {}, {"m.mp3"}},
        {"unless the short name is taken", {{".wav"}, {{0, true, {}}}}, {"m.wav"}, {"m_001.wav"}},
        {"or the sound is not on disk", {{".wav"}, {{0, false, {}}}}, {}, {"m_001.wav"}},
        {"a single sound numbered otherwise keeps its number", {{".wav"}, {{0, true, {}}}},
            {"m_001.wav"}, {"m_002.wav"}},
    };
    // Each case supplies the taken set, so the short-name and skip rules are tested against
    // collisions as well as on an empty folder.
    for (const auto& c : cases)
        EXPECT_EQ(NameMovieOutputs("m", c.outputs, TakenAmong(c.taken)), c.expected) << c.name;
}

// Even indexes get .mp3 and odd ones .wav, which ties each expected extension below to its
// position.
TEST(OutputNamesTest, NumbersHaveAtLeastThreeDigits)
{
    MovieOutputs outputs;
    for (std::size_t i = 0; i < 1000; ++i) {
        outputs.slotExtensions.push_back(i % 2 ? ".wav" : ".mp3");
        outputs.sounds.push_back({i, true, {}});
    }
    const std::vector<std::string> names = NameMovieOutputs("m", outputs, TakenAmong({}));
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names[0], "m_001.mp3");
    EXPECT_EQ(names[1], "m_002.wav");
    EXPECT_EQ(names[98], "m_099.mp3");
    EXPECT_EQ(names[998], "m_999.mp3");
    // Padding is a minimum width, not a cap: index 999 becomes 1000 and is written with four
    // digits.
    EXPECT_EQ(names[999], "m_1000.wav");
}

// Class names keep only what follows the last dot. Characters that file systems refuse, control
// bytes, and each byte that is not valid UTF-8 become underscores. Surrounding spaces and dots are
// trimmed. Reserved device names get an underscore before any extension.
TEST(OutputNamesTest, SymbolNamesBecomeNamesEveryFileSystemTakes)
{
    std::string eAcutes;
    // Each é is two bytes, so 150 of them make 300 bytes, and the 200-byte cut keeps exactly 100
    // whole characters.
    for (int i = 0; i < 150; ++i)
        eAcutes += "\u00e9";
    const struct {
        std::string name;
        bool className;
        std::string stem;
    } cases[] = {
        {"com.game.sfx.Jump", true, "Jump"},
        {"Jump", true, "Jump"},
        {"com.game.", true, ""},
        {"bgm_forest", false, "bgm_forest"},
        {"jump.wav", false, "jump.wav"},
        {"bgm forest?", false, "bgm forest_"},
        {"a/b\\c:d*e?f\"g<h>i|j", false, "a_b_c_d_e_f_g_h_i_j"},
        {std::string("tab\tnul") + '\0' + "del\x7f", false, "tab_nul_del_"},
        {"  .hidden. .", false, "hidden"},
        {".", false, ""},
        {"..", false, ""},
        {"", false, ""},
        {"CON", false, "CON_"},
        {"com1.x", false, "com1_.x"},
        {"lpt9", true, "lpt9_"},
        {"console", false, "console"},
        {"Spr\u00fcnge \u30b8\u30e3\u30f3\u30d7", false, "Spr\u00fcnge \u30b8\u30e3\u30f3\u30d7"},
        {"bad\xff\xc3(\xed\xa0\x80)", false, "bad__(___)"},
        // Cut to 200 bytes, never inside a character, then trimmed again.
        {eAcutes, false, eAcutes.substr(0, 200)},
        {"x" + eAcutes, false, "x" + eAcutes.substr(0, 198)},
        {std::string(199, 'a') + ". b", false, std::string(199, 'a')},
    };
    // With a leading "x", 201 bytes would split a character, so the cut stops at 199 bytes: "x"
    // plus 99 é. With 199 a's followed by ". b", the cut leaves a trailing dot, which the second
    // trim removes.
    for (const auto& c : cases)
        EXPECT_EQ(SymbolFileStem(c.name, c.className), c.stem) << c.name;
    // The stem replaces the last path component and keeps any folder in front of it.
    EXPECT_EQ(SymbolBase("/out/intro", "Jump"), "/out/Jump");
    EXPECT_EQ(SymbolBase("intro", "Jump"), "Jump");
}

TEST(OutputNamesTest, VideoOutputsCountFromOne)
{
    EXPECT_EQ(FreeVideoOutputName("v", ".mp3", TakenAmong({})), "v.mp3");
    // The bare name is tried first, then suffixes counting from 1; with v.mp3 and v_1.mp3 taken,
    // the first free one is v_2.
    EXPECT_EQ(FreeVideoOutputName("v", ".mp3", TakenAmong({"v.mp3", "v_1.mp3"})), "v_2.mp3");
    // Only the slot numbers of movies are padded to three digits; this number is written as it is.
    EXPECT_EQ(NumberedName("m", 1234, ".wav"), "m_1234.wav");
}

} // namespace
} // namespace wavelory
