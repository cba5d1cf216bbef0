/*
 * Plays one extracted output in the window and draws its waveform. load switches outputs: it stops
 * playback, cancels any waveform computation in flight, copies the record and starts a new
 * computation on the single-thread pool. showWaveform takes that result back on the GUI thread
 * only if its generation still matches. Playing goes through a QMediaPlayer made on first use,
 * whose state, error, status and position signals drive stopping, the messages, the deferred seek
 * and the time shown. showPosition keeps the position in milliseconds and mirrors it to the strip
 * as a fraction and to the label as text; refresh calls it after each change of state.
 */
#include "app/qt/OutputPlayer.h"

#include "app/RowTexts.h"
#include "app/Texts.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/WaveformStrip.h"
#include "core/common/FileSystem.h"

#include <QAudioOutput>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace wavelory::qt {

namespace {

// Only a plain Space press counts, so Shift+Space or Ctrl+Space still reach the focused widget.
bool IsSpace(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier;
}

// Negative times become zero before dividing, so the unsigned cast cannot wrap; 12,999 ms shows as
// 12 seconds, since the division truncates.
QString MinutesSecondsOf(std::int64_t milliseconds)
{
    return FromUtf8(
        MinutesSeconds(static_cast<std::uint64_t>(std::max<std::int64_t>(milliseconds, 0) / 1000)));
}

} // namespace

OutputPlayer::OutputPlayer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("outputPlayer"));
    setAccessibleName(QStringLiteral("Player"));

    playIcon_ = SvgIcon(QStringLiteral("play"));
    stopIcon_ = SvgIcon(QStringLiteral("stop"));
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("play"));
    // A click leaves the focus where it was: the output list acts on it.
    button_->setFocusPolicy(Qt::TabFocus);
    button_->setIconSize(QSize(16, 16));
    connect(button_, &QPushButton::clicked, this, &OutputPlayer::togglePlay);

    strip_ = new WaveformStrip(this);
    connect(strip_, &WaveformStrip::seekRequested, this, &OutputPlayer::seek);

    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("playTime"));
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for any time under 100 minutes, so that the strip keeps
    // its width while the time runs.
    time_->setMinimumWidth(
        time_->fontMetrics().horizontalAdvance(QStringLiteral("00:00 / 00:00")) + 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(button_);
    layout->addWidget(strip_, 1);
    layout->addWidget(time_);

    // A single worker runs the computations strictly one after another, so a newer load never
    // reads its file alongside an older one.
    pool_.setMaxThreadCount(1);
    refresh();
}

OutputPlayer::~OutputPlayer()
{
    // The thread must not outlive the window's libraries: it stops at its
    // next read, and the pool waits for it.
    if (cancel_)
        cancel_->store(true);
    pool_.waitForDone();
}

void OutputPlayer::load(const ExtractedSound* output)
{
    // The output shown already (another row joined the selection) goes on
    // as it is.
    if (output && output->onDisk && output_ && *output == *output_ && output->id == output_->id)
        return;
    stop();
    if (cancel_)
        cancel_->store(true);
    cancel_.reset();
    // Bumped so that a result of the old computation is dropped by showWaveform even when it
    // finished before its cancel flag was seen.
    ++generation_;
    pending_ = false;
    output_.reset();
    // A record that is not on disk leaves output_ empty: no waveform is computed and the button is
    // disabled.
    if (output && output->onDisk)
        output_ = *output;
    startAt_ = 0;
    position_ = 0;
    playbackMessage_.clear();
    waveformMessage_.clear();
    waveformStatus_.reset();
    strip_->setPeaks({});
    if (output_)
        computeWaveform();
    refresh();
}

void OutputPlayer::computeWaveform()
{
    // A fresh flag for each computation, shared with the worker, so it stays alive after cancel_
    // is reset or replaced.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    pending_ = true;
    // Captured by value: the finished handler compares it with generation_ when the result
    // arrives.
    const std::uint64_t generation = generation_;
    auto* watcher = new QFutureWatcher<Waveform>(this);
    connect(watcher, &QFutureWatcher<Waveform>::finished, this, [this, watcher, generation] {
        showWaveform(generation, watcher->result());
        // Each watcher is deleted after its one result, whether that result is shown or dropped.
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&pool_,
        [path = output_->path, format = output_->format, frames = output_->sampleCount,
            cancel = cancel_] {
            // A computation no longer wanted may not even have started.
            if (cancel->load())
                return Waveform{WaveformStatus::Cancelled, {}, 0};
            return ComputeWaveform(path, format, frames, kColumns, *cancel);
        }));
}

void OutputPlayer::showWaveform(std::uint64_t generation, const Waveform& waveform)
{
    // Stale and cancelled results leave pending_ and cancel_ alone, since those then belong to a
    // newer computation.
    if (generation != generation_ || waveform.status == WaveformStatus::Cancelled)
        return;
    pending_ = false;
    cancel_.reset();
    waveformStatus_ = waveform.status;
    switch (waveform.status) {
    case WaveformStatus::Drawn:
        strip_->setPeaks(waveform.peaks);
        break;
    case WaveformStatus::Missing:
        waveformMessage_ = FromUtf8(texts::kOutputFileMissing);
        break;
    case WaveformStatus::Unreadable:
    case WaveformStatus::Cancelled:
        waveformMessage_ = FromUtf8(texts::kNoWaveform);
        break;
    }
    refresh();
    // Emitted only for the current output, after refresh has put the peaks or the message on the
    // strip.
    emit waveformShown();
}

QMediaPlayer& OutputPlayer::mediaPlayer()
{
    // Made on the first play: the audio service is not woken, nor warned of
    // when the desktop has none, for a window whose outputs nobody plays.
    if (player_)
        return *player_;
    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(new QAudioOutput(player_));
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &OutputPlayer::showPlaybackState);
    connect(player_, &QMediaPlayer::errorOccurred, this, &OutputPlayer::showPlaybackError);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &OutputPlayer::applyPendingSeek);
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (playing_)
            showPosition(position);
    });
    return *player_;
}

void OutputPlayer::play()
{
    // A second play while playing does nothing, so it cannot restart the sound; togglePlay chooses
    // between play and stop.
    if (!output_ || playing_)
        return;
    playbackMessage_.clear();
    // Checked before the media player is touched, so a deleted file gives a message, not a media
    // error, and the player is not created for it.
    if (!files::Exists(output_->path)) {
        playbackMessage_ = FromUtf8(texts::kOutputFileMissing);
        refresh();
        return;
    }
    // Set before the player is created, so the signals that setSource and play may fire already
    // see a play in progress.
    playing_ = true;
    QMediaPlayer& player = mediaPlayer();
    player.setSource(QUrl::fromLocalFile(FromPath(output_->path)));
    // A seek must wait for the media to load; applyPendingSeek applies it once the status is
    // BufferedMedia.
    if (startAt_ > 0)
        pendingSeek_ = startAt_;
    player.play();
    // Shows the start point at once, before the media reports any position.
    showPosition(startAt_);
    refresh();
}

void OutputPlayer::stop()
{
    const bool wasPlaying = playing_;
    playing_ = false;
    pendingSeek_.reset();
    // The source goes too, so that nothing holds the file.
    if (player_) {
        player_->stop();
        player_->setSource(QUrl());
    }
    // A stop while nothing plays keeps a start point chosen on the waveform; after a real play the
    // next one starts from zero.
    if (wasPlaying) {
        startAt_ = 0;
        showPosition(0);
    }
    refresh();
}

void OutputPlayer::togglePlay()
{
    if (playing_)
        stop();
    else
        play();
}

// stop() clears playing_ before stopping the media, so the StoppedState it causes comes back here
// and does nothing.
void OutputPlayer::showPlaybackState(QMediaPlayer::PlaybackState state)
{
    // The end of the sound, or a stop the media came to by itself.
    if (state == QMediaPlayer::StoppedState && playing_)
        stop();
}

void OutputPlayer::applyPendingSeek(QMediaPlayer::MediaStatus status)
{
    // Any other status keeps the seek waiting; it is reset before setPosition, so it applies only
    // once.
    if (!pendingSeek_ || status != QMediaPlayer::BufferedMedia)
        return;
    const std::int64_t position = *pendingSeek_;
    pendingSeek_.reset();
    mediaPlayer().setPosition(position);
}

void OutputPlayer::showPlaybackError(QMediaPlayer::Error error)
{
    // Errors of a source already let go of say nothing of the output shown.
    if (error == QMediaPlayer::NoError || !output_ || !playing_)
        return;
    // Stopped first, which clears playing_ and releases the source, before the message is chosen.
    stop();
    // A file that the program's own decoder read whole needs a decoder
    // this system lacks.
    if (!files::Exists(output_->path))
        playbackMessage_ = FromUtf8(texts::kOutputFileMissing);
    else if (waveformStatus_ != WaveformStatus::Unreadable)
        playbackMessage_ = FromUtf8(texts::CannotPlayFormat(output_->format));
    else
        playbackMessage_ = FromUtf8(texts::kOutputCannotBePlayed);
    refresh();
}

void OutputPlayer::seek(double fraction)
{
    if (!output_)
        return;
    // fraction is the click's place along the strip: 0.25 of a 300,000 ms output gives 75,000 ms.
    const auto position =
        static_cast<std::int64_t>(fraction * static_cast<double>(lengthMilliseconds()));
    if (playing_) {
        // While the media is still loading, the click replaces the waiting target instead of
        // seeking media not yet buffered.
        if (pendingSeek_)
            pendingSeek_ = position;
        else
            mediaPlayer().setPosition(position);
    } else {
        // While stopped, a click only moves where the next play starts.
        startAt_ = position;
    }
    showPosition(position);
}

void OutputPlayer::showPosition(std::int64_t milliseconds)
{
    const std::int64_t length = lengthMilliseconds();
    // Clamped to the record's length, so the strip's fraction stays between 0 and 1; a length of 0
    // shows 0.
    position_ = std::clamp<std::int64_t>(milliseconds, 0, length);
    strip_->setPlayed(
        length > 0 ? static_cast<double>(position_) / static_cast<double>(length) : 0.0);
    time_->setText(timeText());
}

std::int64_t OutputPlayer::lengthMilliseconds() const
{
    if (!output_ || output_->sampleRate == 0)
        return 0;
    // Widened to 64 bits before multiplying by 1000: 13,230,000 samples at 44,100 Hz give 300,000
    // ms, truncated to whole milliseconds.
    return static_cast<std::int64_t>(
        std::uint64_t{output_->sampleCount} * 1000 / output_->sampleRate);
}

QString OutputPlayer::timeText() const
{
    if (!output_)
        return {};
    return MinutesSecondsOf(position_) + QStringLiteral(" / ") +
        MinutesSecondsOf(lengthMilliseconds());
}

QString OutputPlayer::message() const
{
    // A playback message, when there is one, is shown in place of the waveform's message.
    return playbackMessage_.isEmpty() ? waveformMessage_ : playbackMessage_;
}

void OutputPlayer::refresh()
{
    const QString text = playing_ ? QStringLiteral("Stop") : QStringLiteral("Play");
    button_->setText(text);
    button_->setAccessibleName(text);
    button_->setIcon(playing_ ? stopIcon_ : playIcon_);
    button_->setToolTip(
        playing_ ? QStringLiteral("Stop playing (Space)") : QStringLiteral("Play here (Space)"));
    button_->setEnabled(output_.has_value());
    strip_->setMessage(message());
    if (output_) {
        showPosition(position_);
    } else {
        strip_->setPlayed(-1);
        time_->setText(QString());
    }
}

void OutputPlayer::takeSpaceFrom(QWidget& widget)
{
    widget.installEventFilter(this);
}

bool OutputPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // Space is taken from the watched widget only while an output is loaded; otherwise it reaches
    // that widget as usual.
    if (IsSpace(*event) && output_) {
        togglePlay();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OutputPlayer::keyPressEvent(QKeyEvent* event)
{
    // The player's own parts take Space even without an output; play then returns at once.
    if (IsSpace(*event)) {
        togglePlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace wavelory::qt
