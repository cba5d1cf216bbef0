#include "app/qt/Skin.h"

#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as the resource compiler's registration asks.
static void RegisterResources()
{
    Q_INIT_RESOURCE(wavelory);
}

namespace wavelory::qt {

void LoadResources()
{
    RegisterResources();
}

QPixmap RenderSvg(const QString& resource, QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon SvgIcon(const QString& name)
{
    const QString resource = QStringLiteral(":/icons/%1.svg").arg(name);
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 48, 64})
        icon.addPixmap(RenderSvg(resource, QSize(size, size)));
    return icon;
}

QString MainWindowStyleSheet()
{
    return QStringLiteral(R"css(
QPushButton#command {
    color: #ffffff;
    font-size: 7.5pt;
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
QTreeView, QHeaderView {
    font-size: 8pt;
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
}

int WaveloryStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return 300;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace wavelory::qt
