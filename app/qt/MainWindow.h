#pragma once

#include "app/BatchConverter.h"
#include "app/MainWindowLayout.h"
#include "app/SourceCollection.h"
#include "app/SourceIntake.h"
#include "app/qt/HelpWindow.h"
#include "app/qt/ListAdapters.h"
#include "app/qt/QtUserInterface.h"
#include "app/qt/Skin.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPushButton;

namespace wavelory::qt {

class BatchSummaryBar;
class DesktopNotifier;
class DetailsDialog;
class Dialogs;
class ListSplitter;
class OutputPlayer;
class Shell;
class SortableListView;

// Every command of the window, reached from buttons, menus and keys alike.
enum class Command {
    AddFiles,
    AddFolder,
    PlaySource,
    Remove,
    RemoveAll,
    ConvertSelectedToMp3,
    ConvertSelectedToWav,
    ConvertSelectedToFlac,
    KeepSelectedOriginal,
    ConvertAllToMp3,
    ConvertAllToWav,
    ConvertAllToFlac,
    KeepAllOriginal,
    BrowseSourceFolder,
    SourceDetails,
    PlayOutput,
    DeleteOutputs,
    SaveOutputAs,
    BrowseOutputFolder,
    MergeMp3,
    HelpTopics,
    TellAFriend,
    Feedback,
    Homepage,
    CheckLatestVersion,
    Options,
    About,
};

// The program's window: the sources above, the outputs of the selected
// source below, the command buttons on the left. It has no title bar of the
// toolkit's; it draws its own skin and moves when dragged anywhere free.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    MainWindow(Shell& shell, Dialogs& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the help on the first start.
    void runFirstRunStep();
    // Adds files, folders and shortcuts given to the program when started.
    void addStartupPaths(const QStringList& paths);

    void run(Command command);

    SortableListView& sourceList() const { return *sourceList_; }
    SortableListView& outputList() const { return *outputList_; }
    // Plays the selected output, under the output list.
    OutputPlayer& outputPlayer() const { return *player_; }
    const SourceCollection& sources() const { return sources_; }
    BatchConverter& batchConverter() const { return *batch_; }
    // The menu items, with their enabled states as of the last time their
    // menu opened.
    QAction& menuAction(Command command) const;
    QMenu& sourceMenu() const { return *sourceMenu_; }
    QMenu& outputMenu() const { return *outputMenu_; }
    QMenu& helpMenu() const { return *helpMenu_; }
    // Opens the help menu under the "?" button; from the keyboard, with its
    // first item active so the arrow keys walk on from there.
    void openHelpMenu(bool fromKeyboard);
    // Sets the menu items' enabled states, as opening the menus does.
    void updateMenuStates();
    HelpViewer& help() { return help_; }
    const QString& lastFolder() const { return lastFolder_; }
    // The skin in use: dark while the palette is dark.
    SkinVariant skinVariant() const { return skinVariant_; }
    // The source list's share of the lists' height, as the splitter between
    // them left it.
    double sourceShare() const { return sourceShare_; }
    void setSourceShare(double share);

    // The bar that sums up the last batch, or tells what the desktop could
    // not do; hidden until then.
    BatchSummaryBar& summaryBar() const { return *summaryBar_; }
    // The details window open now, or nullptr.
    DetailsDialog* detailsDialog() const;
    // What tells the desktop of a batch while the window is out of sight;
    // none by default.
    void setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createLists();
    void createButtons();
    void createMenus();
    void createShortcuts();
    QAction* addMenuItem(QMenu& menu, Command command, const QString& text, const QString& icon);
    QPushButton* addCommandButton(
        Command command, const QString& text, const QString& tooltip, const QString& icon);
    QPushButton* addCaptionButton(const QString& icon, const QString& tooltip);

    // The skin follows the window's size, the desktop's font and palette.
    void applyFonts();
    void applySkinVariant();
    MainWindowMeasures measures() const;
    void layOutControls();
    // The output player (MainWindowPlayer.cpp): made, placed with the
    // output list, and stopped before a command that touches the files.
    void createPlayer();
    void stopPlayerFor(Command command);
    // The size, place and columns of the last session, and saving them.
    void restorePlacement();
    void rememberPlacement() const;

    void showSelectedSourceOutputs();
    void renumberFocusedList();
    // Del: removes the source, or deletes the outputs when the output list
    // has the focus.
    void deleteInFocusedList();
    // The records the rows name, or nullptr.
    SourceFile* sourceOfRow(int row) const;
    const ExtractedSound* outputOfRow(int row) const;
    const ExtractedSound* firstSelectedOutput() const;

    void addFiles();
    void addFolder();
    void playSource();
    void removeSource();
    void removeAll();
    void browseSourceFolder();
    void playOutput();
    void deleteOutputs();
    void saveOutputAs();
    void browseOutputFolder();
    void mergeMp3();
    void keepSelectedOriginal();
    void editOptions();
    void about();

    // The summary bar, the details windows, the desktop's notices and the
    // failures told in the window (MainWindowStatus.cpp).
    void createStatusViews();
    void showBatchSummary(const BatchSummary& summary);
    void showBatchDetails();
    void showSummaryFolder();
    void showSourceDetails();
    void openDetails(const QString& title, const std::string& text);
    // Says in the window what the desktop could not do.
    void tellInWindow(const std::string& text);
    // Opens the file with the desktop's program for it (else, if asked,
    // the web browser), or tells in the window why it could not.
    void openWithProgram(const std::string& path, bool browserAtLast);
    // The file manager shows the file, or the window tells why not.
    void showInFileManager(const std::string& path);

    Shell& shell_;
    Dialogs& dialogs_;
    SourceCollection sources_;
    QString lastFolder_;

    SortableListView* sourceList_ = nullptr;
    SortableListView* outputList_ = nullptr;
    ListSplitter* splitter_ = nullptr;
    double sourceShare_ = kDefaultSourceShare;
    OutputPlayer* player_ = nullptr;
    QMenu* sourceMenu_ = nullptr;
    QMenu* outputMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    std::map<Command, QAction*> menuActions_;
    std::vector<QPushButton*> commandButtons_;
    std::vector<QPushButton*> captionButtons_;
    QPushButton* link_ = nullptr;
    MainWindowLayout layout_;
    SkinVariant skinVariant_ = SkinVariant::Light;
    // The palette the style sheet was last set for.
    QPalette styledPalette_;
    bool restyling_ = false;
    Backdrop backdrop_;
    HelpViewer help_;

    std::unique_ptr<QtSourceList> sourceView_;
    std::unique_ptr<QtOutputList> outputView_;
    std::unique_ptr<QtUserInterface> ui_;
    std::unique_ptr<SourceIntake> intake_;
    std::unique_ptr<BatchConverter> batch_;

    BatchSummaryBar* summaryBar_ = nullptr;
    QPointer<DetailsDialog> details_;
    std::unique_ptr<DesktopNotifier> notifier_;
};

} // namespace wavelory::qt
