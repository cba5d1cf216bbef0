#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QRect>
#include <QString>
#include <array>

class QPainter;
class QPalette;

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

// The skin comes light, and dark for dark desktops: the lists take the
// desktop's palette, and the skin around them should agree with it.
enum class SkinVariant { Light, Dark };

// The variant that agrees with `palette`: dark when its window colour is.
SkinVariant SkinVariantFor(const QPalette& palette);

// The main window's style sheet: the command buttons, the caption buttons,
// the link button and the lists over the background. It sets no font sizes:
// those follow the desktop's font (below).
QString MainWindowStyleSheet(SkinVariant variant = SkinVariant::Light);

// The command buttons' and the lists' fonts, a little smaller than the
// desktop's font `base`, in the proportions the skin was drawn with.
QFont CommandButtonFont(const QFont& base);
QFont ListFont(const QFont& base);

// Where the backdrop's parts go in the main window: the header band's
// height, the side column's width, the room of the column's artwork and the
// two lists and the player, which stand on panels (none for an empty one).
struct BackdropPlacement {
    int headerHeight = 0;
    int sideWidth = 0;
    QRect artwork;
    std::array<QRect, 3> lists{};
};

// The main window's background at any size. The header's artwork is drawn
// at its own size; the side column's at its own size at the foot of its
// room, scaled down where the room is shorter; the body, the column and the
// panels fill whatever room the window has.
class Backdrop {
public:
    void paint(QPainter& painter, const QRect& window, const BackdropPlacement& placement,
        SkinVariant variant);

private:
    QPixmap header_;
    QPixmap side_;
    SkinVariant variant_ = SkinVariant::Light;
    qreal devicePixelRatio_ = 0;
};

// Tooltips come up after 300 ms, sooner than the toolkit's default, so the
// skinned buttons explain themselves quickly.
class WaveloryStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace wavelory::qt
