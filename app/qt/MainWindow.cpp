#include "app/qt/MainWindow.h"

#include "app/ListColumns.h"
#include "app/Texts.h"
#include "app/WebAddresses.h"
#include "app/qt/QtText.h"
#include "app/qt/Settings.h"
#include "app/qt/Skin.h"
#include "app/qt/SortableListView.h"
#include "app/qt/WindowDragger.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QUrl>

namespace wavelory::qt {

namespace {

constexpr QSize kWindowSize(627, 525);

// Local files among dropped items; anything else is not ours to add.
QStringList DroppedPaths(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// What a screen reader says for a button: its text without the mnemonic.
QString WithoutMnemonic(QString text)
{
    static const QRegularExpression kMnemonic(QStringLiteral("&(.)"));
    return text.replace(kMnemonic, QStringLiteral("\\1"));
}

} // namespace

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
    setStyleSheet(MainWindowStyleSheet());
    background_ =
        RenderSvg(QStringLiteral(":/images/background.svg"), kWindowSize, devicePixelRatioF());

    createLists();
    createMenus();
    createButtons();
    createShortcuts();

    setFixedSize(kWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    new WindowDragger(this);

    sourceView_ = std::make_unique<QtSourceList>(*sourceList_);
    outputView_ = std::make_unique<QtOutputList>(*outputList_);
    ui_ = std::make_unique<QtUserInterface>(*this, shell_, dialogs_);
    intake_ = std::make_unique<SourceIntake>(sources_, *sourceView_, *ui_);
    batch_ = std::make_unique<BatchConverter>(sources_, *sourceView_, *outputView_, *ui_);
    ApplyWindowOptions(settings::Options(), *batch_);

    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    help_.close();
}

void MainWindow::createLists()
{
    sourceList_ = new SortableListView(kSourceListColumns, this);
    sourceList_->setObjectName(QStringLiteral("sourceList"));
    sourceList_->setAccessibleName(QStringLiteral("Source files"));
    sourceList_->setEmptyHint(QStringLiteral("Drop SWF and FLV files or folders here"));
    sourceList_->setSelectionMode(QAbstractItemView::SingleSelection);
    sourceList_->setGeometry(138, 57, 480, 226);

    outputList_ = new SortableListView(kOutputListColumns, this);
    outputList_->setObjectName(QStringLiteral("outputList"));
    outputList_->setAccessibleName(QStringLiteral("Output files"));
    outputList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    outputList_->setGeometry(138, 291, 480, 226);

    connect(sourceList_, &QTreeWidget::itemSelectionChanged, this,
        &MainWindow::showSelectedSourceOutputs);
    connect(
        sourceList_, &QTreeWidget::itemDoubleClicked, this, [this] { run(Command::PlaySource); });
    connect(
        outputList_, &QTreeWidget::itemDoubleClicked, this, [this] { run(Command::PlayOutput); });
    for (SortableListView* list : {sourceList_, outputList_})
        connect(list, &SortableListView::sorted, this, &MainWindow::renumberFocusedList);
}

QPushButton* MainWindow::addCommandButton(
    Command command, const QString& text, const QString& tooltip, const QString& icon, int y)
{
    auto* button = new QPushButton(SvgIcon(icon), text, this);
    button->setObjectName(QStringLiteral("command"));
    button->setToolTip(tooltip);
    button->setAccessibleName(WithoutMnemonic(text));
    button->setIconSize(QSize(16, 16));
    button->setGeometry(15, y, 109, 27);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, command] { run(command); });
    return button;
}

QPushButton* MainWindow::addCaptionButton(const QString& icon, const QString& tooltip, int x)
{
    auto* button = new QPushButton(SvgIcon(icon), QString(), this);
    button->setObjectName(QStringLiteral("caption"));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIconSize(QSize(15, 15));
    button->setGeometry(x, 5, 21, 21);
    // Reached by Tab, but a click leaves the focus where it was: the lists
    // act on the focus.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void MainWindow::createButtons()
{
    addCommandButton(Command::AddFiles, QStringLiteral("&Add Files"),
        QStringLiteral("Add SWF/FLV files"), QStringLiteral("add-files"), 59);
    addCommandButton(Command::AddFolder, QStringLiteral("Add &Folder"),
        QStringLiteral("Search SWF/FLV files from a folder and add them"),
        QStringLiteral("add-folder"), 104);
    addCommandButton(Command::RemoveAll, QStringLiteral("&Remove All"),
        QStringLiteral("Remove all files"), QStringLiteral("remove-all"), 150);
    addCommandButton(Command::ConvertAllToMp3, QStringLiteral("Convert to &MP3"),
        QStringLiteral("Convert all files to MP3"), QStringLiteral("convert-mp3"), 195);
    addCommandButton(Command::ConvertAllToWav, QStringLiteral("Convert to &WAV"),
        QStringLiteral("Convert all files to WAV"), QStringLiteral("convert-wav"), 241);
    addCommandButton(Command::MergeMp3, QStringLiteral("Mer&ge MP3"),
        QStringLiteral("Merge multiple converted MP3 files into single one"),
        QStringLiteral("merge"), 286);

    auto* link = new QPushButton(QUrl(FromUtf8(web::kHomepage)).host(), this);
    link->setObjectName(QStringLiteral("link"));
    link->setToolTip(QStringLiteral("Visit Wavelory Homepage"));
    link->setAccessibleName(link->toolTip());
    link->setGeometry(14, 497, 113, 20);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::TabFocus);
    connect(link, &QPushButton::clicked, this, [this] { run(Command::Homepage); });

    helpButton_ = addCaptionButton(QStringLiteral("caption-help"), QStringLiteral("Help"), 545);
    // Pressed with Space while it has the focus, the button came from the
    // keyboard.
    connect(helpButton_, &QPushButton::clicked, this,
        [this] { openHelpMenu(helpButton_->hasFocus() && !helpButton_->underMouse()); });
    QPushButton* minimize =
        addCaptionButton(QStringLiteral("caption-minimize"), QStringLiteral("Minimize"), 569);
    connect(minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    QPushButton* close =
        addCaptionButton(QStringLiteral("caption-close"), QStringLiteral("Close"), 593);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QAction* MainWindow::addMenuItem(
    QMenu& menu, Command command, const QString& text, const QString& icon)
{
    QAction* action = menu.addAction(text);
    if (!icon.isEmpty())
        action->setIcon(SvgIcon(icon));
    connect(action, &QAction::triggered, this, [this, command] { run(command); });
    menuActions_[command] = action;
    return action;
}

void MainWindow::createMenus()
{
    sourceMenu_ = new QMenu(this);
    addMenuItem(*sourceMenu_, Command::PlaySource, QStringLiteral("&Play"), QStringLiteral("play"));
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
        QString());
    addMenuItem(
        *sourceMenu_, Command::KeepSelectedOriginal, QStringLiteral("&Keep Original"), QString());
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
    helpMenu_->addSeparator();
    addMenuItem(*helpMenu_, Command::Options, QStringLiteral("&Options..."), QString());
    addMenuItem(*helpMenu_, Command::About, QStringLiteral("&About"), QStringLiteral("about"));

    for (QMenu* menu : {sourceMenu_, outputMenu_, helpMenu_})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateMenuStates);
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
        connect(shortcut, &QShortcut::activated, this, [this, command = command] { run(command); });
    }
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
    if (!isEnabled())
        return;
    helpMenu_->popup(helpButton_->mapToGlobal(QPoint(0, helpButton_->height())));
    if (fromKeyboard && !helpMenu_->actions().isEmpty())
        helpMenu_->setActiveAction(helpMenu_->actions().constFirst());
}

void MainWindow::deleteInFocusedList()
{
    run(outputList_->hasFocus() ? Command::DeleteOutputs : Command::Remove);
}

QAction& MainWindow::menuAction(Command command) const
{
    return *menuActions_.at(command);
}

void MainWindow::updateMenuStates()
{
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
    enable(
        {Command::RemoveAll, Command::ConvertAllToMp3, Command::ConvertAllToWav}, sourceRows > 0);
    enable({Command::PlaySource, Command::BrowseSourceFolder}, selectedSources == 1);
    enable({Command::PlayOutput, Command::SaveOutputAs, Command::BrowseOutputFolder},
        selectedOutputs == 1);
    enable({Command::DeleteOutputs}, selectedOutputs > 0);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), background_);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While work runs the window is disabled and must stay.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    help_.close();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (isEnabled() && !DroppedPaths(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(*event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    addStartupPaths(paths);
}

void MainWindow::addStartupPaths(const QStringList& paths)
{
    std::vector<std::string> items;
    for (const QString& path : paths)
        items.push_back(ToPath(path));
    intake_->addDropped(items);
}

void MainWindow::runFirstRunStep()
{
    if (settings::TakeFirstRun())
        help_.showMaximized();
}

void MainWindow::showSelectedSourceOutputs()
{
    const int row = sourceList_->firstSelectedRow();
    if (row < 0)
        return;
    outputList_->removeAllRows();
    if (const SourceFile* source = sourceOfRow(row))
        AppendOutputRows(*outputView_, *source);
}

SourceFile* MainWindow::sourceOfRow(int row) const
{
    return FindSourceById(sources_, sourceList_->idAt(row).source);
}

const ExtractedSound* MainWindow::outputOfRow(int row) const
{
    const RowId id = outputList_->idAt(row);
    const SourceFile* source = FindSourceById(sources_, id.source);
    return source ? FindOutputById(*source, id.output) : nullptr;
}

void MainWindow::renumberFocusedList()
{
    SortableListView* list = sourceList_->hasFocus() ? sourceList_ : outputList_;
    list->renumberFrom(0);
}

} // namespace wavelory::qt
