// Golden outputs: the SHA-256 of every file wavelory-cli writes, to MP3 and
// to WAV, for a table of inputs, so that a rewrite that changes one byte of
// any output, its name or the exit status is caught.
//
// Each (input, target) pair runs the program once, in a process of its own
// (the Nellymoser noise generator is process-wide and starts afresh in each),
// on the input alone in a fresh folder. Everything in the folder afterwards
// but the input is listed with its hash.
//
// The inputs are built in code (GoldenInputs.cpp), so kGoldenInputs holds
// their own hashes too: a mismatch there means the fixture changed (a LAME,
// libavcodec or zlib update, or an edit of the builders), not the program.
//
// WAVELORY_GOLDEN_KEEP=<folder> also keeps a copy of every run's folder
// there, with the program's exit status and messages in status.txt.
//
// To record the tables again after a deliberate change, run
//   WAVELORY_PRINT_GOLDEN=1 build/tests/golden_tests
// which prints both tables in source form (between the marker lines) and
// skips the comparison; paste them over the ones near the end of this file
// (clang-format-14 leaves them as printed).
#include "tests/cli/CliProcess.h"
#include "tests/golden/GoldenInputs.h"
#include "tests/support/Sha256.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

namespace wavelory {
namespace {

using golden::FlvInputs;
using golden::Input;
using golden::SwfInputs;
using test::Bytes;
using test::TempFolder;

// ---------------------------------------------------------------------------
// What the tables hold.

struct GoldenInput {
    // Matched against Input::name of the built inputs. If a name appeared twice here, the map
    // built in the first test would keep only the later hash.
    std::string_view name;
    // Compared with exact string equality to test::Sha256Hex of the built bytes, so it must be
    // spelled exactly as that function spells it: 64 hex digits, as in every row below.
    std::string_view sha256; // of the input file itself
};

// One line of a recorded run's listing: a file or folder that the program left beside the input.
struct GoldenFile {
    // Built as FolderContents builds it: the path relative to the run's folder, so a file in a
    // subfolder would read "sub/name" and the subfolder itself "sub/".
    std::string_view name; // relative to the folder; a folder ends with '/'
    // Also empty in the unused slots of GoldenRun::files. Those slots are told apart by an empty
    // name, which Describe skips.
    std::string_view sha256; // empty for a folder
};

// The fixed capacity of GoldenRun::files, because a constexpr table of aggregates cannot hold a
// vector. The largest row below has five files. The first test asserts that every run fits before
// it prints or compares anything. Raising the value needs no edit of the table, since missing
// trailing entries are value-initialised to empty names.
constexpr std::size_t kMaxOutputs = 6;

// One recorded (input, target) pair. The first test keys a map by these two fields, so each pair
// may appear only once; a second row for the same pair would overwrite the first.
struct GoldenRun {
    // An Input::name such as "swf-mixed", not the file name written into the folder.
    std::string_view input;
    std::string_view target; // "mp3" or "wav"
    // The exit status as test::RunCli reported it. The rows hold 0 for clean runs and 1 for the
    // cut-short and video-only inputs.
    int status;
    // Written as {{ ... }}: the outer braces are the std::array, the inner ones its built-in
    // array. A row written {} leaves every slot empty, so Describe prints only the status line.
    // The order must be FolderContents's order, because both sides are compared as text line by
    // line.
    std::array<GoldenFile, kMaxOutputs> files; // sorted; unused entries empty
};

// ---------------------------------------------------------------------------
// The runs.

struct Conversion {
    // The Input::name, so that it can be looked up in kGoldenRuns; the file name in the folder is
    // not kept.
    std::string input;
    std::string target;
    // -1 only until Convert fills it from the run's result; no recorded row holds -1.
    int status = -1;
    // Pairs of (name, SHA-256 hex), sorted by name. A folder has an empty hash and a trailing '/'.
    std::vector<std::pair<std::string, std::string>> files; // name, hash
    // Kept only so that a failing comparison can show what the program printed; it is not part of
    // the golden data.
    std::string out; // what the program said, for a failure's message
    std::string err;
};

// Reads the whole file into memory and hashes it. The long input's WAV, for example, is 35 seconds
// of 44100 Hz stereo and is held at once.
std::string Sha256Of(const std::string& path)
{
    return test::Sha256Hex(test::ReadWholeFile(path));
}

// Everything in the folder but the input, sorted by name; folders end in '/'.
std::vector<std::pair<std::string, std::string>> FolderContents(
    const TempFolder& folder, const std::string& input)
{
    // Filled in the order the directory iterator yields entries, which is unspecified, hence the
    // sort below.
    std::vector<std::pair<std::string, std::string>> files;
    const std::filesystem::path root(folder.path());
    // Recursive, so files the program puts in subfolders are listed too, each under its relative
    // path.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // For a top-level file the relative path is just its name, e.g. "movie.mp3", which is also
        // how the input itself is matched below.
        const std::string name = entry.path().lexically_relative(root).string();
        // Only the top-level entry equal to the input's name is skipped. Every other entry,
        // including anything the program writes under a different name, is listed and hashed.
        if (name == input)
            continue;
        // A folder is listed even when it is empty, so creating a stray folder changes the
        // description.
        if (entry.is_directory())
            files.emplace_back(name + "/", "");
        else
            files.emplace_back(name, Sha256Of(entry.path().string()));
    }
    // Sorting pairs orders by name first. Names are unique within one folder, so the hash never
    // decides the order. The comparison is byte-wise, so "movie_001.mp3" comes before
    // "movie_002.mp3" and "movie_010.mp3" would come after "movie_009.mp3".
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the program once on one input in a folder of its own. An empty jobs value leaves --jobs
// off, so the program's default applies; this is how every recorded row was made.
Conversion Convert(const Input& input, const std::string& target, const std::string& jobs = {})
{
    // A new folder for each call, so one run's outputs can never appear in another run's listing.
    TempFolder folder;
    // Written under Input::file, e.g. "movie.swf" or "greeting.flv". The recorded output names
    // follow that stem (movie.mp3, greeting_001.mp3 and so on), so renaming a fixture file changes
    // the expected names.
    folder.WriteFile(input.file, input.bytes);
    // With target "mp3" this gives: convert --to mp3 movie.swf. The input is passed by its bare
    // name, relative to folder.path().
    std::vector<std::string> arguments = {"convert", "--to", target, input.file};
    if (!jobs.empty())
        arguments.insert(arguments.begin() + 1, {"--jobs", jobs});
    // result.status, result.out and result.err are what the rest of this function and the tests
    // use.
    const test::CliResult result = test::RunCli(arguments, folder.path());
    // A copy of the folder to look at, when asked for.
    if (const char* keep = std::getenv("WAVELORY_GOLDEN_KEEP")) {
        // One copy per pair, e.g. "<keep>/swf-mixed-mp3", so the mp3 and wav runs of one input sit
        // side by side.
        const std::filesystem::path copy =
            std::filesystem::path(keep) / (input.name + "-" + target);
        // Removing first keeps files from an earlier test run out of this copy. create_directories
        // then gives copy() an existing folder to copy the contents into.
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        // Copies what the run left, input included, before the listing below is taken. The copy is
        // in another folder, so it does not change that listing.
        std::filesystem::copy(folder.path(), copy, std::filesystem::copy_options::recursive);
        // status.txt goes into the copy only, never into the run's folder. Writing it into the
        // folder would add a line to every listing and break every row.
        std::ofstream(copy / "status.txt") << "exit status " << result.status << "\n"
                                           << result.out << result.err;
    }
    // The listing is taken while `folder` still exists; it is the last use of the folder in this
    // function.
    return {input.name, target, result.status, FolderContents(folder, input.file), result.out,
        result.err};
}

// The status and the files of one run, a line each, for a readable diff.
std::string Describe(int status, const std::vector<std::pair<std::string, std::string>>& files)
{
    // For a run that wrote one file this reads "exit status 0", then "movie.mp3  <hash>", each on
    // its own line. A run with no files gives the status line alone.
    std::ostringstream text;
    text << "exit status " << status << "\n";
    // Two spaces between name and hash, as sha256sum prints them. Folders print their name
    // followed by two spaces and nothing more.
    for (const auto& [name, hash] : files)
        text << name << "  " << hash << "\n";
    return text.str();
}

// Turns a recorded row into the same text as a live run, so the comparison is a single string
// equality covering status, names, count and hashes at once.
std::string Describe(const GoldenRun& run)
{
    std::vector<std::pair<std::string, std::string>> files;
    // All kMaxOutputs slots are visited; empty ones sit at the end of a row, after the recorded
    // files.
    for (const GoldenFile& file : run.files) {
        if (!file.name.empty())
            files.emplace_back(file.name, file.sha256);
    }
    // Reuses the text form above, so both sides of a comparison can never drift apart in format.
    return Describe(run.status, files);
}

// Prints both tables in the form they take below, between the marker lines, so they can be pasted
// over the recorded ones unchanged.
void PrintTables(const std::vector<Input>& inputs, const std::vector<Conversion>& runs)
{
    // The marker lines match the two comments that bracket the recorded tables, making the block
    // easy to find and replace.
    std::printf("// GOLDEN TABLES BEGIN\nconstexpr GoldenInput kGoldenInputs[] = {\n");
    for (const Input& input : inputs) {
        // The hash is of the built input bytes, the same value the first test checks. Names and
        // hashes are printed without escaping, so a name must not contain quotes or backslashes.
        std::printf(
            "    {\"%s\", \"%s\"},\n", input.name.c_str(), test::Sha256Hex(input.bytes).c_str());
    }
    // Runs are printed in the order they were made: inputs as listed, mp3 before wav for each.
    std::printf("};\n\nconstexpr GoldenRun kGoldenRuns[] = {\n");
    for (const Conversion& run : runs) {
        // The status is printed as a plain int, e.g. 0 or 1, matching GoldenRun::status.
        std::printf("    {\"%s\", \"%s\", %d,", run.input.c_str(), run.target.c_str(), run.status);
        if (run.files.empty()) {
            std::printf(" {}},\n");
            continue;
        }
        // Opens the std::array and its inner built-in array, one file per line below.
        std::printf("\n        {{\n");
        for (const auto& [name, hash] : run.files)
            std::printf("            {\"%s\", \"%s\"},\n", name.c_str(), hash.c_str());
        // Closes the inner array, the std::array and the row.
        std::printf("        }}},\n");
    }
    std::printf("};\n// GOLDEN TABLES END\n");
    // Flushed so that the whole block is written out before the test is skipped and the framework
    // goes on printing.
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// The recorded tables, as WAVELORY_PRINT_GOLDEN=1 prints them.

// GOLDEN TABLES BEGIN
constexpr GoldenInput kGoldenInputs[] = {
    {"lesson", "068cd987c548fa9c4ec8ea15499b7476981b7fdb9901dc3fca020e924309d225"},
    {"swf-pcm0-8bit-mono", "bf2aa66c2649462faab4a55527078aa283f883c0658e11a67c2109afdcf2f03f"},
    {"swf-pcm0-8bit-stereo", "cb9d8764d3876483e6c5ca55cdf29774b519cb86831f61221938fb96e26892ca"},
    {"swf-pcm0-16bit-mono", "24250979cc579827af66625881654f3c0f6760c571c0ee5e0d35e9781ba64750"},
    {"swf-pcm0-16bit-stereo", "20f5038c33e6d82afe0df3f16356fa5ffed6787e455d20f565c4ad08480a07c6"},
    {"swf-pcm3-8bit-mono", "2cb403106d98be683d956cea4cad481b2ed07085db3c71e6b7ddecf2cae55081"},
    {"swf-pcm3-8bit-stereo", "d4707564b6149c38dfe65748fb50db6ede3d928ac3322810cb432965cc8df6d4"},
    {"swf-pcm3-16bit-mono", "6e841bdd9da681ca273367079604297cf336af4a37a370114edfea8935af153c"},
    {"swf-pcm3-16bit-stereo", "46173b34c7df9f86e9a587d918af0c1f372f8c6d1dee3932c4733c213a0e9f3c"},
    {"swf-adpcm-mono-16bit", "d00bcf18acc7733585b351fd085d5a0d4e7ab19fe8200523edf5c65da514b62d"},
    {"swf-adpcm-stereo-16bit", "1653463f1b08b701e64587cf99bc1870008be8352ea3090bdf5bb2effc821c54"},
    {"swf-adpcm-mono-8bit", "e71d92243da09ea138e7eec9f9ceab85fb745537db2d3715852b867dc0cc2189"},
    {"swf-adpcm-stereo-8bit", "886f7c7392a4db4df412f5cc6718f0470ec01c851a3ab07ce114624975a04290"},
    {"swf-long-adpcm", "61db7eb719869752a42545c7d13ce8bc9a7051ce68fc389d29eb8e66e92f7536"},
    {"swf-mp3-mono-22k", "fa0b4a10f419ee4720a5b0e5efbe41e369eefc604422c7dd0e1284f736be96e2"},
    {"swf-mp3-stereo-44k", "58b24ee54b60ac4f2d65054e159e4da47ef474c64b3e4242dfcc29ec235bde9b"},
    {"swf-mp3-mono-11k", "7e77eff1dd7af55ac5e00462f99a167f2bbf088771ac3522e28b472efd6e0cae"},
    {"swf-nelly16k", "3d416a80f7bbe532d98a33fe6d42efa9b334d7ab427d6cc7d2d3fcb9ffe1a08e"},
    {"swf-nelly8k", "178c73c4008c85ac8babde10b872baf4889767bd71f1eed7805ba1fdcbe5e319"},
    {"swf-nelly-11k", "1c5861d6589cd796f31a0c03166c07144000b7e1015c7e86911b8b77c4cd1c80"},
    {"swf-nelly-22k", "3322db2bcaa8b8715863b632e07d50dbe71acd2f9eeaf8812ebcdb5f7fa09f76"},
    {"swf-nelly-44k", "301a3b306d0d4edc734a5582e3678b2295a7f23067c3feb67f57c919dfb66cdd"},
    {"swf-stream-mp3", "5c8bfffda026fdace5bb07f3a99ce81373950427d16114e4a2e7ff73f3eb8309"},
    {"swf-stream-mp3-head2", "b912bc0017ff1ba99129fb0ecc208accbfa5baf543a0a50c54cfd780cbd580f1"},
    {"swf-stream-adpcm", "a38baed18b5404a51503e3ebeb93039859053417d265ea84437bf3ed7a118902"},
    {"swf-stream-adpcm-8st", "5a7db7914bc34d016fb137ef2908b70c8bb1ce32d588fab0f0e7d0d3655cf491"},
    {"swf-stream-pcm16", "b56c8c7fc6bdd91c0d3a7abfa3c260f938a2cb550be1dc52c97e396132c71af3"},
    {"swf-stream-pcm8", "9b0eac9045f68f3b2b16759db135c3703c79eccd1e0fbc04342a0ce9d47eb53b"},
    {"swf-stream-nelly", "3920dfb07ed638663f7a946155f5b72c801ff52508e5c7f324157d47814a5edf"},
    {"swf-stream-nelly8k", "278a632f83a0cc0395b61d9c9b1cccf54eae0e4560088b2c0e2bc4d6b92d1112"},
    {"swf-stream-no-blocks", "34bed07a94e619415978729317258c5968e74eb1a48ef64a532a0d9e8be2b556"},
    {"swf-sprite-event", "d0d50ba6e6247db07b63b54e1bf38f59a7fe5d60cfcbdea2ec527e25e1f2cbdd"},
    {"swf-sprite-stream", "fda98d3eee796fa3f391b2a799a7e95b8a869ea354cd937e34a3ebe3c27e54ea"},
    {"swf-sprite-two-streams", "7f63fa9aaa10c008907b4efc62151019d12b035d93c929e0eca048023972b266"},
    {"swf-mixed", "e843b65876cf9f249806091fbb2bb015a43c0a25f8f822399584a0c0a71f9b0e"},
    {"swf-mixed-nelly-pcm", "ced02292f5c6b9b2c883892fe16b707ff6784805eea6f961098bc7c7b7ccc133"},
    {"swf-unsupported-stream", "e67cb20927c1862edcacbbb4d40be6868b197664e38fdd65337f98c6871df7b2"},
    {"swf-rates-pcm", "257b6e682d4358623e7eb0b48e423e030222f05b0ee8e0c33fbfd66be9fa80e6"},
    {"swf-rates-adpcm", "d1bd4885e42c77fbd0e52c6f4a1796d48e6e62c3876d48909fe0e8acce896ee6"},
    {"swf-cws", "abda9fbb16b00b273bb8bfd751329a14ea32306ed58db0e874d5d4b1d5e1c317"},
    {"swf-no-sound", "df7727ae5e5af95464f459bd6c7d92123adfccd97998672fc8c2777ec80bb4be"},
    {"swf-empty-pcm", "6e6df1998ac728593e159227402e296fe90ec0e3bf35d8c0e6fd79b959714610"},
    {"swf-cut-in-tag", "95d4cf4673de7f555edf936899b518920ad76bfdf1504e4f62a33923855595dd"},
    {"swf-cut-cws", "5568af2680b546a1302bc13b1d62339129b9dcf83813413731c4a2b0cee89b6f"},
    {"greeting", "0b4aaa4ef5224d42bfb53cb76ed5c37facc3b6300c21a28c21955ccd2a4d8bde"},
    {"flv-pcm0-8bit-mono", "fec380008ba021fb336bac368a9f76fc4cd05ebf1d14aabb962a64918b509b56"},
    {"flv-pcm0-16bit-stereo", "adebf7abe004d5372c7732b9235011c4feb82d6a8f4be1c64835c9fbfba40695"},
    {"flv-pcm3-16bit-mono", "724197593341d5a1718749d2f213ce69f0cd3c391b4e1ee52868db85e48b82bb"},
    {"flv-pcm3-8bit-stereo", "856142bfb0c7ad66245943cc800ffb551a348ae26c9e129e526da5c0a75c2b48"},
    {"flv-adpcm-mono", "3ef990669cd5b0001294f966913f4fdb5c0c31c9b37e2c9420e9ffdb0a26d8f7"},
    {"flv-adpcm-stereo", "3abb73484a847dfdef3a6215aaba6670540e4717428e3ef2cccdc30399ef0de9"},
    {"flv-mp3-mono", "ec9913b3c7769d35bf3e10b1186936f919f95aeaa5de2754191f1f6e290f4d29"},
    {"flv-mp3-stereo", "820ca387200cc8c161a5647eae5b45fdf2661182b2aad9e30cb6dfe10dad6739"},
    {"flv-mp3-8k", "703a79b43a850dd172467e6ecea4b4a4df884f1aad7309c9cee11cfb9c8a296a"},
    {"flv-nelly16k", "8ff7cb23b45a73e475376cfef7507b5ff4d0c7de0e995b8f9e907d7afe716412"},
    {"flv-nelly8k", "9fd9d7c24b9afbb24b78362233ea6f2d1690a7e75fcab7edef267058322753b4"},
    {"flv-nelly-11k", "aadd0da3c5d3976d401d19abcebde26a94e6a6a17a0db5eb710f501021451a37"},
    {"flv-nelly-44k", "ddf9c20fe604396685389056a8c1460ae22d1b848088238bc9c8cfb57c2736e6"},
    {"flv-aac-stereo", "9094613e77d8e6676d015b7fd7a226bcba82f42624854cf5101459a55045ca41"},
    {"flv-aac-mono", "b4bb64f16d83d6db8448bd008559a1ffbfbfd3dbe6388bd7fc654438d3ac0a4a"},
    {"flv-video-only", "dfa86ff31b6891cfe97da1e5e6d4cc8687b83ba3cf724772433680d32cbccff6"},
    {"flv-g711", "d920eede5123c7c6961685901b47b7f9b0fdf7f39f3b5a86a87dad3c634ec6d4"},
    {"flv-cut-in-tag", "f49b9e5364d87b09d1b9f87a4956fbbc7a17cd30c108d7187e1bdc68f4d6320e"},
    {"flv-codec-change", "e6aef2fd55df8924bf8ff68e16bfefa026812226edd1a57958e76758f99a9017"},
};

// Rows in the order PrintTables writes them, but looked up through a map, so their order does not
// affect the comparison. A hash that appears in more than one row means those runs wrote
// byte-identical files.
constexpr GoldenRun kGoldenRuns[] = {
    {"lesson", "mp3", 0,
        {{
            {"lesson_001.mp3", "b82fd46a48834d67a4cf624cc0918669384f1c618c9339a25ba524b3b4d1f438"},
            {"lesson_002.mp3", "5d51d516663581fe9a9af96d0cb872254836ad35dcf88bfb8b96077231ecad47"},
        }}},
    {"lesson", "wav", 0,
        {{
            {"lesson_001.wav", "b354a233ddba37bb5ea9cee9e6b6ecf0186be70576188ffa26830570e019eba2"},
            {"lesson_002.wav", "0663da4e433d86136f90e216dc1d0061aa4deae53a677ff3937a62fa1f39cef2"},
        }}},
    {"swf-pcm0-8bit-mono", "mp3", 0,
        {{
            {"movie.mp3", "59972ea51feb2dae420c04e5031e7d7048197da74b8dd71523037b45e1345447"},
        }}},
    {"swf-pcm0-8bit-mono", "wav", 0,
        {{
            {"movie.wav", "464b1df8f62f49e900891b9531b78a1be4e0e5a17ab4402f3ad5ca9ce3ba83ae"},
        }}},
    {"swf-pcm0-8bit-stereo", "mp3", 0,
        {{
            {"movie.mp3", "27042c12c3a8d925026a8a905ec92f70c93f813bd92b928d00d7360e527d9d12"},
        }}},
    {"swf-pcm0-8bit-stereo", "wav", 0,
        {{
            {"movie.wav", "dbcea01eca119c7caa53f7371136e91db946d1bcb1a847fea5fa6cf8d90bff46"},
        }}},
    {"swf-pcm0-16bit-mono", "mp3", 0,
        {{
            {"movie.mp3", "840b771d7d3b45af40ac9af2e69994dee0368e9b70cba36bc36239bd8511ba0a"},
        }}},
    {"swf-pcm0-16bit-mono", "wav", 0,
        {{
            {"movie.wav", "b5d7d3266422ef2a6cc13cba23a3e22f29eae10129ccafe797553cd5e2654261"},
        }}},
    {"swf-pcm0-16bit-stereo", "mp3", 0,
        {{
            {"movie.mp3", "ca4e0b677e4f10d38e37fb158b018935b552567602d49df936540f0d97d14d8d"},
        }}},
    {"swf-pcm0-16bit-stereo", "wav", 0,
        {{
            {"movie.wav", "4930ce0a7e73b466f5f427653375997ab180d0a348349e9754278aae517ea764"},
        }}},
    {"swf-pcm3-8bit-mono", "mp3", 0,
        {{
            {"movie.mp3", "b3fd09a18caec92e115bcd83a8b032f39ffb994931f625d51eecbcc4afd82ecb"},
        }}},
    {"swf-pcm3-8bit-mono", "wav", 0,
        {{
            {"movie.wav", "9e37f36b167c3a0330cf5a3527bcf76c7f593e06d90f1d830740b6b873009645"},
        }}},
    {"swf-pcm3-8bit-stereo", "mp3", 0,
        {{
            {"movie.mp3", "4c5b4362871c6eedf3f4f61c4b16d0627cd07913d26e30d1cd46c67b39b5cbd1"},
        }}},
    {"swf-pcm3-8bit-stereo", "wav", 0,
        {{
            {"movie.wav", "9aa25420720ca3e5ca1deb91350fa2fe57356762d5d2361faead29697ef4e568"},
        }}},
    {"swf-pcm3-16bit-mono", "mp3", 0,
        {{
            {"movie.mp3", "eb3e21e04b7549a10e309b1dc64f099d7dbecaf6e923f002f1140cafa47fe6a9"},
        }}},
    {"swf-pcm3-16bit-mono", "wav", 0,
        {{
            {"movie.wav", "61acacf75980190b93877054b58ce441302922425e2ea98db3eeb2be61d30e14"},
        }}},
    {"swf-pcm3-16bit-stereo", "mp3", 0,
        {{
            {"movie.mp3", "20febf98e661d6bec1820111b79c9f2910ffc826300778de5386ed3cd04cc765"},
        }}},
    {"swf-pcm3-16bit-stereo", "wav", 0,
        {{
            {"movie.wav", "53f35f5780464faa8416359e293ebaa2217cc3400fc6c372675469bc70ed4cc6"},
        }}},
    {"swf-adpcm-mono-16bit", "mp3", 0,
        {{
            {"movie.mp3", "1d633e28fc5c9260e570a02929d6b5f1be2cf01812c9e0acfe012ad121db42f9"},
        }}},
    {"swf-adpcm-mono-16bit", "wav", 0,
        {{
            {"movie.wav", "d9863b7e65bbe6c2cfb4fbd47eb2fb3089774a229a802d0ce8a28af64944c1d2"},
        }}},
    {"swf-adpcm-stereo-16bit", "mp3", 0,
        {{
            {"movie.mp3", "008f1ce72a8d78d7701215ecf9838319c59b77b4baa7e72429931446a44d140a"},
        }}},
    {"swf-adpcm-stereo-16bit", "wav", 0,
        {{
            {"movie.wav", "67686d21f89367a48d4bc4776bc8eda0774d7daf3b52d51d38b367de65f06af8"},
        }}},
    {"swf-adpcm-mono-8bit", "mp3", 0,
        {{
            {"movie.mp3", "a8687a2c00188a10924c839950fd7a82481a4255ef1cc60681a294bda862ebb4"},
        }}},
    {"swf-adpcm-mono-8bit", "wav", 0,
        {{
            {"movie.wav", "65577e1c46294f754f640420ffdef6bbeeae6bfbabb681d1e44180f4ed62ba08"},
        }}},
    {"swf-adpcm-stereo-8bit", "mp3", 0,
        {{
            {"movie.mp3", "2e4771188ac77366d974569592f1d9bcb5c071741126110a2a65daff5f1605df"},
        }}},
    {"swf-adpcm-stereo-8bit", "wav", 0,
        {{
            {"movie.wav", "863ce0b16910b7f68c1d148653c91553aed8930140c6d1a9932cbe93911884fd"},
        }}},
    {"swf-long-adpcm", "mp3", 0,
        {{
            {"movie.mp3", "94306784c94f435cc1f4ec9bae02bb950913fadddbfc37704f08857c582b2854"},
        }}},
    {"swf-long-adpcm", "wav", 0,
        {{
            {"movie.wav", "e80c5331194d59a0e28d68d68b14abbf4c2bd48c662f78179d639ad6d2f7490d"},
        }}},
    {"swf-mp3-mono-22k", "mp3", 0,
        {{
            {"movie.mp3", "eaefd967e0b8c33ba6e659c26daccf1e9a240ca1189f9972bb979d275c32ad3d"},
        }}},
    {"swf-mp3-mono-22k", "wav", 0,
        {{
            {"movie.wav", "6ffe196bdfc115d347ac3b0413e404844c8c06a4df4e5b16fd235e8f22435de8"},
        }}},
    {"swf-mp3-stereo-44k", "mp3", 0,
        {{
            {"movie.mp3", "ca4e0b677e4f10d38e37fb158b018935b552567602d49df936540f0d97d14d8d"},
        }}},
    {"swf-mp3-stereo-44k", "wav", 0,
        {{
            {"movie.wav", "7d87e70ffaf69fdaede0fb1f8e668cf5a9585a7eb01280df9e4dc8a53a40c068"},
        }}},
    {"swf-mp3-mono-11k", "mp3", 0,
        {{
            {"movie.mp3", "d43e4010d313f44d192a0d5cd34625d8eb689422c71c15965c28993fbe11ad6c"},
        }}},
    {"swf-mp3-mono-11k", "wav", 0,
        {{
            {"movie.wav", "237b1abe6efcd554db16d9d402760209bd48a520f2fbae80d9ce816e5f9803a5"},
        }}},
    {"swf-nelly16k", "mp3", 0,
        {{
            {"movie.mp3", "83f49d895fcc33ed3279843b3b52c8b4717eb9ac39c9b287c4cc33fc5d441e24"},
        }}},
    {"swf-nelly16k", "wav", 0,
        {{
            {"movie.wav", "ab53227fe0ff70778305e05a9b72a9222fed3549444dbfb9052e493aae68f7bb"},
        }}},
    {"swf-nelly8k", "mp3", 0,
        {{
            {"movie.mp3", "661ccc01d5dd6e9287e9a7e480db3571f436d14320b86c5a1e14e95602775615"},
        }}},
    {"swf-nelly8k", "wav", 0,
        {{
            {"movie.wav", "87d7cf9dcd6b3c075e0357ccee5fa20d0322494ea3dbcb439aab21c249ee1321"},
        }}},
    {"swf-nelly-11k", "mp3", 0,
        {{
            {"movie.mp3", "762d520c4e97563938b2e4383194e20f5cc972c903f216f9b29bc4461c691b4c"},
        }}},
    {"swf-nelly-11k", "wav", 0,
        {{
            {"movie.wav", "f59d7101034243c35d6168c17892eac28cc7a7459d61d04a19d3dbb642d29b7d"},
        }}},
    {"swf-nelly-22k", "mp3", 0,
        {{
            {"movie.mp3", "56250d548cf2e48342a220b47364bf8fcb0d2baec41f1e7e18b980d52edccb08"},
        }}},
    {"swf-nelly-22k", "wav", 0,
        {{
            {"movie.wav", "2c078f75b07c136e9153500f41871be09c45aca95810c9baf6fb4d1b64236ba5"},
        }}},
    {"swf-nelly-44k", "mp3", 0,
        {{
            {"movie.mp3", "f33f10de7c8d7db1cebd2b77a7b2575b787bec99a88b47ae420a883afa509710"},
        }}},
    {"swf-nelly-44k", "wav", 0,
        {{
            {"movie.wav", "e5cead2756583e82f8e08223ef43b5a14d9d2c6e7e525903a944e8c4c6e844ad"},
        }}},
    {"swf-stream-mp3", "mp3", 0,
        {{
            {"movie.mp3", "8f3f59c62715ff0a920f763042dfc9cc204876e05562fd51d3c20e5984a73594"},
        }}},
    {"swf-stream-mp3", "wav", 0,
        {{
            {"movie.wav", "6de63e6627962cfe7c5b62a1d0ba8f730aaa5cf89a69ffdddd1c06ba3646ad09"},
        }}},
    {"swf-stream-mp3-head2", "mp3", 0,
        {{
            {"movie.mp3", "1acf748a5c5100521af2eab99e2837b7bfcdc6c0559e99ede308332114ba2196"},
        }}},
    {"swf-stream-mp3-head2", "wav", 0,
        {{
            {"movie.wav", "9d313070f09525dd13d6b99d02bf82caf2899fc57d4849f869abe201e3ea658a"},
        }}},
    {"swf-stream-adpcm", "mp3", 0,
        {{
            {"movie.mp3", "0e5ed243697fce202428b53b860e77a8a10fdc51994e94d9a692d3fcb998d295"},
        }}},
    {"swf-stream-adpcm", "wav", 0,
        {{
            {"movie.wav", "642a4e71704e5192745dacd942a1c8fb9e65ce1c5a032388f95e1dbc8fe8b1f5"},
        }}},
    {"swf-stream-adpcm-8st", "mp3", 0,
        {{
            {"movie.mp3", "89ffcff29900e3b05f1c55d8c44a53378d6f9d1cc13389eba8d12103f28fdb73"},
        }}},
    {"swf-stream-adpcm-8st", "wav", 0,
        {{
            {"movie.wav", "12ec62c71241b7d8c18170f10518267830ea05992e00ee6c3f6dc4415adfed19"},
        }}},
    {"swf-stream-pcm16", "mp3", 0,
        {{
            {"movie.mp3", "ca4e0b677e4f10d38e37fb158b018935b552567602d49df936540f0d97d14d8d"},
        }}},
    {"swf-stream-pcm16", "wav", 0,
        {{
            {"movie.wav", "4930ce0a7e73b466f5f427653375997ab180d0a348349e9754278aae517ea764"},
        }}},
    {"swf-stream-pcm8", "mp3", 0,
        {{
            {"movie.mp3", "a81c3a6ed2caf5e883bb9c9fa4eadc17cd5193bd85259d12a9f579820c79119a"},
        }}},
    {"swf-stream-pcm8", "wav", 0,
        {{
            {"movie.wav", "91565fca35432198739e678eb01b1f86aeddc49b64b2b57b4432f4a428d13c2b"},
        }}},
    {"swf-stream-nelly", "mp3", 0,
        {{
            {"movie.mp3", "f5ff2072505a438db52febbaefce7cbc458d2b5d77dbff90d269962e03e9b83e"},
        }}},
    {"swf-stream-nelly", "wav", 0,
        {{
            {"movie.wav", "33800079e14925eb1f5628fd41ba074f6f99cee514569cca4d2c25a868de31d1"},
        }}},
    {"swf-stream-nelly8k", "mp3", 0,
        {{
            {"movie.mp3", "9a611c9a5d0a8d1dd44b8ec990828e3f48da8491aa9b7255ce86b1e32d2b03ee"},
        }}},
    {"swf-stream-nelly8k", "wav", 0,
        {{
            {"movie.wav", "ded30bbf42b64591369d631e857fd8b9df25d9b0ee6885bcc1bd9a9da765018c"},
        }}},
    {"swf-stream-no-blocks", "mp3", 0, {}},
    {"swf-stream-no-blocks", "wav", 0, {}},
    {"swf-sprite-event", "mp3", 0,
        {{
            {"movie_001.mp3", "67d15c9b8354ae54ee5baee985f80d7ab65b3523af8fe8f82326123dbdd1344d"},
            {"movie_002.mp3", "844258840e722e3ea7acb6696ef25ce50c1ed7d30209648e92acf22e15c77b1e"},
        }}},
    {"swf-sprite-event", "wav", 0,
        {{
            {"movie_001.wav", "e0e8ee05e0bfdab21bb5d42d4b92de09530bc7711d4b9c823da8d937726c124d"},
            {"movie_002.wav", "abcc90f51069bfe4e9f5d15db84cc27850e008eb99962bd8ccefc682095a3c78"},
        }}},
    {"swf-sprite-stream", "mp3", 0,
        {{
            {"movie.mp3", "b36bea16743e8cbd1a85f8dca4efba7c5e02ff67f7d27d84d6e4f9ced77b3809"},
        }}},
    {"swf-sprite-stream", "wav", 0,
        {{
            {"movie.wav", "50924bcae31940822788b14de502ab2e56f5218bd657a0bb9c4602328f8e0bb7"},
        }}},
    {"swf-sprite-two-streams", "mp3", 0,
        {{
            {"movie_001.mp3", "8f3f59c62715ff0a920f763042dfc9cc204876e05562fd51d3c20e5984a73594"},
            {"movie_002.mp3", "6c6626f8dbac5245f138641b9ec11a5dbaf7f128b79500c1b5ee822cb3628821"},
        }}},
    {"swf-sprite-two-streams", "wav", 0,
        {{
            {"movie_001.wav", "6de63e6627962cfe7c5b62a1d0ba8f730aaa5cf89a69ffdddd1c06ba3646ad09"},
            {"movie_002.wav", "d2c1810c9a0007c4f9e65c502a100ef43a95cbe9b920b1c344b646e18d261cb9"},
        }}},
    {"swf-mixed", "mp3", 0,
        {{
            {"movie_001.mp3", "eaefd967e0b8c33ba6e659c26daccf1e9a240ca1189f9972bb979d275c32ad3d"},
            {"movie_002.mp3", "1d633e28fc5c9260e570a02929d6b5f1be2cf01812c9e0acfe012ad121db42f9"},
            {"movie_003.mp3", "eb3e21e04b7549a10e309b1dc64f099d7dbecaf6e923f002f1140cafa47fe6a9"},
        }}},
    {"swf-mixed", "wav", 0,
        {{
            {"movie_001.wav", "6ffe196bdfc115d347ac3b0413e404844c8c06a4df4e5b16fd235e8f22435de8"},
            {"movie_002.wav", "d9863b7e65bbe6c2cfb4fbd47eb2fb3089774a229a802d0ce8a28af64944c1d2"},
            {"movie_003.wav", "74f3e49f1f2fc59e6e686d2162c808e24a1a13f891bd5ae9140cf660430e8553"},
        }}},
    {"swf-mixed-nelly-pcm", "mp3", 0,
        {{
            {"movie_001.mp3", "cfbb7964b71f91cd267b3dbc075321a8cbb8642d45ca0cfbdc9a742c3e8d585a"},
            {"movie_002.mp3", "456a5f71ceb83d0e44f987fd8948145abe2b9b53748d87a231ede5191b25c2c3"},
            {"movie_003.wav", "ba584a378b11d9e9c98736fd8c256fe1453a84ee4139416d24b07acff424f0fb"},
            {"movie_004.mp3", "a7f3cd6df63b2b03b4491026d98558f449f0ce6f744c7e35099a6407a55b2007"},
            {"movie_005.mp3", "f6d9f6547df391f660378a89fd6dd98a413164b490ca64f2ae55beb337d0b9e1"},
        }}},
    {"swf-mixed-nelly-pcm", "wav", 0,
        {{
            {"movie_001.wav", "0094d20dde0efce59f15155449b2411c1ef4f8e1f0d4d1e79eb03b67fb47b45e"},
            {"movie_002.wav", "89097dbaddda137941e17bf514d7941d9f0cd4230857172977d861772ca18eac"},
            {"movie_003.wav", "ba584a378b11d9e9c98736fd8c256fe1453a84ee4139416d24b07acff424f0fb"},
            {"movie_004.wav", "604848aa61682ba3c814fe0dcc39f1de5b1f706ce0fdd73a63dec6fb00d67705"},
            {"movie_005.wav", "22b605b75d171fb36b54a3a018ce3669599736240d44975b25adaa8b802193ba"},
        }}},
    {"swf-unsupported-stream", "mp3", 0,
        {{
            {"movie_001.mp3", "4af84587c4c18d60fa0ffa7eecaeeb1bd0c1731b544ec3d213095079bc068b02"},
            {"movie_002.mp3", "7ebfa6b170827593dcddb0f59dec48b7126731d6f3395f8449de9b5d2ada98ce"},
        }}},
    {"swf-unsupported-stream", "wav", 0,
        {{
            {"movie_001.wav", "ffb50c3e275d3dcbd2dcb2c52b6155fceb64df25355e5adac3785d57824df7e0"},
            {"movie_002.wav", "e85ba9fcf1f5d27b743e1281cf6b36f955c9607188ddf66b62c20dac239bf6f1"},
        }}},
    {"swf-rates-pcm", "mp3", 0,
        {{
            {"movie_001.mp3", "840b771d7d3b45af40ac9af2e69994dee0368e9b70cba36bc36239bd8511ba0a"},
            {"movie_002.mp3", "b09ba757b3124644f0fe2fa380a7145966a208cc67c310b285c8b7f127c167d6"},
            {"movie_003.mp3", "eb3e21e04b7549a10e309b1dc64f099d7dbecaf6e923f002f1140cafa47fe6a9"},
            {"movie_004.mp3", "9bff11b3642ea2f2637f8bb8fee0c10a7bfc8d041997154107beceede885733a"},
        }}},
    {"swf-rates-pcm", "wav", 0,
        {{
            {"movie_001.wav", "b5d7d3266422ef2a6cc13cba23a3e22f29eae10129ccafe797553cd5e2654261"},
            {"movie_002.wav", "2d4047af1ab3e660fbb9bc29858749f0823fc989be5d18bf9dbff29bd12d9d26"},
            {"movie_003.wav", "61acacf75980190b93877054b58ce441302922425e2ea98db3eeb2be61d30e14"},
            {"movie_004.wav", "5fd7290a3f7230fcede19d216d7d9582098392e5478d025ab26b7911b5c043c8"},
        }}},
    {"swf-rates-adpcm", "mp3", 0,
        {{
            {"movie_001.mp3", "e55b3ece36b56df2453f40283de2b7e71a38977b2c87663b147a257aca8cdaa7"},
            {"movie_002.mp3", "77798230d7982e41ce601c2e241f65c47ff6377d7c55bdfe305a3c5e33ab6ebf"},
            {"movie_003.mp3", "1d633e28fc5c9260e570a02929d6b5f1be2cf01812c9e0acfe012ad121db42f9"},
            {"movie_004.mp3", "bf782d2cb4b29fd3864272f554f9150ce1437d1b4a8e5be61ae03817be4ac65d"},
        }}},
    {"swf-rates-adpcm", "wav", 0,
        {{
            {"movie_001.wav", "bb0e3c8ed03d6f2912793f02ee5903eb97ba92df3e3f1d2f5c5bc857903d5015"},
            {"movie_002.wav", "fb1b74b5affee7a512114849aba54f04287652ed1485575507fceb99f0a9aa03"},
            {"movie_003.wav", "d9863b7e65bbe6c2cfb4fbd47eb2fb3089774a229a802d0ce8a28af64944c1d2"},
            {"movie_004.wav", "7d67d3db16d6a7989cba883ce72b6081aead4662ea252652728e4381c0052589"},
        }}},
    {"swf-cws", "mp3", 0,
        {{
            {"movie_001.mp3", "bd11af8d8574683ab92b1ded84bc59907a1b395f5f1724e64046f6df72801e7f"},
            {"movie_002.mp3", "70e0103851a063cc3edb7ecf0b37a50ce86765d7345194b4358393fc52c8dea0"},
        }}},
    {"swf-cws", "wav", 0,
        {{
            {"movie_001.wav", "4901795e4c0ae4c71939fc12427e04da524f1d3603df7045c5e1ad97b2a6c56c"},
            {"movie_002.wav", "abca0cf31b02bdf6984005f75518f6fe1c4cdd80395e4bf721a5471be8ff349f"},
        }}},
    {"swf-no-sound", "mp3", 0, {}},
    {"swf-no-sound", "wav", 0, {}},
    {"swf-empty-pcm", "mp3", 0,
        {{
            {"movie.wav", "24d5db4ca2d256752cd049a330cb406196c05f4cfe8036beb309e0e4533d21de"},
        }}},
    {"swf-empty-pcm", "wav", 0,
        {{
            {"movie.wav", "24d5db4ca2d256752cd049a330cb406196c05f4cfe8036beb309e0e4533d21de"},
        }}},
    {"swf-cut-in-tag", "mp3", 1,
        {{
            {"movie.mp3", "844258840e722e3ea7acb6696ef25ce50c1ed7d30209648e92acf22e15c77b1e"},
        }}},
    {"swf-cut-in-tag", "wav", 1,
        {{
            {"movie.wav", "abcc90f51069bfe4e9f5d15db84cc27850e008eb99962bd8ccefc682095a3c78"},
        }}},
    {"swf-cut-cws", "mp3", 1,
        {{
            {"movie_001.mp3", "76107805324d8594320cb6b6ad4e57a12a132389785ff399b0819ccc48ba4dab"},
            {"movie_002.mp3", "2d6169558e7322ab659dd3fc7098b0e22899926053e5425ffa81c1e55fa49070"},
            {"movie_003.mp3", "19bdbfb0ee24d5d5b72e32aee8e8d2773ef34dea91739d485ee7ecc00ec4e1f0"},
        }}},
    {"swf-cut-cws", "wav", 1,
        {{
            {"movie_001.wav", "3ac1206b6324d3d71ae0ae129d63a1a352002aeac51572a49b7d508d5c2373b6"},
            {"movie_002.wav", "95d24ab6631e51b19ac8eed1314bbca6e81f0b56fd71aed171d67c74d50b3d0c"},
            {"movie_003.wav", "4c07dd1467fb1a645bd5f5ef96601d007f2e9299c7b105b26b18437dd2e039bf"},
        }}},
    {"greeting", "mp3", 0,
        {{
            {"greeting.mp3", "f75404a589a598c9d84895e13fc2d29400e31655eff4e826bd414a444240c05d"},
        }}},
    {"greeting", "wav", 0,
        {{
            {"greeting.wav", "23ebdbe169d00c8c3de038797779eb2acccf7c3ecc0eb2c45686044f7d16a2c6"},
        }}},
    {"flv-pcm0-8bit-mono", "mp3", 0,
        {{
            {"video.mp3", "eb722fdb1589fb643acabf5e83ee50a83c78441cc092f9c4d9fbecc801121a9f"},
        }}},
    {"flv-pcm0-8bit-mono", "wav", 0,
        {{
            {"video.wav", "d86bbce8fe265e1e4bf2fc9b02d98743b49c688e53df91c8d23d71b0e1444e7e"},
        }}},
    {"flv-pcm0-16bit-stereo", "mp3", 0,
        {{
            {"video.mp3", "d05cb9a65842df681def98cabad5d373f8bb6140de53b3934ce8353cf755df0e"},
        }}},
    {"flv-pcm0-16bit-stereo", "wav", 0,
        {{
            {"video.wav", "68c6fad343f518e81844dcf21f2934dcbd271a8d8544299348fac368b4bb357b"},
        }}},
    {"flv-pcm3-16bit-mono", "mp3", 0,
        {{
            {"video.mp3", "02a4a2f1d86ef12803896dc29c7d65453cbf2fc2709e8d64d027713876e5ebc8"},
        }}},
    {"flv-pcm3-16bit-mono", "wav", 0,
        {{
            {"video.wav", "db6e9246b1ff40a480be185a23762d60d7a0d8fc4bf8868b8163fb0bbbce7311"},
        }}},
    {"flv-pcm3-8bit-stereo", "mp3", 0,
        {{
            {"video.mp3", "27848f0e741e572d9d7e0f2ad984a0fe06eb73f3d86db7fb0681d7298ceff00e"},
        }}},
    {"flv-pcm3-8bit-stereo", "wav", 0,
        {{
            {"video.wav", "bb188ebcc318414ef1026f094b36af88d3e6dadf2f3e3df7cce92883b9ba323e"},
        }}},
    {"flv-adpcm-mono", "mp3", 0,
        {{
            {"video.mp3", "5006fdce219950c08f39adb9c025c776cc1d4be2fbd0768c6a49c65cebc2ac52"},
        }}},
    {"flv-adpcm-mono", "wav", 0,
        {{
            {"video.wav", "3bc7e0021eb4d45c9c02bda82f235bc9fe0a395560127fc2009d7b8c5a3561d9"},
        }}},
    {"flv-adpcm-stereo", "mp3", 0,
        {{
            {"video.mp3", "fbb48d3ad65e803a3a0996e7c8b75c775db8a4f7860046c4a1b1036c6b9e517c"},
        }}},
    {"flv-adpcm-stereo", "wav", 0,
        {{
            {"video.wav", "ac23effd3bb6ddc672bbad4eef9d98436628ea1ded008475937c26c25cb46b08"},
        }}},
    {"flv-mp3-mono", "mp3", 0,
        {{
            {"video.mp3", "8f3f59c62715ff0a920f763042dfc9cc204876e05562fd51d3c20e5984a73594"},
        }}},
    {"flv-mp3-mono", "wav", 0,
        {{
            {"video.wav", "6de63e6627962cfe7c5b62a1d0ba8f730aaa5cf89a69ffdddd1c06ba3646ad09"},
        }}},
    {"flv-mp3-stereo", "mp3", 0,
        {{
            {"video.mp3", "ca4e0b677e4f10d38e37fb158b018935b552567602d49df936540f0d97d14d8d"},
        }}},
    {"flv-mp3-stereo", "wav", 0,
        {{
            {"video.wav", "576eb30562a7430c47b1876f9276cb8e6f8f9fed0b9b38b0e193941e83a54a8a"},
        }}},
    {"flv-mp3-8k", "mp3", 0,
        {{
            {"video.mp3", "8c41d3e38f3196a7b7cc879bd578bcb9911ba0d2ad561832e80c44d73b14fea8"},
        }}},
    {"flv-mp3-8k", "wav", 0,
        {{
            {"video.wav", "650c7717208a107d79bbeb0e28e7db20c14d633a90dbed452a70e560dcf3bbd6"},
        }}},
    {"flv-nelly16k", "mp3", 0,
        {{
            {"video.mp3", "7fac6e75a57c2bb14b10c794323f188945d528c47b9710275c7fe831a639603f"},
        }}},
    {"flv-nelly16k", "wav", 0,
        {{
            {"video.wav", "c76a1cc8d566f520be6edaaf06d125f00d7ec40cb973f0d542819cb6035bc638"},
        }}},
    {"flv-nelly8k", "mp3", 0,
        {{
            {"video.mp3", "363790a613870aa9d2cb3a9003dbbdf448b35c9e70b518add0ba9e93c81a818b"},
        }}},
    {"flv-nelly8k", "wav", 0,
        {{
            {"video.wav", "4bf0663fcac147a6015bb91b2d7ff0997ad00b42eb85036c3772e727f4e4b1e1"},
        }}},
    {"flv-nelly-11k", "mp3", 0,
        {{
            {"video.mp3", "4a1393ab7326aa25c1ce871ae41d3ca46696970d0bb5bed471cb30f9fb9ee4df"},
        }}},
    {"flv-nelly-11k", "wav", 0,
        {{
            {"video.wav", "5b7c2aa2b6a9a42eeee432cc01f4e87d89e0751e5dbe894b3d4c0154eacba927"},
        }}},
    {"flv-nelly-44k", "mp3", 0,
        {{
            {"video.mp3", "705ae654511daa2e8f86ac866ed81a1d19ae03ce15882985614798cc8a162994"},
        }}},
    {"flv-nelly-44k", "wav", 0,
        {{
            {"video.wav", "d39090911d4bf1273b4f7b1bdd550d2daa0a61f140f496dcbc0b60f1acc71e7f"},
        }}},
    {"flv-aac-stereo", "mp3", 0,
        {{
            {"video.mp3", "ef6cd451e7c514ed9142e768510728356ef40b3f97829053bdfa2d38ff462770"},
        }}},
    {"flv-aac-stereo", "wav", 0,
        {{
            {"video.wav", "4db6a0bd0e875ec623cdfbae3ff53457390570c3caa3e0a6befa87f0c6bf217f"},
        }}},
    {"flv-aac-mono", "mp3", 0,
        {{
            {"video.mp3", "2ac2e6af406b90d6f3aee39a0e699499488e6150cfc7113966af79cbddfbaa7c"},
        }}},
    {"flv-aac-mono", "wav", 0,
        {{
            {"video.wav", "8d033107e80f24845f32a5657bb83606cdc0eeceab0624585a4db1eb8382a2bd"},
        }}},
    {"flv-video-only", "mp3", 1, {}},
    {"flv-video-only", "wav", 1, {}},
    {"flv-g711", "mp3", 0,
        {{
            {"video.mp3", "ddb894bb7afd5101c7cfc59a1bd637425af11c80a8050825426d2b316114d5f3"},
        }}},
    {"flv-g711", "wav", 0,
        {{
            {"video.wav", "97a5ff3dd1fa7cb185f3259f8cc68ea07b52896e6447697970e8ef1bc01cdeb2"},
        }}},
    {"flv-cut-in-tag", "mp3", 1,
        {{
            {"video.mp3", "90c65c3e2efb9caec277be9645e9b0eaa512b7954833b43ea0746e4bf56c5752"},
        }}},
    {"flv-cut-in-tag", "wav", 1,
        {{
            {"video.wav", "6d0b0b3fd3cf88d50b500f765f782bdc6ab08ee3ab4787f7f19811e0565d7883"},
        }}},
    {"flv-codec-change", "mp3", 0,
        {{
            {"video.mp3", "b6e79c1efbe5f4fdf4104c468bdf253e31b5d0e735f2eccfb826b9f201a566ff"},
        }}},
    {"flv-codec-change", "wav", 0,
        {{
            {"video.wav", "55ff950da92239de1f93e8e2a08e20db626a7694b626784c9d04ca03ef7ed33b"},
        }}},
};
// GOLDEN TABLES END

TEST(GoldenOutputsTest, EveryOutputIsByteForByteAsRecorded)
{
    // Built in the same order as golden::AllInputs, movies then videos. That order fixes the order
    // of the printed tables.
    std::vector<Input> inputs = SwfInputs();
    std::vector<Input> flv = FlvInputs();
    inputs.insert(
        inputs.end(), std::make_move_iterator(flv.begin()), std::make_move_iterator(flv.end()));

    // Every run is made before anything is checked, so printing the tables needs no comparison and
    // a comparison sees every run at once.
    std::vector<Conversion> runs;
    for (const Input& input : inputs) {
        // Two runs per input, mp3 first. Each is a separate process in a separate folder, through
        // Convert.
        for (const char* target : {"mp3", "wav"})
            runs.push_back(Convert(input, target));
    }
    // Checked before printing as well, so a printed table always fits the array. ASSERT stops the
    // test here, before any comparison.
    for (const Conversion& run : runs) {
        ASSERT_LE(run.files.size(), kMaxOutputs)
            << run.input << " to " << run.target << ": raise kMaxOutputs";
    }

    // Only the exact value "1" prints; any other value, or none, compares as usual.
    const char* print = std::getenv("WAVELORY_PRINT_GOLDEN");
    if (print != nullptr && std::string_view(print) == "1") {
        PrintTables(inputs, runs);
        // GTEST_SKIP returns from the test body, so nothing below runs and the test reports as
        // skipped rather than passed.
        GTEST_SKIP() << "printed the tables instead of comparing";
    }

    // The name-to-hash map is consumed below: each built input removes its entry, and whatever is
    // left over is a stale row.
    std::map<std::string_view, std::string_view> inputHashes;
    for (const GoldenInput& input : kGoldenInputs)
        inputHashes[input.name] = input.sha256;
    // Points into the static constexpr table, so the pointers stay valid for the whole test.
    std::map<std::pair<std::string_view, std::string_view>, const GoldenRun*> recorded;
    for (const GoldenRun& run : kGoldenRuns)
        recorded[{run.input, run.target}] = &run;

    for (const Input& input : inputs) {
        // Lookup is by Input::name. Two built inputs with the same name would find the entry only
        // the first time, because it is erased after the first match.
        const auto hash = inputHashes.find(input.name);
        if (hash == inputHashes.end()) {
            ADD_FAILURE() << input.name << ": no recorded input";
            continue;
        }
        // A mismatch here means the fixture bytes changed, not the program. The run rows for that
        // input will then usually fail too, and this line tells which cause it was.
        EXPECT_EQ(test::Sha256Hex(input.bytes), hash->second)
            << input.name << ": the input itself is not the recorded one";
        // Erased even on a mismatch, so the same input is not reported again as stale.
        inputHashes.erase(hash);
    }
    // Left over: rows for inputs that are no longer built. Their run rows also show up below as
    // recorded but not run.
    for (const auto& [name, hash] : inputHashes)
        ADD_FAILURE() << name << ": recorded, but no such input any more";

    for (const Conversion& run : runs) {
        // Keyed by (Input::name, target), the same pair under which the row was recorded.
        const auto golden = recorded.find({run.input, run.target});
        if (golden == recorded.end()) {
            ADD_FAILURE() << run.input << " to " << run.target << ": not recorded";
            continue;
        }
        // EXPECT, not ASSERT: every run is checked, so one failing run does not hide the others.
        // The program's output is attached for diagnosis.
        EXPECT_EQ(Describe(run.status, run.files), Describe(*golden->second))
            << run.input << " to " << run.target << "\nstandard output:\n"
            << run.out << "standard error:\n"
            << run.err;
        // Erased, so that what is left below is only rows whose pair was never run.
        recorded.erase(golden);
    }
    // A row left over means an input or a target was dropped while its rows stayed in the table.
    for (const auto& [key, run] : recorded)
        ADD_FAILURE() << key.first << " to " << key.second << ": recorded, but not run";
}

// A long sound's MP3 is encoded in segments on as many threads as there are
// workers; the files must not tell how many there were.
TEST(GoldenOutputsTest, ALongSoundIsTheSameWithOneWorkerOrTwo)
{
    // All movies are built only to pick one of them; the long one alone holds 44100 × 35 =
    // 1,543,500 stereo frames.
    const std::vector<Input> inputs = SwfInputs();
    const auto input = std::find_if(inputs.begin(), inputs.end(),
        [](const Input& candidate) { return candidate.name == golden::kLongInput; });
    // Fails if kLongInput no longer names a built input, e.g. after renaming it in GoldenInputs.
    ASSERT_NE(input, inputs.end());
    // Each call runs in a fresh folder, so the two listings are independent and may be compared
    // directly.
    const Conversion one = Convert(*input, "mp3", "1");
    const Conversion two = Convert(*input, "mp3", "2");
    // Only the one-worker status is checked on its own. The two-worker run's status is covered by
    // the description comparison below.
    EXPECT_EQ(one.status, 0) << one.err;
    // Equal descriptions mean the same exit status, the same file names and byte-identical files,
    // whatever the number of workers.
    EXPECT_EQ(Describe(two.status, two.files), Describe(one.status, one.files));
    // The recorded row was made without --jobs, so this also ties the one-worker output to the
    // program's default output.
    const auto recorded =
        std::find_if(std::begin(kGoldenRuns), std::end(kGoldenRuns), [](const GoldenRun& run) {
            return run.input == golden::kLongInput && run.target == "mp3";
        });
    // Fails if the table has no mp3 row for the long input, e.g. after recording with that input
    // missing.
    ASSERT_NE(recorded, std::end(kGoldenRuns));
    EXPECT_EQ(Describe(one.status, one.files), Describe(*recorded));
}

// The digest is checked against the standard's own examples, so that the
// recorded hashes are the ones sha256sum prints for the same files.
TEST(GoldenOutputsTest, Sha256GivesTheStandardDigests)
{
    // Turns text into Bytes so that the same Sha256Hex used for the tables is tested, not a
    // separate path.
    const auto digest = [](std::string_view text) {
        return test::Sha256Hex(Bytes(text.begin(), text.end()));
    };
    // The empty message is padding alone: one 64-byte block holding 0x80, zeros and a zero length.
    EXPECT_EQ(digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Three bytes plus the 0x80 byte and the 8-byte length come to 12, so "abc" fits in a single
    // block.
    EXPECT_EQ(digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes. With the 0x80 byte and the 8-byte length that makes 65, more than
    // one 64-byte block, so it exercises padding that spills into a second block.
    EXPECT_EQ(digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes is exactly 15,625 blocks of 64, so the padding takes a block of its own. It
    // also checks the length field past 32 bits' worth of bits? No: 8,000,000 bits, still a
    // multi-byte length.
    EXPECT_EQ(test::Sha256Hex(Bytes(1000000, 'a')),
        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace
} // namespace wavelory
