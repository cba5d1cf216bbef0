/*
 * Builds the frameless main window: the two sortable lists with a splitter between them, the
 * command and caption buttons, the three menus and the keys. Every button, menu item and key ends
 * in `run(Command)`. Adapters over the lists feed the intake and the batch converter, which share
 * `sources_`. `layOutControls` computes the geometry from the window size, the font-based
 * `measures()` and `sourceShare_`. Resizing, font changes and splitter drags all call it again.
 * The placement and the share are read from settings at start and written back on close, and the
 * share also when a drag ends.
 */
#include "app/qt/MainWindow.h"

#include "app/ListColumns.h"
#include "app/Texts.h"
#include "app/WebAddresses.h"
#include "app/qt/BatchSummaryBar.h"
#include "app/qt/DesktopNotifier.h"
#include "app/qt/ListSplitter.h"
#include "app/qt/OutputPlayer.h"
#include "app/qt/QtText.h"
#include "app/qt/Settings.h"
#include "app/qt/Skin.h"
#include "app/qt/SortableListView.h"
#include "app/qt/WindowDragger.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <span>

namespace wavelory::qt {

namespace {

// Around a command button's text: its icon's spacing, the left padding and
// the borders the style sheet gives it, and a little air on the right.
constexpr int kCommandTextChrome = 4 + 3 + 2 + 3;
// Above and below a command button's text, and its icon.
constexpr int kCommandTextRoom = 15;
constexpr int kCommandIconRoom = 11;
// Around the link's text.
constexpr int kLinkRoom = 2;
// Of the header band, this much must stay on a screen for a remembered place
// to be used: enough to take hold of it.
constexpr QSize kGraspableHeader(64, 16);
// The first window is this large where the screen has room: the lists show
// a dozen rows and their columns whole.
constexpr QSize kFirstWindowSize(900, 640);
// Of the screen's room, the first window takes no more than this.
constexpr double kFirstWindowScreenShare = 0.9;

// Copies a computed layout rectangle onto the widget's geometry, in the window's coordinates.
void Place(QWidget& widget, const LayoutRect& rect)
{
    widget.setGeometry(rect.x, rect.y, rect.width, rect.height);
}

// A button's text as shown, without the "&" that marks its key.
QString ShownText(QString text)
{
    // Used only to measure a command button's text, so the mnemonic marker adds no width.
    return text.remove(QLatin1Char('&'));
}

// True when at least one screen's available area overlaps the header by 64x16 or more. A header
// with only 40 pixels of its width on any screen fails the test.
bool IsGraspable(const QRect& header)
{
    const auto screens = QGuiApplication::screens();
    // An empty screen list gives false, so the window is then placed on the primary screen if
    // there is one.
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        const QRect shown = screen->availableGeometry().intersected(header);
        return shown.width() >= kGraspableHeader.width() &&
            shown.height() >= kGraspableHeader.height();
    });
}

// Local files among dropped items; anything else is not ours to add.
QStringList DroppedPaths(const QMimeData& data)
{
    QStringList paths;
    // Non-file URLs are dropped silently, so a drag of only web links yields an empty list and is
    // refused.
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// What a screen reader says for a button: its text without the mnemonic.
QString WithoutMnemonic(QString text)
{
    // Each "&" is replaced by the character after it: "Mer&ge MP3" becomes "Merge MP3".
    static const QRegularExpression kMnemonic(QStringLiteral("&(.)"));
    return text.replace(kMnemonic, QStringLiteral("\\1"));
}

} // namespace

// The order matters. `createMenus` connects to the lists, and `applyFonts` lays out every control
// including the player. `restorePlacement` then needs the minimum size and header height that the
// layout just set. The adapters, intake and batch converter come only once the lists exist.
MainWindow::MainWindow(Shell& shell, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent,
          Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
              Qt::WindowMinimizeButtonHint)
    , shell_(shell)
    , dialogs_(dialogs)
{
    lastFolder_ = settings::Folder();

    setWindowTitle(FromUtf8(texts::kAppTitle));
    setWindowIcon(SvgIcon(QStringLiteral("wavelory")));
    setObjectName(QStringLiteral("mainWindow"));
    // The palette is recorded before the style sheet is set, so that `applySkinVariant` can tell a
    // real palette change from the one the sheet itself causes.
    styledPalette_ = palette();
    skinVariant_ = SkinVariantFor(styledPalette_);
    setStyleSheet(MainWindowStyleSheet(skinVariant_));

    createLists();
    createPlayer();
    createMenus();
    createButtons();
    createShortcuts();

    applyFonts();
    restorePlacement();
    // Gives the window its dragging, since it has no system title bar.
    new WindowDragger(this);

    sourceView_ = std::make_unique<QtSourceList>(*sourceList_);
    outputView_ = std::make_unique<QtOutputList>(*outputList_);
    ui_ = std::make_unique<QtUserInterface>(*this, shell_, dialogs_);
    intake_ = std::make_unique<SourceIntake>(sources_, *sourceView_, *ui_);
    batch_ = std::make_unique<BatchConverter>(sources_, *sourceView_, *outputView_, *ui_);
    // Options are applied once the batch converter exists, because they are set on it.
    ApplyWindowOptions(settings::Options(), *batch_);
    // Until this runs `summaryBar_` is null, and `measures` and `layOutControls` check for that.
    createStatusViews();

    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    // The help viewer is closed when the window goes, whether or not the window was ever closed
    // through `closeEvent`.
    help_.close();
}

void MainWindow::createLists()
{
    sourceList_ = new SortableListView(kSourceListColumns, this);
    sourceList_->setObjectName(QStringLiteral("sourceList"));
    sourceList_->setAccessibleName(QStringLiteral("Source files"));
    sourceList_->setEmptyHint(QStringLiteral("Drop SWF and FLV files or folders here"));
    // Single selection: the output list shows the outputs of one source, found through
    // `firstSelectedRow`.
    sourceList_->setSelectionMode(QAbstractItemView::SingleSelection);

    outputList_ = new SortableListView(kOutputListColumns, this);
    outputList_->setObjectName(QStringLiteral("outputList"));
    outputList_->setAccessibleName(QStringLiteral("Output files"));
    // Extended selection lets Delete and the output menu act on several outputs at once.
    outputList_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(sourceList_, &QTreeWidget::itemSelectionChanged, this,
        &MainWindow::showSelectedSourceOutputs);
    connect(
        sourceList_, &QTreeWidget::itemDoubleClicked, this, [this] { run(Command::PlaySource); });
    connect(
        outputList_, &QTreeWidget::itemDoubleClicked, this, [this] { run(Command::PlayOutput); });
    for (SortableListView* list : {sourceList_, outputList_})
        connect(list, &SortableListView::sorted, this, &MainWindow::renumberFocusedList);

    splitter_ = new ListSplitter(this);
    // `SourceShareAt` turns the wanted y into a share using the current `layout_`, so each move is
    // measured against the last layout.
    connect(splitter_, &ListSplitter::dragged, this,
        [this](int y) { setSourceShare(SourceShareAt(layout_, y)); });
    // The share is saved only when the button is released, not on every move.
    connect(splitter_, &ListSplitter::released, this,
        [this] { settings::SetSourceListShare(sourceShare_); });
}

void MainWindow::setSourceShare(double share)
{
    // A drag past the ends gives a share outside 0..1. For example, 1.3 is clamped to 1.0 before
    // the layout is redone.
    sourceShare_ = std::clamp(share, 0.0, 1.0);
    layOutControls();
}

QPushButton* MainWindow::addCommandButton(
    Command command, const QString& text, const QString& tooltip, const QString& icon)
{
    auto* button = new QPushButton(SvgIcon(icon), text, this);
    button->setObjectName(QStringLiteral("command"));
    button->setToolTip(tooltip);
    button->setAccessibleName(WithoutMnemonic(text));
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, command] { run(command); });
    // The layout places `commandButtons_[i]` at `layout_.commands[i]`, so the order of the
    // `addCommandButton` calls decides each button's position.
    commandButtons_.push_back(button);
    return button;
}

QPushButton* MainWindow::addCaptionButton(const QString& icon, const QString& tooltip)
{
    auto* button = new QPushButton(SvgIcon(icon), QString(), this);
    button->setObjectName(QStringLiteral("caption"));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIconSize(QSize(15, 15));
    // Reached by Tab, but a click leaves the focus where it was: the lists
    // act on the focus.
    button->setFocusPolicy(Qt::TabFocus);
    // Its own cursor, so that the window's edge cursor never shows on it.
    button->setCursor(Qt::ArrowCursor);
    // Kept in creation order (help, minimize, close), which matches `layout_.captions` index by
    // index.
    captionButtons_.push_back(button);
    return button;
}

void MainWindow::createButtons()
{
    addCommandButton(Command::AddFiles, QStringLiteral("&Add Files"),
        QStringLiteral("Add SWF/FLV files"), QStringLiteral("add-files"));
    addCommandButton(Command::AddFolder, QStringLiteral("Add &Folder"),
        QStringLiteral("Search SWF/FLV files from a folder and add them"),
        QStringLiteral("add-folder"));
    addCommandButton(Command::RemoveAll, QStringLiteral("&Remove All"),
        QStringLiteral("Remove all files"), QStringLiteral("remove-all"));
    addCommandButton(Command::ConvertAllToMp3, QStringLiteral("Convert to &MP3"),
        QStringLiteral("Convert all files to MP3"), QStringLiteral("convert-mp3"));
    addCommandButton(Command::ConvertAllToWav, QStringLiteral("Convert to &WAV"),
        QStringLiteral("Convert all files to WAV"), QStringLiteral("convert-wav"));
    addCommandButton(Command::MergeMp3, QStringLiteral("Mer&ge MP3"),
        QStringLiteral("Merge multiple converted MP3 files into single one"),
        QStringLiteral("merge"));

    // The link shows only the host part of the homepage address.
    auto* link = new QPushButton(QUrl(FromUtf8(web::kHomepage)).host(), this);
    link->setObjectName(QStringLiteral("link"));
    link->setToolTip(QStringLiteral("Visit Wavelory Homepage"));
    link->setAccessibleName(link->toolTip());
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::TabFocus);
    connect(link, &QPushButton::clicked, this, [this] { run(Command::Homepage); });
    link_ = link;

    // The help button's click works out whether it came from the keyboard: it has the focus and is
    // not under the mouse.
    helpButton_ = addCaptionButton(QStringLiteral("caption-help"), QStringLiteral("Help"));
    // Pressed with Space while it has the focus, the button came from the
    // keyboard.
    connect(helpButton_, &QPushButton::clicked, this,
        [this] { openHelpMenu(helpButton_->hasFocus() && !helpButton_->underMouse()); });
    QPushButton* minimize =
        addCaptionButton(QStringLiteral("caption-minimize"), QStringLiteral("Minimize"));
    connect(minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    QPushButton* close = addCaptionButton(QStringLiteral("caption-close"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QAction* MainWindow::addMenuItem(
    QMenu& menu, Command command, const QString& text, const QString& icon)
{
    QAction* action = menu.addAction(text);
    if (!icon.isEmpty())
        action->setIcon(SvgIcon(icon));
    connect(action, &QAction::triggered, this, [this, command] { run(command); });
    // Each command is added to exactly one menu, so every `Command` gets an entry here.
    // `menuAction` and `updateMenuStates` rely on that through `at()`, which would throw for a
    // missing one.
    menuActions_[command] = action;
    return action;
}

void MainWindow::createMenus()
{
    sourceMenu_ = new QMenu(this);
    addMenuItem(*sourceMenu_, Command::PlaySource, QStringLiteral("&Play"), QStringLiteral("play"));
    // The "\tDel" part only shows the key in the menu; the key itself is a window shortcut made in
    // `createShortcuts`.
    addMenuItem(
        *sourceMenu_, Command::Remove, QStringLiteral("&Remove\tDel"), QStringLiteral("remove"));
    addMenuItem(*sourceMenu_, Command::RemoveAll, QStringLiteral("Remove Al&l"),
        QStringLiteral("remove-all"));
    sourceMenu_->addSeparator();
    addMenuItem(*sourceMenu_, Command::ConvertSelectedToMp3, QStringLiteral("&Convert to MP3"),
        QStringLiteral("convert-mp3"));
    addMenuItem(*sourceMenu_, Command::ConvertSelectedToWav, QStringLiteral("Co&nvert to WAV"),
        QStringLiteral("convert-wav"));
    addMenuItem(*sourceMenu_, Command::ConvertSelectedToFlac, QStringLiteral("Conv&ert to FLAC"),
        QStringLiteral("convert-flac"));
    addMenuItem(*sourceMenu_, Command::KeepSelectedOriginal, QStringLiteral("&Keep Original"),
        QStringLiteral("keep-original"));
    addMenuItem(
        *sourceMenu_, Command::ConvertAllToMp3, QStringLiteral("Con&vert All to MP3"), QString());
    addMenuItem(
        *sourceMenu_, Command::ConvertAllToWav, QStringLiteral("Conver&t All to WAV"), QString());
    sourceMenu_->addSeparator();
    addMenuItem(*sourceMenu_, Command::AddFiles, QStringLiteral("&Add Files...\tCtrl+O"),
        QStringLiteral("add-files"));
    addMenuItem(*sourceMenu_, Command::AddFolder, QStringLiteral("Add &Folder..."),
        QStringLiteral("add-folder"));
    sourceMenu_->addSeparator();
    addMenuItem(*sourceMenu_, Command::BrowseSourceFolder, QStringLiteral("&Browse Folder..."),
        QStringLiteral("browse-folder"));
    addMenuItem(
        *sourceMenu_, Command::SourceDetails, QStringLiteral("&Details...\tEnter"), QString());

    outputMenu_ = new QMenu(this);
    addMenuItem(*outputMenu_, Command::PlayOutput, QStringLiteral("&Play"), QStringLiteral("play"));
    addMenuItem(*outputMenu_, Command::DeleteOutputs, QStringLiteral("&Delete\tDel"),
        QStringLiteral("delete"));
    addMenuItem(*outputMenu_, Command::SaveOutputAs, QStringLiteral("Save &As...\tCtrl+S"),
        QStringLiteral("save-as"));
    addMenuItem(*outputMenu_, Command::BrowseOutputFolder, QStringLiteral("Browse &Folder..."),
        QStringLiteral("browse-folder"));
    outputMenu_->addSeparator();
    addMenuItem(
        *outputMenu_, Command::MergeMp3, QStringLiteral("&Merge MP3..."), QStringLiteral("merge"));

    helpMenu_ = new QMenu(this);
    addMenuItem(*helpMenu_, Command::HelpTopics, QStringLiteral("&Help Topics\tF1"),
        QStringLiteral("help-topics"));
    helpMenu_->addSeparator();
    addMenuItem(*helpMenu_, Command::TellAFriend, QStringLiteral("&Tell A Friend"),
        QStringLiteral("tell-friend"));
    addMenuItem(*helpMenu_, Command::Feedback, QStringLiteral("&Feedback and Support"),
        QStringLiteral("feedback"));
    addMenuItem(
        *helpMenu_, Command::Homepage, QStringLiteral("Home&page"), QStringLiteral("homepage"));
    addMenuItem(*helpMenu_, Command::CheckLatestVersion, QStringLiteral("&Check Latest Version"),
        QStringLiteral("check-version"));
    // The window's one menu of its own also holds what the big buttons do
    // not: every file to FLAC, or kept as it is.
    helpMenu_->addSeparator();
    addMenuItem(*helpMenu_, Command::ConvertAllToFlac, QStringLiteral("Convert All to &FLAC"),
        QStringLiteral("convert-flac"));
    addMenuItem(*helpMenu_, Command::KeepAllOriginal, QStringLiteral("&Keep All Original"),
        QStringLiteral("keep-original"));
    helpMenu_->addSeparator();
    addMenuItem(*helpMenu_, Command::Options, QStringLiteral("&Options..."), QString());
    addMenuItem(*helpMenu_, Command::About, QStringLiteral("&About"), QStringLiteral("about"));

    // States are recomputed each time a menu is about to open, so they are only as fresh as the
    // last opening.
    for (QMenu* menu : {sourceMenu_, outputMenu_, helpMenu_})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateMenuStates);
    // Connected with the menu as context, so the connection ends if the menu is destroyed.
    connect(sourceList_, &SortableListView::menuRequested, sourceMenu_,
        [this](const QPoint& where) { sourceMenu_->popup(where); });
    connect(outputList_, &SortableListView::menuRequested, outputMenu_,
        [this](const QPoint& where) { outputMenu_->popup(where); });
}

void MainWindow::createShortcuts()
{
    // Keys work whatever the menus last showed, so they are not the menu
    // items' own: a disabled item must not silence its key.
    const std::pair<QKeySequence, Command> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), Command::AddFiles},
        {QKeySequence(Qt::CTRL | Qt::Key_S), Command::SaveOutputAs},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), Command::DeleteOutputs},
        {QKeySequence(Qt::Key_F1), Command::HelpTopics},
    };
    for (const auto& [key, command] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // The command is copied into the lambda by an init-capture, so each shortcut keeps its own
        // value after the loop moves on.
        connect(shortcut, &QShortcut::activated, this, [this, command = command] { run(command); });
    }
    // Delete has no fixed command; it is routed by which list has the focus at the time it is
    // pressed.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(del, &QShortcut::activated, this, &MainWindow::deleteInFocusedList);
    // The window has no menu bar: F10 and Alt+H open the one menu of its
    // own, the "?" menu.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F10), QKeySequence(Qt::ALT | Qt::Key_H)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] { openHelpMenu(true); });
    }
}

void MainWindow::openHelpMenu(bool fromKeyboard)
{
    // A disabled window opens no menu, the same rule `closeEvent` keeps while work runs.
    if (!isEnabled())
        return;
    // The menu opens at the button's bottom-left corner, mapped to global coordinates.
    helpMenu_->popup(helpButton_->mapToGlobal(QPoint(0, helpButton_->height())));
    if (fromKeyboard && !helpMenu_->actions().isEmpty())
        helpMenu_->setActiveAction(helpMenu_->actions().constFirst());
}

void MainWindow::deleteInFocusedList()
{
    // Any focus other than the output list, including a button, gives `Remove`.
    run(outputList_->hasFocus() ? Command::DeleteOutputs : Command::Remove);
}

QAction& MainWindow::menuAction(Command command) const
{
    return *menuActions_.at(command);
}

void MainWindow::updateMenuStates()
{
    // Counted before any state is set, so all rules below see the same selection.
    const int sourceRows = sourceList_->rowCount();
    const std::size_t selectedSources = sourceList_->selectedRows().size();
    const std::size_t selectedOutputs = outputList_->selectedRows().size();
    const auto enable = [this](std::initializer_list<Command> commands, bool enabled) {
        for (const Command command : commands)
            menuActions_.at(command)->setEnabled(enabled);
    };
    enable({Command::Remove, Command::ConvertSelectedToMp3, Command::ConvertSelectedToWav},
        selectedSources > 0);
    enable({Command::ConvertSelectedToFlac, Command::KeepSelectedOriginal}, selectedSources > 0);
    enable({Command::RemoveAll, Command::ConvertAllToMp3, Command::ConvertAllToWav,
               Command::ConvertAllToFlac, Command::KeepAllOriginal},
        sourceRows > 0);
    // Browsing and details need exactly one source: none or two selected disables both.
    enable({Command::BrowseSourceFolder, Command::SourceDetails}, selectedSources == 1);
    const SourceFile* selected =
        selectedSources == 1 ? sourceOfRow(sourceList_->firstSelectedRow()) : nullptr;
    // Playing needs one selected source that is found and whose `entry` is unset.
    enable({Command::PlaySource}, selected && !selected->entry);
    enable({Command::PlayOutput, Command::SaveOutputAs, Command::BrowseOutputFolder},
        selectedOutputs == 1);
    enable({Command::DeleteOutputs}, selectedOutputs > 0);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto rectOf = [](const LayoutRect& r) {
        return QRect(r.x, r.y, r.width, r.height);
    };
    // The backdrop is painted around the rectangles of the last layout, so it matches the controls
    // only after `layOutControls` has run.
    backdrop_.paint(painter, rect(),
        {layout_.headerHeight, layout_.sideWidth, rectOf(layout_.artwork),
            {rectOf(layout_.sourceList), rectOf(layout_.outputList), rectOf(layout_.player)}},
        skinVariant_);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutControls();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
        applyFonts();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        applySkinVariant();
        break;
    case QEvent::ActivationChange:
        // The user is back: the task bar entry need not call any more.
        if (notifier_ && isActiveWindow())
            notifier_->setUrgent(false);
        break;
    default:
        break;
    }
}

// Only a left double click within the header band (y below `layout_.headerHeight`) toggles
// maximised. Anything else goes to the base class.
void MainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The header stands for a title bar: a double click maximises the
    // window or gives it back its size.
    if (event->button() != Qt::LeftButton || event->position().y() >= layout_.headerHeight) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::applyFonts()
{
    // The buttons' and the lists' fonts follow the window's, which is the
    // desktop's; the link keeps the window's own.
    const QFont commandFont = CommandButtonFont(font());
    for (QPushButton* button : commandButtons_)
        button->setFont(commandFont);
    const QFont listFont = ListFont(font());
    for (SortableListView* list : {sourceList_, outputList_})
        list->setFont(listFont);
    // The minimum size comes from the same measures as the layout, so the window cannot shrink
    // below what the buttons and lists need.
    const LayoutSize least = MinimumWindowSize(measures());
    setMinimumSize(least.width, least.height);
    layOutControls();
}

// `restyling_` stops the palette change caused by `setStyleSheet` from re-entering. Comparing with
// `styledPalette_` skips work when nothing changed.
void MainWindow::applySkinVariant()
{
    // The style sheet fixes the controls' palettes as it polishes them, so a
    // new palette reaches the lists only by setting the sheet again; that
    // sets the window's palette too, which must not start it over.
    if (restyling_ || palette() == styledPalette_)
        return;
    styledPalette_ = palette();
    skinVariant_ = SkinVariantFor(styledPalette_);
    restyling_ = true;
    setStyleSheet(MainWindowStyleSheet(skinVariant_));
    restyling_ = false;
    update();
}

MainWindowMeasures MainWindow::measures() const
{
    MainWindowMeasures measures;
    // Every command button gets the widest needs. Text 80 wide with a 16 icon gives 80+16+12 =
    // 108. Font height 17 gives max(17+15, 16+11) = 32.
    for (const QPushButton* button : commandButtons_) {
        const QFontMetrics metrics(button->font());
        measures.commandWidth = std::max(measures.commandWidth,
            metrics.horizontalAdvance(ShownText(button->text())) + button->iconSize().width() +
                kCommandTextChrome);
        measures.commandHeight = std::max(measures.commandHeight,
            std::max(metrics.height() + kCommandTextRoom,
                button->iconSize().height() + kCommandIconRoom));
    }
    const QFontMetrics linkMetrics(link_->font());
    measures.linkWidth = linkMetrics.horizontalAdvance(link_->text()) + kLinkRoom;
    measures.linkHeight = linkMetrics.height() + kLinkRoom;
    // Null before `createPlayer` runs; the field then stays at its default.
    if (player_)
        measures.playerHeight = player_->sizeHint().height();
    // A hidden summary bar takes no height, so showing or hiding it needs a new layout.
    if (summaryBar_ && !summaryBar_->isHidden())
        measures.noticeHeight = summaryBar_->sizeHint().height();
    return measures;
}

void MainWindow::layOutControls()
{
    // The layout is computed from scratch each time, with no state carried over except
    // `sourceShare_`.
    layout_ = LayOutMainWindow({width(), height()}, measures(), sourceShare_);
    // Both sizes bound the loop, so extra buttons or extra slots are simply left unplaced.
    for (std::size_t i = 0; i < commandButtons_.size() && i < layout_.commands.size(); ++i)
        Place(*commandButtons_[i], layout_.commands[i]);
    for (std::size_t i = 0; i < captionButtons_.size() && i < layout_.captions.size(); ++i)
        Place(*captionButtons_[i], layout_.captions[i]);
    Place(*link_, layout_.link);
    Place(*sourceList_, layout_.sourceList);
    Place(*outputList_, layout_.outputList);
    Place(*splitter_, layout_.splitter);
    // `player_` must already exist here, which is why `createPlayer` runs before `applyFonts` in
    // the constructor.
    Place(*player_, layout_.player);
    if (summaryBar_ && !summaryBar_->isHidden())
        Place(*summaryBar_, layout_.notice);
    update();
}

void MainWindow::restorePlacement()
{
    // A share never saved falls back to `kDefaultSourceShare`.
    sourceShare_ = settings::SourceListShare().value_or(kDefaultSourceShare);

    // The last place, where enough of it is on a screen; else the middle of
    // the main screen, as large as the first window is.
    const auto placement = settings::MainWindowPlacement();
    // Starts at the minimum size at the origin; a remembered size is never allowed below the
    // minimum.
    QRect geometry(QPoint(), minimumSize());
    if (placement) {
        geometry.setSize(placement->geometry.size().expandedTo(minimumSize()));
        geometry.moveTopLeft(placement->geometry.topLeft());
    }
    // Uses the header height of the layout that `applyFonts` just computed.
    const QRect header(geometry.topLeft(), QSize(geometry.width(), layout_.headerHeight));
    if (!placement || !IsGraspable(header)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            if (!placement) {
                // A 1024x600 screen area gives room 921x540, so the first window becomes 900x540,
                // then grows to at least the minimum size.
                const QSize room = (QSizeF(available.size()) * kFirstWindowScreenShare).toSize();
                geometry.setSize(kFirstWindowSize.boundedTo(room).expandedTo(minimumSize()));
            }
            // A window taller or wider than the screen keeps its header on it.
            geometry.moveCenter(available.center());
            // A window 800 tall centred on an area 700 tall would start at -50; this clamps its
            // top to the area's top so the header stays reachable. A remembered place that fails
            // the test keeps its size but is moved here.
            geometry.moveTopLeft(QPoint(std::max(geometry.left(), available.left()),
                std::max(geometry.top(), available.top())));
        }
    }
    // The normal geometry is set first and maximising comes after, so un-maximising returns to
    // this geometry.
    setGeometry(geometry);
    // Maximised after the normal geometry is set, which it comes back to.
    if (placement && placement->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::rememberPlacement() const
{
    // `normalGeometry` is saved rather than the current one, so a maximised window keeps its size
    // to return to.
    settings::SetMainWindowPlacement({normalGeometry(), isMaximized()});
    settings::SetSourceListShare(sourceShare_);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While work runs the window is disabled and must stay.
    if (!isEnabled()) {
        // Ignoring the event keeps the window open; nothing is saved.
        event->ignore();
        return;
    }
    // The help is closed and the placement saved only when the close is accepted.
    help_.close();
    rememberPlacement();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag with no local file is never accepted, so its drop never arrives.
    if (isEnabled() && !DroppedPaths(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(*event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Drops take the same path as paths given at startup.
    addStartupPaths(paths);
}

void MainWindow::addStartupPaths(const QStringList& paths)
{
    // Made absolute, so that the rows and the outputs name them in full
    // whatever folder the program was started in.
    std::vector<std::string> items;
    // Relative paths are resolved against the current working directory at this moment.
    for (const QString& path : paths)
        items.push_back(ToPath(QFileInfo(path).absoluteFilePath()));
    intake_->addDropped(items);
}

void MainWindow::runFirstRunStep()
{
    // The help opens only when `settings::TakeFirstRun` returns true.
    if (settings::TakeFirstRun())
        help_.show(this);
}

void MainWindow::showSelectedSourceOutputs()
{
    const int row = sourceList_->firstSelectedRow();
    // With no selection the output list keeps whatever rows it last showed.
    if (row < 0)
        return;
    // Cleared first, so the rows of the previous source never mix with the new one's.
    outputList_->removeAllRows();
    if (const SourceFile* source = sourceOfRow(row))
        AppendOutputRows(*outputView_, *source);
}

SourceFile* MainWindow::sourceOfRow(int row) const
{
    // The row's id names a source; a row whose source is no longer in `sources_` gives nullptr.
    return FindSourceById(sources_, sourceList_->idAt(row).source);
}

const ExtractedSound* MainWindow::outputOfRow(int row) const
{
    const RowId id = outputList_->idAt(row);
    const SourceFile* source = FindSourceById(sources_, id.source);
    // Both the source and the output must still exist, or the result is nullptr.
    return source ? FindOutputById(*source, id.output) : nullptr;
}

void MainWindow::renumberFocusedList()
{
    // The list is chosen by focus, not by which list sent `sorted`. Whenever the source list lacks
    // the focus, the output list is renumbered from 0.
    SortableListView* list = sourceList_->hasFocus() ? sourceList_ : outputList_;
    list->renumberFrom(0);
}

} // namespace wavelory::qt
