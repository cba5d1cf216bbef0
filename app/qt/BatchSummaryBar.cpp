/*
 * A frame that holds an icon, a one-line text that shrinks to fit, two link-styled buttons and a
 * dismiss button. showSummary and showMessage each replace the content and go through showText,
 * which stores the full line, shows the bar and fits the line. resizeEvent fits the line again, so
 * the text always follows the current width. hasSummary_ tells whether summary_ is valid, so
 * summary() returns nullptr after a message.
 */
#include "app/qt/BatchSummaryBar.h"

#include "app/Texts.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/StatusLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

namespace wavelory::qt {

namespace {

constexpr int kIconSize = 16;

// The state that stands for the whole batch: the worst that happened.
SourceState StateOfBatch(const BatchSummary& summary)
{
    // The checks run worst first: one failure with two cancellations yields Failed, and a stop
    // reason alone counts as a failure.
    if (summary.failed > 0 || !summary.stopReason.empty())
        return SourceState::Failed;
    if (summary.damaged > 0)
        return SourceState::Partial;
    if (summary.cancelled > 0)
        return SourceState::Cancelled;
    return SourceState::Converted;
}

// A button that reads as a link of the line: flat, underlined, in the
// palette's link colour as it is when drawn, so that it follows the palette
// however the window restyles.
class LinkButton final : public QPushButton {
public:
    LinkButton(const QString& text, QWidget* parent)
        : QPushButton(text, parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The link colour is read from the palette at each paint, so a palette change shows on the
        // next repaint.
        option.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::Link));
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

} // namespace

BatchSummaryBar::BatchSummaryBar(QWidget* parent)
    : QFrame(parent)
    , icon_(new QLabel(this))
    , line_(new QLabel(this))
    , showFolder_(new LinkButton(QStringLiteral("Show folder"), this))
    , details_(new LinkButton(QStringLiteral("Details"), this))
    , close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("summaryBar"));
    setAccessibleName(QStringLiteral("Batch summary"));
    setFrameShape(QFrame::StyledPanel);
    // The list's own background, light or dark as the palette is.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    icon_->setFixedSize(kIconSize, kIconSize);
    line_->setTextFormat(Qt::PlainText);
    // A narrow window shortens the line rather than growing for it.
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    close_->setIcon(SvgIcon(QStringLiteral("dismiss")));
    close_->setIconSize(QSize(12, 12));
    close_->setAutoRaise(true);
    close_->setToolTip(QStringLiteral("Dismiss"));
    close_->setAccessibleName(close_->toolTip());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->setSpacing(6);
    row->addWidget(icon_);
    row->addWidget(line_, 1);
    row->addWidget(showFolder_);
    row->addWidget(details_);
    row->addWidget(close_);

    connect(showFolder_, &QPushButton::clicked, this, &BatchSummaryBar::showFolderRequested);
    connect(details_, &QPushButton::clicked, this, &BatchSummaryBar::detailsRequested);
    // The bar is hidden before dismissed is emitted, so receivers already see it hidden.
    connect(close_, &QToolButton::clicked, this, [this] {
        hide();
        emit dismissed();
    });
    hide();
}

void BatchSummaryBar::showSummary(const BatchSummary& summary)
{
    summary_ = summary;
    hasSummary_ = true;
    setIcon(StatusIconName(StateOfBatch(summary)));
    // Show folder appears only when the summary names a first output.
    showFolder_->setVisible(!summary.firstOutput.empty());
    details_->setVisible(!summary.problems.empty() || !summary.stopReason.empty());
    showText(FromUtf8(texts::BatchSummaryLine(summary)));
}

void BatchSummaryBar::showMessage(const QString& text)
{
    // The old summary is cleared so that summary() cannot return stale data under a message.
    summary_ = {};
    hasSummary_ = false;
    setIcon(StatusIconName(SourceState::Partial));
    showFolder_->hide();
    details_->hide();
    showText(text);
}

void BatchSummaryBar::setIcon(const QString& name)
{
    iconName_ = name;
    // The icon name becomes a resource path under :/icons/, rendered at the bar's pixel ratio.
    icon_->setPixmap(RenderSvg(QStringLiteral(":/icons/%1.svg").arg(name),
        QSize(kIconSize, kIconSize), devicePixelRatioF()));
}

void BatchSummaryBar::showText(const QString& text)
{
    text_ = text;
    // show() comes before fitText, which shortens the line to the label's current width.
    show();
    fitText();
}

void BatchSummaryBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Each resize shortens the line again from the full text_, so widening the bar gets back what
    // was cut off.
    fitText();
}

void BatchSummaryBar::fitText()
{
    // The layout has given the line its width by now.
    const QString shown = line_->fontMetrics().elidedText(text_, Qt::ElideRight, line_->width());
    line_->setText(shown);
    // The tooltip is set only when the line was shortened, and cleared otherwise.
    line_->setToolTip(shown == text_ ? QString() : text_);
}

} // namespace wavelory::qt
