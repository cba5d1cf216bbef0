#include "app/qt/OutputPlayer.h"

#include "app/Texts.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtText.h"
#include "app/qt/SortableListView.h"
#include "app/qt/WaveformStrip.h"
#include "core/common/FileSystem.h"
#include "tests/app/SourceFixtures.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempFolder.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using qt::FromPath;
using qt::FromUtf8;
using qt::OutputPlayer;

constexpr int kRate = 8000;

// A WAV output of a tone for `seconds`, then as long a silence, as the
// list's record has it.
ExtractedSound WriteOutput(const test::TempFolder& folder, const std::string& name, int seconds)
{
    const std::size_t frames = static_cast<std::size_t>(seconds) * kRate;
    std::vector<std::int16_t> samples = test::Sines(frames, 1, kRate, {200}, 16000);
    samples.resize(2 * frames, 0);
    EXPECT_TRUE(test::WriteWav16(folder / name, samples, 1, kRate));
    ExtractedSound output;
    output.channels = 1;
    output.bitsPerSample = 16;
    output.sampleRate = kRate;
    output.sampleCount = static_cast<std::uint32_t>(samples.size());
    output.format = OutputFormat::Wav;
    output.path = folder / name;
    output.onDisk = true;
    return output;
}

// The player under a list that passes Space on to it, as the output list
// does.
class OutputPlayerTest : public testing::Test {
protected:
    OutputPlayerTest()
    {
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(list);
        layout->addWidget(player);
        player->takeSpaceFrom(*list);
        host.resize(600, 300);
        host.show();
    }

    // The output, with its waveform worked out.
    void Load(const ExtractedSound& output)
    {
        player->load(&output);
        QTRY_VERIFY(!player->waveformPending());
    }
    void PressSpace() { QTest::keyClick(list, Qt::Key_Space); }
    QUrl Source() const { return player->mediaPlayer().source(); }

    test::TempFolder folder;
    QWidget host;
    QListWidget* list = new QListWidget(&host);
    OutputPlayer* player = new OutputPlayer(&host);
};

// The waveform is worked out away from the window and drawn when it comes:
// the tone in the first half, the silence in the second.
TEST_F(OutputPlayerTest, LoadingAnOutputDrawsItsWaveformAndLength)
{
    EXPECT_FALSE(player->playButton().isEnabled());
    EXPECT_EQ(player->timeText(), QString());

    const ExtractedSound output = WriteOutput(folder, "a.wav", 75);
    player->load(&output);
    EXPECT_TRUE(player->playButton().isEnabled());
    EXPECT_EQ(player->timeText(), QStringLiteral("00:00 / 02:30"));
    QTRY_VERIFY(!player->waveformPending());

    const std::vector<WaveformPeak>& peaks = player->strip().peaks();
    ASSERT_EQ(peaks.size(), OutputPlayer::kColumns);
    EXPECT_GT(peaks[OutputPlayer::kColumns / 4].high, 15000);
    EXPECT_LT(peaks[OutputPlayer::kColumns / 4].low, -15000);
    EXPECT_EQ(peaks[OutputPlayer::kColumns * 3 / 4], WaveformPeak{});
    EXPECT_EQ(player->message(), QString());

    player->load(nullptr);
    EXPECT_TRUE(player->strip().peaks().empty());
    EXPECT_FALSE(player->playButton().isEnabled());
}

// Another output shown while a waveform is still worked out replaces it:
// the one no longer wanted is cancelled and never drawn.
TEST_F(OutputPlayerTest, AnotherOutputReplacesAWaveformStillWorkedOut)
{
    const ExtractedSound longer = WriteOutput(folder, "long.wav", 120);
    ExtractedSound flat = WriteOutput(folder, "flat.wav", 1);
    ASSERT_TRUE(test::WriteWav16(flat.path, std::vector<std::int16_t>(2 * kRate, 1000), 1, kRate));
    std::vector<std::vector<WaveformPeak>> shown;
    QObject::connect(
        player, &OutputPlayer::waveformShown, [&] { shown.push_back(player->strip().peaks()); });
    player->load(&longer);
    player->load(&flat);
    QTRY_VERIFY(!player->waveformPending());
    QTest::qWait(100);
    EXPECT_EQ(shown,
        std::vector<std::vector<WaveformPeak>>{
            std::vector<WaveformPeak>(OutputPlayer::kColumns, {1000, 1000})});
}

// Space plays and stops; the file is the media player's only while it
// plays. A click on the waveform moves where the next play starts.
TEST_F(OutputPlayerTest, SpaceTogglesPlayingAndTheClickedPlaceIsWhereItStarts)
{
    const ExtractedSound output = WriteOutput(folder, "a.wav", 3);
    Load(output);
    PressSpace();
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(Source(), QUrl::fromLocalFile(FromPath(output.path)));
    EXPECT_EQ(player->playButton().text(), QStringLiteral("Stop"));
    PressSpace();
    EXPECT_FALSE(player->playing());
    EXPECT_TRUE(Source().isEmpty());
    EXPECT_EQ(player->playButton().text(), QStringLiteral("Play"));

    qt::WaveformStrip& strip = player->strip();
    QTest::mouseClick(
        &strip, Qt::LeftButton, {}, QPoint(strip.width() * 3 / 4, strip.height() / 2));
    EXPECT_NEAR(strip.played(), 0.75, 0.02);
    EXPECT_EQ(player->timeText(), QStringLiteral("00:04 / 00:06"));
    // The button plays too, and a stop goes back to the start.
    player->playButton().click();
    EXPECT_TRUE(player->playing());
    player->playButton().click();
    EXPECT_EQ(player->timeText(), QStringLiteral("00:00 / 00:06"));
}

// A file gone before the player comes to it says so, and nothing plays.
TEST_F(OutputPlayerTest, AMissingFileSaysSo)
{
    ExtractedSound output = WriteOutput(folder, "a.wav", 1);
    output.path = folder / "gone.wav";
    Load(output);
    EXPECT_EQ(player->message(), FromUtf8(texts::kOutputFileMissing));
    EXPECT_EQ(player->strip().message(), FromUtf8(texts::kOutputFileMissing));

    // Gone after its waveform was drawn: playing finds it out.
    const ExtractedSound other = WriteOutput(folder, "b.wav", 1);
    Load(other);
    EXPECT_EQ(player->message(), QString());
    ASSERT_TRUE(files::Remove(other.path));
    PressSpace();
    EXPECT_FALSE(player->playing());
    EXPECT_TRUE(Source().isEmpty());
    EXPECT_EQ(player->message(), FromUtf8(texts::kOutputFileMissing));
}

// What the media player's errors come to: a format this system has no
// decoder for when the program read the file well, else a file that
// cannot be played, or one that went missing. Each stops the playing.
TEST_F(OutputPlayerTest, PlaybackErrorsSayWhatWentWrong)
{
    const test::AdtsTone tone = test::EncodeAdtsTone({});
    ExtractedSound aac;
    aac.channels = 2;
    aac.bitsPerSample = 16;
    aac.sampleRate = 44100;
    aac.sampleCount = static_cast<std::uint32_t>(tone.frames * 1024);
    aac.format = OutputFormat::Aac;
    aac.path = folder.WriteFile("tone.aac", tone.stream);
    aac.onDisk = true;
    ExtractedSound damaged = WriteOutput(folder, "damaged.wav", 1);
    folder.WriteFile("damaged.wav", test::Bytes(300, 7));

    const struct {
        ExtractedSound output;
        bool removeFile;
        std::string_view waveformMessage;
        std::string_view playMessage;
    } cases[] = {
        {aac, false, "", "This system cannot play AAC files."},
        {WriteOutput(folder, "good.wav", 1), false, "", "This system cannot play WAV files."},
        {damaged, false, texts::kNoWaveform, texts::kOutputCannotBePlayed},
        {WriteOutput(folder, "gone.wav", 1), true, "", texts::kOutputFileMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.path);
        Load(c.output);
        EXPECT_EQ(player->message(), FromUtf8(c.waveformMessage));
        PressSpace();
        ASSERT_TRUE(player->playing());
        if (c.removeFile) {
            ASSERT_TRUE(files::Remove(c.output.path));
        }
        emit player->mediaPlayer().errorOccurred(QMediaPlayer::ResourceError, QStringLiteral("x"));
        EXPECT_FALSE(player->playing());
        EXPECT_TRUE(Source().isEmpty());
        EXPECT_EQ(player->message(), FromUtf8(c.playMessage));
        // Playing again starts with nothing said against it.
        if (!c.removeFile) {
            PressSpace();
            EXPECT_EQ(player->message(), FromUtf8(c.waveformMessage));
            PressSpace();
        }
    }
}

// The window's player, under its output list, of the selected output.
class WindowPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.addStartupPaths({FromPath(folder.WriteFile("a.swf", test::PcmSwf(3)))});
        window.sourceList().selectOnly(0);
        window.run(qt::Command::ConvertSelectedToWav);
        ASSERT_EQ(window.outputList().rowCount(), 3);
    }
    void PressSpace() { QTest::keyClick(&window.outputList(), Qt::Key_Space); }
    // Selects an output row and plays it.
    void PlayRow(int row)
    {
        window.outputList().selectOnly(row);
        PressSpace();
        ASSERT_TRUE(player.playing());
    }

    test::TempFolder folder;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    qt::MainWindow window{shell, dialogs};
    OutputPlayer& player = window.outputPlayer();
};

// Selecting an output shows it in the player; another selection stops the
// playing and shows the other one.
TEST_F(WindowPlayerTest, ShowsTheFirstSelectedOutputAndStopsWhenTheSelectionChanges)
{
    EXPECT_FALSE(player.output());
    window.outputList().selectOnly(1);
    ASSERT_TRUE(player.output());
    const std::string second = player.output()->path;
    EXPECT_EQ(second, window.sources().front()->outputs[1].path);
    QTRY_VERIFY(!player.waveformPending());
    EXPECT_EQ(player.strip().peaks().size(), OutputPlayer::kColumns);

    PressSpace();
    EXPECT_TRUE(player.playing());
    // Another row joining the selection leaves the first where it is.
    window.outputList().topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(player.output()->path, second);
    window.outputList().selectOnly(2);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.mediaPlayer().source().isEmpty());
    EXPECT_EQ(player.output()->path, window.sources().front()->outputs[2].path);

    // The menu's Play still hands the file to the desktop's program.
    window.run(qt::Command::PlayOutput);
    EXPECT_EQ(shell.opened, QStringList({FromPath(player.output()->path)}));
    EXPECT_FALSE(player.playing());

    window.outputList().clearSelection();
    EXPECT_FALSE(player.output());
}

// Commands that may take the file away or write it again stop the playing
// before they start, whatever comes of them.
TEST_F(WindowPlayerTest, DeletingRemovingAndConvertingStopThePlaying)
{
    PlayRow(0);
    dialogs.answers = {MessageAnswer::No};
    window.run(qt::Command::DeleteOutputs);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.mediaPlayer().source().isEmpty());
    EXPECT_EQ(window.outputList().rowCount(), 3);

    PlayRow(0);
    window.run(qt::Command::ConvertAllToWav);
    EXPECT_FALSE(player.playing());

    PlayRow(0);
    window.run(qt::Command::Remove);
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.output());
}

// The player takes a strip of its own height off the foot of the output
// list's place.
TEST_F(WindowPlayerTest, SitsUnderTheOutputList)
{
    const QRect list = window.outputList().geometry();
    const QRect bar = player.geometry();
    EXPECT_EQ(bar.left(), list.left());
    EXPECT_EQ(bar.width(), list.width());
    EXPECT_GT(bar.top(), list.bottom());
    EXPECT_EQ(bar.height(), player.sizeHint().height());
    EXPECT_GT(list.height(), bar.height());
    EXPECT_LE(bar.bottom(), window.height());
    // The audio service is woken by the first Play, not by the window.
    EXPECT_EQ(window.findChild<QMediaPlayer*>(), nullptr);
}

} // namespace
} // namespace wavelory
