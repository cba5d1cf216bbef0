#pragma once

#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

// The program's own look: its artwork, drawn from the SVG files it ships,
// and the few style choices that make the window feel like one piece.
namespace wavelory::qt {

// Registers the artwork and the help page. The resources live in a static
// library, and a program linked with it keeps them only when it asks for
// them by name; call once before the first window.
void LoadResources();

// The icon ":/icons/<name>.svg", sharp at every size a menu or button uses.
QIcon SvgIcon(const QString& name);
// An SVG resource drawn at `size` device-independent pixels.
QPixmap RenderSvg(const QString& resource, QSize size, qreal devicePixelRatio = 1.0);

// The main window's style sheet: the command buttons, the caption buttons,
// the link button and the lists over the background.
QString MainWindowStyleSheet();

// Tooltips come up after 300 ms, sooner than the toolkit's default, so the
// skinned buttons explain themselves quickly.
class WaveloryStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace wavelory::qt
