#pragma once

#include <QLabel>

namespace wavelory::qt {

class Dialogs;
class Shell;

// A label that opens its address when clicked, shows itself visited after
// it opened, and tells the user why when it could not.
class LinkLabel final : public QLabel {
    Q_OBJECT

public:
    LinkLabel(const QString& text, const QString& url, Shell& shell, Dialogs& dialogs,
        QWidget* parent = nullptr);

    bool visited() const { return visited_; }
    // What a click does.
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    QString url_;
    Shell& shell_;
    Dialogs& dialogs_;
    bool visited_ = false;
};

} // namespace wavelory::qt
