/*
 * Gives the main window its own look. It registers the shipped resources, renders SVG resources
 * into pixmaps at a device pixel ratio, builds the style sheet, and scales fonts from the
 * desktop's font in the proportions the skin was drawn with. SkinVariantFor picks Light or Dark
 * from a palette; the caller passes that variant on to MainWindowStyleSheet and Backdrop::paint.
 * Backdrop caches its two artwork pixmaps and renders them again only when the variant or the
 * pixel ratio changes, then fills the body, column, panels, header band and frame at whatever size
 * the window has. WaveloryStyle passes every style hint through except the tooltip delay.
 */
#include "app/qt/Skin.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <algorithm>

// Outside any namespace, as the resource compiler's registration asks.
static void RegisterResources()
{
    Q_INIT_RESOURCE(wavelory);
}

namespace wavelory::qt {

void LoadResources()
{
    // Goes through the file-level helper, since the registration macro has to be used outside any
    // namespace.
    RegisterResources();
}

QPixmap RenderSvg(const QString& resource, QSize size, qreal devicePixelRatio)
{
    // Holds size times the ratio in device pixels: 24×24 at ratio 2 gives 48×48, and setting the
    // ratio below makes it lay out as 24×24 again.
    QPixmap pixmap(size * devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared so that the artwork's transparent
    // parts stay transparent.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter is ended before the pixmap's ratio is changed and the pixmap is returned.
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon SvgIcon(const QString& name)
{
    const QString resource = QStringLiteral(":/icons/%1.svg").arg(name);
    QIcon icon;
    // Each size is rendered at ratio 1, and QIcon picks the pixmap nearest to the size that is
    // asked for.
    for (const int size : {16, 20, 24, 32, 48, 64})
        icon.addPixmap(RenderSvg(resource, QSize(size, size)));
    return icon;
}

QString MainWindowStyleSheet(SkinVariant variant)
{
    QString sheet = QStringLiteral(R"css(
QPushButton#command {
    color: #ffffff;
    text-align: left;
    padding-left: 3px;
    border: 1px solid #0c3547;
    border-radius: 5px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c7590, stop:1 #12506a);
}
QPushButton#command:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2389a8, stop:1 #16607f);
}
QPushButton#command:pressed {
    background: #0c3547;
}
QPushButton#command:disabled {
    color: #a9c4cd;
    background: #4f7d8c;
    border-color: #46707e;
}
QPushButton#caption {
    border: none;
    border-radius: 3px;
    background: transparent;
}
QPushButton#caption:hover {
    background: rgba(255, 255, 255, 40);
}
QPushButton#caption:pressed {
    background: rgba(255, 255, 255, 80);
}
QPushButton#link {
    border: none;
    background: transparent;
    color: #1c7590;
    text-decoration: underline;
}
QPushButton#link:hover {
    color: #e08a1e;
}
/* Focus the keyboard user finds at a glance: a light ring on the teal
   buttons and the dark header; the link, whose text fills it, turns dark. */
QPushButton#command:focus {
    border: 2px solid #ffd24a;
    padding-left: 2px;
}
QPushButton#caption:focus {
    border: 2px solid #ffd24a;
}
QPushButton#link:focus {
    color: #ffffff;
    background: #0c3547;
    border-radius: 3px;
}
/* The lists show which of them has the focus, as Del acts on that one; the
   padding keeps the rows in place when the border grows. */
QTreeView {
    border: 1px solid #9fb9c3;
    padding: 1px;
}
QTreeView:focus {
    border: 2px solid #1c7590;
    padding: 0px;
}
)css");
    // On the dark column the link takes a lighter teal; the buttons keep
    // theirs, and the lists take the palette in both variants.
    if (variant == SkinVariant::Dark) {
        // Appended after the base rules, so for the same selectors these later rules win over the
        // light link colours.
        sheet += QStringLiteral(R"css(
QPushButton#link {
    color: #6cc4dd;
}
QPushButton#link:hover {
    color: #f0a04a;
}
)css");
    }
    return sheet;
}

SkinVariant SkinVariantFor(const QPalette& palette)
{
    // The palette decides rather than the desktop's colour scheme: the lists
    // draw with the palette, and a desktop's dark scheme reaches the palette
    // through its platform theme.
    return palette.color(QPalette::Window).lightness() < 128 ? SkinVariant::Dark
                                                             : SkinVariant::Light;
}

namespace {

// The skin was drawn for the toolkit's usual 9-point font, with the
// buttons at 7.5 points and the lists at 8.
constexpr qreal kSkinBasePoints = 9.0;
constexpr qreal kCommandPoints = 7.5;
constexpr qreal kListPoints = 8.0;

QFont ScaledFont(const QFont& base, qreal factor)
{
    QFont font = base;
    // QFontInfo reports the size of the font actually matched, so a base font set in pixels still
    // gets a point size; a 10-point base gives 10 × 7.5 / 9 ≈ 8.33 points for the buttons.
    font.setPointSizeF(QFontInfo(base).pointSizeF() * factor);
    return font;
}

} // namespace

QFont CommandButtonFont(const QFont& base)
{
    return ScaledFont(base, kCommandPoints / kSkinBasePoints);
}

QFont ListFont(const QFont& base)
{
    // A 9-point base gives exactly 8 points, and a 12-point base gives about 10.67.
    return ScaledFont(base, kListPoints / kSkinBasePoints);
}

namespace {

// The artwork's own sizes, and where the side column's sits above the link.
constexpr QSize kHeaderArtSize(627, 52);
constexpr QSize kSideArtSize(131, 150);
// Scaled smaller than this, the artwork says nothing: the room stays empty.
constexpr int kSideArtLeastHeight = 48;
// The header band's height without the accent line under it.
constexpr int kBandHeight = 50;

// The colours of what the backdrop fills.
struct SkinColors {
    QColor bodyTop;
    QColor bodyBottom;
    QColor columnTop;
    QColor columnBottom;
    QColor columnEdge;
    QColor panelShadow;
    QColor panel;
    QColor panelEdge;
    QColor frame;
};

const SkinColors& ColorsOf(SkinVariant variant)
{
    // Each colour set is built once, on the first call, and the returned reference stays valid for
    // the rest of the program.
    static const SkinColors kLight{QColor(0xEE, 0xF4, 0xF6), QColor(0xE2, 0xEB, 0xEF),
        QColor(0xDC, 0xEA, 0xEF), QColor(0xC9, 0xDE, 0xE5), QColor(0xB3, 0xCC, 0xD5),
        QColor(0x0C, 0x35, 0x47, 18), QColor(0xFF, 0xFF, 0xFF), QColor(0xAF, 0xC7, 0xD0),
        QColor(0x07, 0x25, 0x33)};
    static const SkinColors kDark{QColor(0x1D, 0x27, 0x2C), QColor(0x17, 0x20, 0x24),
        QColor(0x20, 0x31, 0x38), QColor(0x19, 0x27, 0x2D), QColor(0x2E, 0x47, 0x52),
        QColor(0x00, 0x00, 0x00, 64), QColor(0x22, 0x2D, 0x32), QColor(0x36, 0x52, 0x5D),
        QColor(0x03, 0x10, 0x16)};
    return variant == SkinVariant::Dark ? kDark : kLight;
}

QLinearGradient VerticalGradient(int top, int bottom, const QColor& from, const QColor& to)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

} // namespace

void Backdrop::paint(
    QPainter& painter, const QRect& window, const BackdropPlacement& placement, SkinVariant variant)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    // A null header means nothing has been rendered yet; a new ratio, for example after the window
    // moves to another screen, needs sharper pixmaps.
    if (header_.isNull() || variant != variant_ || ratio != devicePixelRatio_) {
        header_ = RenderSvg(QStringLiteral(":/images/header.svg"), kHeaderArtSize, ratio);
        side_ = RenderSvg(variant == SkinVariant::Dark ? QStringLiteral(":/images/side-dark.svg")
                                                       : QStringLiteral(":/images/side.svg"),
            kSideArtSize, ratio);
        variant_ = variant;
        devicePixelRatio_ = ratio;
    }
    const SkinColors& colors = ColorsOf(variant);
    const int width = window.width();
    const int height = window.height();

    painter.save();
    // All the drawing below uses coordinates relative to the window; restore() at the end undoes
    // the translation, pen, brush and hints.
    painter.translate(window.topLeft());
    painter.fillRect(
        QRect(0, 0, width, height), VerticalGradient(0, height, colors.bodyTop, colors.bodyBottom));
    // The column starts under the 50-pixel band, not under headerHeight, so the accent line later
    // drawn over it covers its top.
    painter.fillRect(QRect(0, kBandHeight, placement.sideWidth, height - kBandHeight),
        VerticalGradient(kBandHeight, height, colors.columnTop, colors.columnBottom));
    painter.fillRect(
        QRect(placement.sideWidth, placement.headerHeight, 1, height - placement.headerHeight),
        colors.columnEdge);
    const QRect& room = placement.artwork;
    // A room at least 150 pixels high takes the artwork at its own size, centred in the column.
    // The artwork's foot sits on the room's foot, since QRect::bottom() is the last row inside the
    // room.
    if (room.height() >= kSideArtSize.height()) {
        painter.drawPixmap(QPoint((placement.sideWidth - kSideArtSize.width()) / 2,
                               room.bottom() + 1 - kSideArtSize.height()),
            side_);
    } else if (room.height() >= kSideArtLeastHeight) {
        // A short window: the whole artwork, smaller, rather than a slice.
        const QSize scaled = kSideArtSize.scaled(room.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(QPoint((placement.sideWidth - scaled.width()) / 2,
                                     room.bottom() + 1 - scaled.height()),
                               scaled),
            side_);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRect& list : placement.lists) {
        // An empty rectangle, as for a list that is not shown, gets no panel.
        if (list.isEmpty())
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.panelShadow);
        // The shadow reaches one pixel past the panel on each side and two pixels below it, so it
        // shows as a soft edge at the foot.
        painter.drawRoundedRect(
            QRectF(list.x() - 3, list.y() - 2, list.width() + 6, list.height() + 6), 4, 4);
        painter.setPen(colors.panelEdge);
        painter.setBrush(colors.panel);
        painter.drawRoundedRect(
            QRectF(list.x() - 2, list.y() - 2, list.width() + 4, list.height() + 4), 3, 3);
    }

    // The band goes on past its artwork in the colours it ends with.
    painter.drawPixmap(QPoint(0, 0), header_);
    // Past the artwork's 627 pixels, the band is filled with a solid colour. Its upper 26 rows get
    // a white sheen fading out, and an orange accent line runs from row 50 down to headerHeight.
    if (width > kHeaderArtSize.width()) {
        const int left = kHeaderArtSize.width();
        const int rest = width - left;
        painter.fillRect(QRect(left, 0, rest, kBandHeight), QColor(0x15, 0x5D, 0x77));
        painter.fillRect(QRect(left, 0, rest, kBandHeight / 2 + 1),
            VerticalGradient(
                0, kBandHeight / 2 + 1, QColor(255, 255, 255, 26), QColor(255, 255, 255, 0)));
        painter.fillRect(QRect(left, kBandHeight, rest, placement.headerHeight - kBandHeight),
            QColor(0xF0, 0x7A, 0x34, 89));
    }

    // A darker edge so the window stands out on any desktop.
    painter.setPen(colors.frame);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the one-pixel pen exactly on the outermost row and column of
    // pixels.
    painter.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    painter.restore();
}

int WaveloryStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const
{
    // Every other hint is left to the style this one wraps.
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return 300;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace wavelory::qt
