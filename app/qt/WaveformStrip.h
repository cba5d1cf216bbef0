#pragma once

#include "core/transcode/WaveformPeaks.h"

#include <QWidget>
#include <vector>

namespace wavelory::qt {

// A sound's peaks across a strip, from its start on the left to its end on
// the right, in the palette's colours so that it reads in light and dark
// palettes alike: the part played in the highlight colour up to a line at
// the play position. A message, when there is one, is said across it.
class WaveformStrip final : public QWidget {
    Q_OBJECT

public:
    explicit WaveformStrip(QWidget* parent = nullptr);

    // The peaks to draw; none for a flat line.
    void setPeaks(std::vector<WaveformPeak> peaks);
    const std::vector<WaveformPeak>& peaks() const { return peaks_; }
    // Said across the strip, over the peaks dimmed; empty for none.
    void setMessage(const QString& message);
    const QString& message() const { return message_; }
    // How much of the sound is played, from 0 to 1; below 0 for no play
    // position at all.
    void setPlayed(double fraction);
    double played() const { return played_; }

    // Two lines of text high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Pressed or dragged on, at `fraction` of the way across (0 to 1).
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double fractionAt(double x) const;

    std::vector<WaveformPeak> peaks_;
    QString message_;
    double played_ = -1;
};

} // namespace wavelory::qt
