#pragma once

#include "app/WindowOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wavelory::qt {

class Dialogs;

// Where outputs go, how event sounds are named, the bitrate of MP3 outputs
// and whether the file manager shows the outputs after a batch. It only
// edits its fields; the caller stores and applies them when the user
// accepts.
class OptionsDialog final : public QDialog {
    Q_OBJECT

public:
    OptionsDialog(const WindowOptions& options, Dialogs& dialogs, QWidget* parent = nullptr);

    // What the fields say.
    WindowOptions options() const;

private:
    void browseForOutputFolder();
    void updateStates();

    Dialogs& dialogs_;
    QRadioButton* nextToSource_;
    QRadioButton* oneFolder_;
    QLineEdit* outputFolder_;
    QPushButton* browse_;
    QRadioButton* numbers_;
    QRadioButton* symbols_;
    QComboBox* mp3Bitrate_; // each item's data is its kbit/s, 0 for the table's
    QCheckBox* showOutputFolder_;
    QDialogButtonBox* buttons_;
};

} // namespace wavelory::qt
