/*
 * Draws a sound's peaks scaled to the widget, a played part and play line, and an optional
 * message, and turns left-button presses and drags into seekRequested fractions. Each setter
 * stores its value and calls update(), and paintEvent reads all three fields afresh each time. A
 * negative played_ means no play position. A non-empty message dims every peak and hides the play
 * line.
 */
#include "app/qt/WaveformStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace wavelory::qt {

namespace {

// Tall enough for quiet passages to show as more than a line, and for a
// message of two lines.
constexpr int kTextLines = 3;
// The smallest width; the preferred width is four times it, 256 pixels.
constexpr int kLeastWidth = 64;
// The peaks of what is still to play, and of everything under a message.
constexpr qreal kUnplayedOpacity = 0.55;
constexpr qreal kDimmedOpacity = 0.2;
// Peaks are divided by this, so a peak of 32768 reaches the full half-height.
constexpr qreal kFullScale = 32768.0;

} // namespace

WaveformStrip::WaveformStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("waveform"));
    setAccessibleName(QStringLiteral("Waveform"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

void WaveformStrip::setPeaks(std::vector<WaveformPeak> peaks)
{
    peaks_ = std::move(peaks);
    update();
}

void WaveformStrip::setMessage(const QString& message)
{
    if (message == message_)
        return;
    message_ = message;
    setAccessibleDescription(message);
    setToolTip(message);
    update();
}

void WaveformStrip::setPlayed(double fraction)
{
    // Every negative value becomes -1 and values above 1 become 1, so -0.3 after -1 compares equal
    // and skips the repaint.
    const double played = fraction < 0 ? -1 : std::min(fraction, 1.0);
    if (played == played_)
        return;
    played_ = played;
    update();
}

QSize WaveformStrip::sizeHint() const
{
    // With a font height of 16 the hint is 256 by 48.
    return {4 * kLeastWidth, kTextLines * fontMetrics().height()};
}

QSize WaveformStrip::minimumSizeHint() const
{
    return {kLeastWidth, fontMetrics().height()};
}

double WaveformStrip::fractionAt(double x) const
{
    // Width 200: x 50 gives 0.25, x -10 clamps to 0; a zero width returns 0 instead of dividing by
    // zero.
    return width() > 0 ? std::clamp(x / width(), 0.0, 1.0) : 0.0;
}

void WaveformStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit seekRequested(fractionAt(event->position().x()));
}

void WaveformStrip::mouseMoveEvent(QMouseEvent* event)
{
    // A move seeks only while the left button is held, so hovering never moves the play position.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    emit seekRequested(fractionAt(event->position().x()));
}

void WaveformStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    const QRect area = rect();
    painter.fillRect(area, colors.color(QPalette::Base));
    const double middle = area.height() / 2.0;
    // Half the height less a pixel, at least 1, so a full-scale peak stops just inside the border.
    const double reach = std::max(1.0, middle - 1);
    const int width = area.width();
    // The pixel column where the played part ends: 0.5 of 300 pixels gives 150.
    const int playedX =
        played_ < 0 ? -1 : static_cast<int>(std::lround(played_ * static_cast<double>(width)));
    const bool dimmed = !message_.isEmpty();
    const QColor ink = colors.color(QPalette::Text);
    const QColor mark = colors.color(QPalette::Highlight);

    if (peaks_.empty()) {
        painter.setOpacity(kUnplayedOpacity);
        painter.fillRect(QRectF(0, middle - 0.5, width, 1), ink);
    } else {
        // Each pixel column shows the peaks of the columns under it.
        const std::size_t count = peaks_.size();
        for (int x = 0; x < width; ++x) {
            // With 1000 peaks over 250 pixels, column 0 covers peaks 0 to 3. With 100 peaks over
            // 300 pixels, columns 0, 1 and 2 each show peak 0, because end is forced at least one
            // past first.
            const std::size_t first = count * static_cast<std::size_t>(x) / width;
            const std::size_t end =
                std::max(first + 1, count * static_cast<std::size_t>(x + 1) / width);
            // Starting both at 0 keeps every bar across the centre line.
            int low = 0;
            int high = 0;
            for (std::size_t i = first; i < std::min(end, count); ++i) {
                low = std::min<int>(low, peaks_[i].low);
                high = std::max<int>(high, peaks_[i].high);
            }
            // Larger values sit higher: height 100 gives middle 50 and reach 49, so a high of
            // 16384 puts top at 25.5.
            const double top = middle - high / kFullScale * reach;
            const double bottom = middle - low / kFullScale * reach;
            const bool played = x < playedX;
            painter.setOpacity(dimmed ? kDimmedOpacity : played ? 1.0 : kUnplayedOpacity);
            painter.fillRect(QRectF(x, top, 1, std::max(1.0, bottom - top)), played ? mark : ink);
        }
    }

    painter.setOpacity(1.0);
    if (playedX >= 0 && !dimmed)
        painter.fillRect(QRect(std::min(playedX, width - 1), 0, 1, area.height()), mark);
    if (dimmed) {
        painter.setPen(ink);
        painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, message_);
    }
    painter.setPen(colors.color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    // The border is drawn last, over the peaks; trimming a pixel keeps the one-pixel pen inside
    // the widget.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

} // namespace wavelory::qt
