#include "app/qt/MainWindow.h"
#include "app/qt/OutputPlayer.h"
#include "app/qt/SortableListView.h"

#include <algorithm>

// The player of the selected output, under the output list.
namespace wavelory::qt {

void MainWindow::createPlayer()
{
    player_ = new OutputPlayer(this);
    player_->takeSpaceFrom(*outputList_);
    connect(outputList_, &QTreeWidget::itemSelectionChanged, this,
        [this] { player_->load(firstSelectedOutput()); });
}

void MainWindow::placeOutputList()
{
    // The player takes a strip of its own height off the foot of the list's
    // place; both stay on the one panel the backdrop draws there.
    constexpr int kGap = 3;
    LayoutRect list = layout_.outputList;
    const int height = std::min(player_->sizeHint().height(), list.height / 2);
    list.height -= height + kGap;
    outputList_->setGeometry(list.x, list.y, list.width, list.height);
    player_->setGeometry(list.x, list.bottom() + kGap, list.width, height);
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
    case Command::DeleteOutputs:
        player_->stop();
        break;
    default:
        break;
    }
}

} // namespace wavelory::qt
