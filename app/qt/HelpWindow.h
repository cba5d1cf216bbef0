#pragma once

#include <QPointer>
#include <QTextBrowser>

namespace wavelory::qt {

// The help page, shown in a window of its own titled "Wavelory Help". The
// page ships inside the program, so it opens even without a browser. Under
// a dark palette the page takes dark colours.
class HelpWindow final : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Whether the page shows in its dark colours.
    bool isDark() const { return dark_; }
    // The size that shows the page at a comfortable line length, as tall as
    // the page asks, within `room`.
    QSize pageSize(const QSize& room) const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void changeEvent(QEvent* event) override;

private:
    // Loads the page again in its new colours, where it was scrolled to.
    void restyle();

    bool dark_ = false;
};

// Where the help window goes: beside `main` on the side with room for
// `size`, else where it covers `main` least, always within `screen`.
QRect HelpPlacement(const QRect& main, const QSize& size, const QRect& screen);

// Keeps at most one help window: asking again brings the open one to the
// front instead of opening a second.
class HelpViewer {
public:
    HelpViewer() = default;
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;
    ~HelpViewer() { close(); }

    // Help Topics: a new window is sized to its page and placed beside
    // `beside` (where given).
    void show(const QWidget* beside = nullptr);
    void close();
    HelpWindow* window() const { return window_; }

private:
    bool raiseOpenWindow();

    QPointer<HelpWindow> window_;
};

} // namespace wavelory::qt
