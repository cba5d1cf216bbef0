/*
 * Builds a modal form from a WindowOptions value, lets the user change it, and reads it back
 * through options(). The constructor first lays out the widgets, then loads each field from the
 * given options, then connects the signals and calls updateStates once, so the folder field,
 * Browse and OK start out matching what was loaded. updateStates runs again on each toggle of the
 * one-folder choice and on each edit of the folder text. browseForOutputFolder writes a chosen
 * folder into the field and selects the one-folder choice, which fires updateStates in turn.
 * Nothing is stored here: the caller reads options() after the dialog is accepted.
 */
#include "app/qt/OptionsDialog.h"

#include "app/qt/Dialogs.h"
#include "app/qt/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace wavelory::qt {

namespace {

// Room for a usual path without scrolling, in characters of the dialog's
// font.
constexpr int kFolderFieldChars = 48;

// Sets the object name and hands the same pointer back, so a widget can be made, named and stored
// in one expression.
template <class Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

OptionsDialog::OptionsDialog(const WindowOptions& options, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    nextToSource_ =
        Named(new QRadioButton(QStringLiteral("Next to each &source file")), "nextToSourceButton");
    oneFolder_ = Named(new QRadioButton(QStringLiteral("All in &one folder:")), "oneFolderButton");
    outputFolder_ = Named(new QLineEdit, "outputFolderEdit");
    // The width is the font's average character width times kFolderFieldChars: an average of 7
    // pixels gives 336 pixels, and a larger font gives a wider field.
    outputFolder_->setMinimumWidth(
        outputFolder_->fontMetrics().averageCharWidth() * kFolderFieldChars);
    browse_ = Named(new QPushButton(QStringLiteral("Browse...")), "browseButton");
    // Without auto-default, Browse does not become the default button when it has the focus, so
    // Enter is not taken by the folder browser.
    browse_->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    // The field lines up under its button's text, not under the circle.
    folderRow->addSpacing(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
        style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    folderRow->addWidget(outputFolder_, 1);
    folderRow->addWidget(browse_);
    auto* places = Named(new QGroupBox(QStringLiteral("Save the outputs")), "placeGroup");
    auto* placeColumn = new QVBoxLayout(places);
    placeColumn->addWidget(nextToSource_);
    placeColumn->addWidget(oneFolder_);
    placeColumn->addLayout(folderRow);

    numbers_ = Named(
        new QRadioButton(QStringLiteral("By &number: movie_001, movie_002...")), "numbersButton");
    symbols_ =
        Named(new QRadioButton(QStringLiteral("By the movie's s&ymbol names, where it has them")),
            "symbolsButton");
    auto* names = Named(new QGroupBox(QStringLiteral("Name the event sounds")), "namingGroup");
    auto* nameColumn = new QVBoxLayout(names);
    nameColumn->addWidget(numbers_);
    nameColumn->addWidget(symbols_);

    mp3Bitrate_ = Named(new QComboBox, "mp3BitrateBox");
    // Item 0 carries data 0 for the automatic rate; every other item carries its kbit/s, which
    // options() reads back unchanged.
    mp3Bitrate_->addItem(QStringLiteral("Automatic (by source rate)"), 0);
    for (const int kbps : Mp3BitrateChoices())
        mp3Bitrate_->addItem(QString::number(kbps) + QStringLiteral(" kbit/s"), kbps);
    auto* bitrateLabel = Named(new QLabel(QStringLiteral("MP3 &bitrate:")), "mp3BitrateLabel");
    bitrateLabel->setBuddy(mp3Bitrate_);
    auto* bitrateRow = new QHBoxLayout;
    bitrateRow->addWidget(bitrateLabel);
    bitrateRow->addWidget(mp3Bitrate_);
    bitrateRow->addStretch();

    showOutputFolder_ =
        Named(new QCheckBox(QStringLiteral("Show the output folder when a batch ends")),
            "showOutputFolderBox");

    buttons_ = Named(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "dialogButtons");
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(places);
    column->addWidget(names);
    column->addLayout(bitrateRow);
    column->addWidget(showOutputFolder_);
    column->addStretch();
    column->addWidget(buttons_);

    (options.place == OutputPlace::OneFolder ? oneFolder_ : nextToSource_)->setChecked(true);
    // Shown with the platform's separators; options() turns them back with fromNativeSeparators
    // before converting the text to a path.
    outputFolder_->setText(QDir::toNativeSeparators(FromPath(options.outputFolder)));
    (options.naming == OutputNaming::Symbols ? symbols_ : numbers_)->setChecked(true);
    // A bitrate no longer offered shows as the table's.
    mp3Bitrate_->setCurrentIndex(std::max(0, mp3Bitrate_->findData(options.mp3Kbps)));
    showOutputFolder_->setChecked(options.showOutputFolder);

    // Connected only after the fields are filled, so loading them fires nothing; the direct call
    // below sets the first state instead.
    connect(oneFolder_, &QRadioButton::toggled, this, &OptionsDialog::updateStates);
    connect(outputFolder_, &QLineEdit::textChanged, this, &OptionsDialog::updateStates);
    connect(browse_, &QPushButton::clicked, this, &OptionsDialog::browseForOutputFolder);
    updateStates();
}

WindowOptions OptionsDialog::options() const
{
    WindowOptions options;
    options.place = oneFolder_->isChecked() ? OutputPlace::OneFolder : OutputPlace::NextToSource;
    // Trimmed, so spaces typed or pasted around the path are not stored; updateStates checks the
    // same trimmed text.
    options.outputFolder = ToPath(QDir::fromNativeSeparators(outputFolder_->text().trimmed()));
    options.naming = symbols_->isChecked() ? OutputNaming::Symbols : OutputNaming::Numbers;
    options.showOutputFolder = showOutputFolder_->isChecked();
    // 0 for Automatic, otherwise the item's kbit/s.
    options.mp3Kbps = mp3Bitrate_->currentData().toInt();
    return options;
}

void OptionsDialog::browseForOutputFolder()
{
    const std::optional<QString> chosen = dialogs_.browseForFolder(
        this, QStringLiteral("Please choose the folder for the outputs:"), outputFolder_->text());
    // A cancelled browse leaves both the field and the place choice as they were.
    if (!chosen)
        return;
    outputFolder_->setText(QDir::toNativeSeparators(*chosen));
    // A chosen folder implies saving into one folder; checking the button toggles it, which reruns
    // updateStates and enables the field and OK.
    oneFolder_->setChecked(true);
}

void OptionsDialog::updateStates()
{
    // The field and Browse matter only for the one-folder place. OK is blocked only while that
    // place is chosen with an empty or relative folder text, such as "out".
    const bool oneFolder = oneFolder_->isChecked();
    outputFolder_->setEnabled(oneFolder);
    browse_->setEnabled(oneFolder);
    // A folder relative to wherever the program was started is no place to
    // look for outputs.
    buttons_->button(QDialogButtonBox::Ok)
        ->setEnabled(!oneFolder || QDir::isAbsolutePath(outputFolder_->text().trimmed()));
}

} // namespace wavelory::qt
