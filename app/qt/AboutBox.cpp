#include "app/qt/AboutBox.h"

#include "app/Texts.h"
#include "app/WebAddresses.h"
#include "app/qt/LinkLabel.h"
#include "app/qt/QtText.h"
#include "app/qt/WebActions.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace wavelory::qt {

namespace {

constexpr int kIconSize = 64;

// The program's icon, drawn sharp for the screen's pixel ratio; empty while
// the artwork is missing.
QPixmap AppIcon(qreal pixelRatio)
{
    // The artwork comes from the Qt resource system; if it cannot be loaded, the renderer is
    // invalid and the label gets an empty pixmap, which shows nothing.
    QSvgRenderer renderer(QStringLiteral(":/icons/wavelory.svg"));
    if (!renderer.isValid())
        return {};
    // The backing store is the logical size times the ratio, for example 128x128 at a ratio of
    // 2.0, while setDevicePixelRatio keeps it laid out as 64x64.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new QPixmap's contents are undefined, so it is cleared before the artwork is painted over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, kIconSize, kIconSize));
    return pixmap;
}

QLabel* AddText(QVBoxLayout& column, const QString& name, const QString& text)
{
    // The label is created without a parent and is adopted by the dialog once its layout is
    // installed on the dialog.
    auto* label = new QLabel(text);
    label->setObjectName(name);
    // Plain text keeps any markup-like characters in the shown strings from being read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    column.addWidget(label);
    return label;
}

QPushButton* MakeButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

} // namespace

AboutBox::AboutBox(Shell& shell, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + FromUtf8(texts::kAppTitle));
    setModal(true);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setPixmap(AppIcon(devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    QLabel* name = AddText(*text, QStringLiteral("appName"), FromUtf8(texts::kAppTitle));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // The name is shown at 1.6 times the default size, for example 10 pt becomes 16 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    name->setFont(nameFont);
    AddText(*text, QStringLiteral("versionLine"), FromUtf8(texts::kVersionLine));
    text->addSpacing(8);
    AddText(*text, QStringLiteral("description"),
        QStringLiteral("Saves the sound of Flash movies and videos as MP3 or WAV files."));
    AddText(*text, QStringLiteral("copyright"),
        QStringLiteral("Copyright \u00A9 2026 Wavelory developers"));
    text->addSpacing(8);

    auto* homepage = new LinkLabel(
        QStringLiteral("Visit Wavelory Homepage"), FromUtf8(web::kHomepage), shell, dialogs);
    homepage->setObjectName(QStringLiteral("homepageLink"));
    text->addWidget(homepage);
    auto* feedback = new LinkLabel(
        QStringLiteral("Feedback and Support"), FromUtf8(web::FeedbackMailUrl()), shell, dialogs);
    feedback->setObjectName(QStringLiteral("feedbackLink"));
    text->addWidget(feedback);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    QPushButton* checkUpdates =
        MakeButton(QStringLiteral("checkUpdatesButton"), QStringLiteral("&Check for Updates"));
    QPushButton* tellFriend =
        MakeButton(QStringLiteral("tellFriendButton"), QStringLiteral("Tell a Friend"));
    QPushButton* ok = MakeButton(QStringLiteral("okButton"), QStringLiteral("OK"));
    // Enter always means OK, whichever button has the focus.
    checkUpdates->setAutoDefault(false);
    tellFriend->setAutoDefault(false);
    ok->setDefault(true);
    // Only the Shell's address is captured; the update check and Tell a Friend act through it
    // after the click.
    connect(checkUpdates, &QPushButton::clicked, this,
        [shell = &shell] { CheckLatestVersion(*shell); });
    connect(tellFriend, &QPushButton::clicked, this, [shell = &shell] { TellAFriend(*shell); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkUpdates);
    buttons->addWidget(tellFriend);
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // OK has the focus at first, matching its role as the default button.
    ok->setFocus();
}

} // namespace wavelory::qt
