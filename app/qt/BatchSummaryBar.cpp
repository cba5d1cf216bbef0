#include "app/qt/BatchSummaryBar.h"

#include "app/Texts.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/StatusLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace wavelory::qt {

namespace {

constexpr int kIconSize = 16;

// The state that stands for the whole batch: the worst that happened.
SourceState StateOfBatch(const BatchSummary& summary)
{
    if (summary.failed > 0 || !summary.stopReason.empty())
        return SourceState::Failed;
    if (summary.damaged > 0)
        return SourceState::Partial;
    if (summary.cancelled > 0)
        return SourceState::Cancelled;
    return SourceState::Converted;
}

} // namespace

BatchSummaryBar::BatchSummaryBar(QWidget* parent)
    : QFrame(parent)
    , icon_(new QLabel(this))
    , text_(new QLabel(this))
    , showFolder_(new QPushButton(QStringLiteral("Show folder"), this))
    , details_(new QPushButton(QStringLiteral("Details"), this))
    , close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("summaryBar"));
    setAccessibleName(QStringLiteral("Batch summary"));
    setFrameShape(QFrame::StyledPanel);
    // The list's own background, light or dark as the palette is.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    icon_->setFixedSize(kIconSize, kIconSize);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A narrow window cuts the line short rather than growing for it.
    text_->setMinimumWidth(0);
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    close_->setIcon(SvgIcon(QStringLiteral("dismiss")));
    close_->setIconSize(QSize(12, 12));
    close_->setAutoRaise(true);
    close_->setToolTip(QStringLiteral("Dismiss"));
    close_->setAccessibleName(close_->toolTip());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->setSpacing(6);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    row->addWidget(showFolder_);
    row->addWidget(details_);
    row->addWidget(close_);

    connect(showFolder_, &QPushButton::clicked, this, &BatchSummaryBar::showFolderRequested);
    connect(details_, &QPushButton::clicked, this, &BatchSummaryBar::detailsRequested);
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
    showFolder_->setVisible(!summary.firstOutput.empty());
    details_->setVisible(!summary.problems.empty() || !summary.stopReason.empty());
    showText(FromUtf8(texts::BatchSummaryLine(summary)));
}

void BatchSummaryBar::showMessage(const QString& text)
{
    summary_ = {};
    hasSummary_ = false;
    setIcon(StatusIconName(SourceState::Partial));
    showFolder_->hide();
    details_->hide();
    showText(text);
}

QString BatchSummaryBar::text() const
{
    return text_->text();
}

void BatchSummaryBar::setIcon(const QString& name)
{
    iconName_ = name;
    icon_->setPixmap(SvgIcon(name).pixmap(kIconSize, kIconSize));
}

void BatchSummaryBar::showText(const QString& text)
{
    text_->setText(text);
    // Whole in its tooltip, when a narrow window cuts it.
    text_->setToolTip(text);
    show();
}

} // namespace wavelory::qt
