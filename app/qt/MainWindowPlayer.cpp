#include "app/qt/MainWindow.h"
#include "app/qt/OutputPlayer.h"
#include "app/qt/SortableListView.h"

// The player of the selected output, under the output list.
namespace wavelory::qt {

void MainWindow::createPlayer()
{
    player_ = new OutputPlayer(this);
    player_->takeSpaceFrom(*outputList_);
    connect(outputList_, &QTreeWidget::itemSelectionChanged, this,
        [this] { player_->load(firstSelectedOutput()); });
}

void MainWindow::stopPlayerFor(Command command)
{
    // What these do may remove the output's file or write it again: the
    // player lets go of it first.
    switch (command) {
    case Command::Remove:
    case Command::RemoveAll:
    case Command::ConvertSelectedToMp3:
    case Command::ConvertSelectedToWav:
    case Command::ConvertSelectedToFlac:
    case Command::KeepSelectedOriginal:
    case Command::ConvertAllToMp3:
    case Command::ConvertAllToWav:
    case Command::ConvertAllToFlac:
    case Command::KeepAllOriginal:
    case Command::DeleteOutputs:
        player_->stop();
        break;
    default:
        break;
    }
}

} // namespace wavelory::qt
