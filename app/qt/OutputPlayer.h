#pragma once

#include "core/common/SoundRecords.h"
#include "core/transcode/Waveform.h"

#include <QIcon>
#include <QMediaPlayer>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class QAudioOutput;
class QLabel;
class QPushButton;

namespace wavelory::qt {

class WaveformStrip;

// The window's player of one output: a Play/Stop button, the output's
// waveform, which a click seeks in, and the time played of its length
// ("00:12 / 05:00"). The waveform is worked out on a thread of its own
// from the file; playing goes through Qt Multimedia. The file is held open
// only while it plays, so that it can be deleted or written again whenever
// it does not.
class OutputPlayer final : public QWidget {
    Q_OBJECT

public:
    // The waveform's columns, whatever the sound's length.
    static constexpr std::size_t kColumns = 1024;

    explicit OutputPlayer(QWidget* parent = nullptr);
    ~OutputPlayer() override;

    // Shows `output` (the record is copied), stopping what played and
    // leaving any waveform still worked out for another; nothing, or an
    // output that is no file of the program's, leaves the player empty. The
    // output shown already changes nothing.
    void load(const ExtractedSound* output);
    const std::optional<ExtractedSound>& output() const { return output_; }

    // Plays the output from the start, or from where the waveform was
    // clicked; says so instead when its file is missing.
    void play();
    // Stops playing and lets go of the file.
    void stop();
    void togglePlay();
    // A play was asked for and has not ended, been stopped or failed.
    bool playing() const { return playing_; }

    // Space plays and stops while `widget` has the focus too (the player's
    // own parts take it already).
    void takeSpaceFrom(QWidget& widget);

    // What the player says instead of the waveform: why the output cannot
    // be played or drawn; empty when nothing is wrong.
    QString message() const;
    // "00:12 / 05:00"; empty without an output.
    QString timeText() const;
    // The waveform of the output shown is still being worked out.
    bool waveformPending() const { return pending_; }

    QPushButton& playButton() const { return *button_; }
    WaveformStrip& strip() const { return *strip_; }
    // Made when first asked for: the first Play.
    QMediaPlayer& mediaPlayer();

signals:
    // A waveform, or the message that stands for it, came for the output
    // shown.
    void waveformShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void computeWaveform();
    void showWaveform(std::uint64_t generation, const Waveform& waveform);
    void showPlaybackState(QMediaPlayer::PlaybackState state);
    void showPlaybackError(QMediaPlayer::Error error);
    void applyPendingSeek(QMediaPlayer::MediaStatus status);
    void seek(double fraction);
    // The position in milliseconds, shown on the strip and in the label.
    void showPosition(std::int64_t milliseconds);
    void refresh();
    // The output's length as its record says, in milliseconds.
    std::int64_t lengthMilliseconds() const;

    QIcon playIcon_;
    QIcon stopIcon_;
    QPushButton* button_ = nullptr;
    WaveformStrip* strip_ = nullptr;
    QLabel* time_ = nullptr;
    QMediaPlayer* player_ = nullptr;

    std::optional<ExtractedSound> output_;
    bool playing_ = false;
    std::int64_t position_ = 0; // milliseconds
    // Where the next play starts, and a seek waiting for the media to load.
    std::int64_t startAt_ = 0;
    std::optional<std::int64_t> pendingSeek_;
    QString playbackMessage_;
    QString waveformMessage_;
    std::optional<WaveformStatus> waveformStatus_;

    // One thread works the waveforms out, one after another; a computation
    // for an output no longer shown is cancelled, and its result ignored.
    QThreadPool pool_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::uint64_t generation_ = 0;
    bool pending_ = false;
};

} // namespace wavelory::qt
