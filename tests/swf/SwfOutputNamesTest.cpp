/*
 * Tests how SwfOutputNames picks the folder and base name for a movie's extracted sounds, then
 * hands out numbered names under that base. PrepareOutputBase tries the source's own folder first.
 * Then it tries an SWF_MP3_Files folder under the documents place, then one under the program
 * place. It proves each by creating and deleting a probe file, and every probe uses up a number.
 * RestartNumbering starts NextOutputName over at 001. The last test drives the same path through
 * SwfMovie, whose written sounds land in the fallback folder.
 */
#include "core/swf/SwfOutputNames.h"

#include "core/common/FileSystem.h"
#include "core/swf/SwfMovie.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace wavelory {
namespace {

using test::TempFolder;

// The lambdas copy the strings, so the callbacks outlive the arguments. An empty path makes the
// search skip that place without a probe, as the cases with no documents folder show.
OutputPlaces Places(const std::string& documents, const std::string& program)
{
    return {[documents] { return documents; },
        [program] {
            return program;
        }};
}

TEST(SwfOutputNamesTest, NumbersHaveAtLeastThreeDigits)
{
    TempFolder folder;
    SwfOutputNames names;
    names.PrepareOutputBase(folder / "intro.swf", {});
    // The probe in PrepareOutputBase already used 001, so numbering restarts before names are
    // handed out.
    names.RestartNumbering();
    std::vector<std::string> taken;
    for (int i = 1; i <= 1000; ++i)
        taken.push_back(files::FileName(names.NextOutputName(i % 2 ? ".mp3" : ".wav")));
    EXPECT_EQ(taken[0], "intro_001.mp3");
    EXPECT_EQ(taken[1], "intro_002.wav");
    EXPECT_EQ(taken[98], "intro_099.mp3");
    EXPECT_EQ(taken[998], "intro_999.mp3");
    // Numbers are padded to three digits but grow past them: 999, then 1000.
    EXPECT_EQ(taken[999], "intro_1000.wav");
    EXPECT_EQ(folder.List(), std::vector<std::string>{}); // taking a name writes nothing
}

// Places that refuse every new file, also to root: paths below a regular file.
class OutputBaseTest : public ::testing::Test {
protected:
    // Returns a path under 'blocker', a regular file, so nothing under it can be created.
    std::string Refusing(const std::string& name) const { return folder_ / ("blocker/" + name); }
    std::string Writable(const std::string& name) const
    {
        // Creates the folder so that probes in it succeed.
        files::CreateFolder(folder_ / name);
        return folder_ / name;
    }

    // Runs before each test so that every Refusing path has the file in its way.
    void SetUp() override { folder_.WriteFile("blocker", {1}); }

    TempFolder folder_;
};

TEST_F(OutputBaseTest, SourceFolderThenDocumentsThenProgramFolder)
{
    const std::string source = Writable("music");
    const std::string documents = Writable("documents");
    const std::string program = Writable("program");
    struct Case {
        const char* name;
        std::string sourcePath;
        std::string documents;
        std::string program;
        std::string base;
        int probes; // each uses up a number
    };
    // A writable source takes one probe. Documents adds a second, and a refusing documents folder
    // makes the program folder the third. An empty documents path is skipped, so the program
    // folder is second. When every place refuses, the program fallback is kept if one is given;
    // with none given, the source's folder is kept.
    const std::vector<Case> cases = {
        {"the source's folder", source + "/intro.swf", documents, program, source + "/intro", 1},
        {"the documents folder", Refusing("intro.swf"), documents, program,
            documents + "/SWF_MP3_Files/intro", 2},
        {"no documents folder", Refusing("intro.swf"), "", program,
            program + "/SWF_MP3_Files/intro", 2},
        {"the program's folder", Refusing("intro.swf"), Refusing("documents"), program,
            program + "/SWF_MP3_Files/intro", 3},
        {"nowhere: the program's folder stays", Refusing("intro.swf"), Refusing("documents"),
            Refusing("program"), Refusing("program") + "/SWF_MP3_Files/intro", 3},
        {"nowhere and no program folder: the source's", Refusing("intro.swf"), "", "",
            Refusing("intro"), 1},
        // Only the file name loses its extension.
        {"a dot in a folder name", source + "/a.b/movie", documents, program, source + "/a.b/movie",
            1},
        {"only the last extension", source + "/intro.v2.swf", documents, program,
            source + "/intro.v2", 1},
    };
    // The dotted folder must exist for the source folder to count as writable in that case.
    files::CreateFolder(source + "/a.b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfOutputNames names;
        names.PrepareOutputBase(c.sourcePath, Places(c.documents, c.program));
        EXPECT_EQ(names.base(), c.base);
        // The counter sits one past the numbers the probes used.
        EXPECT_EQ(names.counter(), 1 + c.probes);
    }
    // Every probe file was deleted; the fallback folders stay.
    for (const std::string& place :
        {source, documents + "/SWF_MP3_Files", program + "/SWF_MP3_Files"}) {
        std::vector<std::string> left;
        // Only regular files count, since the SWF_MP3_Files folders the fallbacks created are
        // expected to remain.
        for (const files::FolderEntry& entry : files::ListFolder(place, "*"))
            if (!entry.isFolder)
                left.push_back(entry.path);
        EXPECT_EQ(left, std::vector<std::string>{}) << place;
    }
}

TEST_F(OutputBaseTest, TheProbeNeverTouchesAnExistingFile)
{
    // A file already carries the name of the first output.
    folder_.WriteFile("intro_001.mp3", {7, 7});
    SwfOutputNames names;
    names.PrepareOutputBase(folder_ / "intro.swf", {});
    EXPECT_EQ(names.base(), folder_ / "intro");
    // Its bytes are unchanged and no probe file remains, yet the folder still serves as the base.
    EXPECT_EQ(test::ReadWholeFile(folder_ / "intro_001.mp3"), (test::Bytes{7, 7}));
    EXPECT_EQ(folder_.List(), (std::vector<std::string>{"blocker", "intro_001.mp3"}));
}

TEST_F(OutputBaseTest, AReadOnlyFolderFallsBack)
{
    const std::string readOnly = Writable("cdrom");
    // 0555 removes write permission for everyone.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    // A user who can still create files here makes the case meaningless, so the trial file is
    // removed and the test skipped.
    if (File::CreateNew(readOnly + "/try")) {
        files::Remove(readOnly + "/try");
        GTEST_SKIP() << "this user may write into read-only folders";
    }
    const std::string documents = Writable("documents");
    SwfOutputNames names;
    // With no program place, documents is the only fallback.
    names.PrepareOutputBase(readOnly + "/intro.swf", Places(documents, ""));
    EXPECT_EQ(names.base(), documents + "/SWF_MP3_Files/intro");
    ::chmod(readOnly.c_str(), 0755);
}

TEST_F(OutputBaseTest, AMovieFromARefusingFolderWritesItsSoundsToTheFallback)
{
    const std::string documents = Writable("documents");
    // One DefineSound and one sound stream give the movie two sounds to write.
    const std::string source = folder_.WriteFile("intro.swf",
        test::BuildSwf(test::SwfTimeline()
                           .DefineSound(1, {0, 0, false, false}, 2, {1, 2})
                           .SoundStreamHead({0, 0, false, false}, 1)
                           .SoundStreamBlock({3})
                           .End()));
    SwfMovie movie;
    movie.SetOutputPlaces(Places(documents, ""));
    ASSERT_TRUE(movie.Load(source, SwfMovie::LoadMode::Full));
    // Load itself prepares the output base, here the writable folder holding the source.
    EXPECT_EQ(movie.outputBase(), folder_ / "intro");
    // As if the load had found the source in a folder that takes no file.
    movie.PrepareOutputBase(Refusing("intro.swf"));
    // Probing the refusing path used numbers, so numbering restarts to yield 001 and 002.
    movie.RestartNumbering();
    NullProgressSink progress;
    // WalkTags over the whole movie, followed by FinishStream, must produce both sounds as .wav
    // files in the documents fallback.
    movie.WalkTags(false, movie.movieLength(), progress);
    movie.FinishStream();
    ASSERT_EQ(movie.sounds().size(), 2u);
    EXPECT_EQ(movie.sounds()[0].path, documents + "/SWF_MP3_Files/intro_001.wav");
    EXPECT_EQ(movie.sounds()[1].path, documents + "/SWF_MP3_Files/intro_002.wav");
    // The second name belongs to a file actually written, not just a reserved name.
    EXPECT_TRUE(files::IsRegularFile(movie.sounds()[1].path));
}

} // namespace
} // namespace wavelory
