#pragma once

#include <QPointer>
#include <QTextBrowser>

namespace wavelory::qt {

// The help page, shown in a window of its own titled "Wavelory Help". The
// page ships inside the program, so it opens even without a browser.
class HelpWindow final : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
};

// Keeps at most one help window: asking again brings the open one to the
// front instead of opening a second.
class HelpViewer {
public:
    HelpViewer() = default;
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;
    ~HelpViewer() { close(); }

    // Help Topics.
    void show();
    // The first start shows the help filling the screen.
    void showMaximized();
    void close();
    HelpWindow* window() const { return window_; }

private:
    bool raiseOpenWindow();

    QPointer<HelpWindow> window_;
};

} // namespace wavelory::qt
