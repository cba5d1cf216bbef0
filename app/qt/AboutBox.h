#pragma once

#include <QDialog>

namespace wavelory::qt {

class Dialogs;
class Shell;

// The program's name and version, the update check, Tell a Friend, and
// links to the homepage and to support.
class AboutBox final : public QDialog {
    Q_OBJECT

public:
    AboutBox(Shell& shell, Dialogs& dialogs, QWidget* parent = nullptr);
};

} // namespace wavelory::qt
