#pragma once

#include "app/SourceCollection.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace wavelory::qt {

class Dialogs;
class ListFitter;
class Shell;
class SortableListView;

// Picks MP3 outputs of the converted sources, puts them in order and joins
// them into one file. Its lists fit the font they are drawn with: whole
// rows, and columns that hold their titles apart.
class MergeMp3Dialog final : public QDialog {
    Q_OBJECT

public:
    enum class Button {
        Merge,
        PlayMp3,
        Up,
        Down,
        Remove,
        RemoveAll,
        Help,
        AddMp3,
        AddAllMp3,
        PlaySource,
        Close
    };

    MergeMp3Dialog(const SourceCollection& sources, Shell& shell, Dialogs& dialogs,
        std::function<void()> showHelp, QWidget* parent = nullptr);

    SortableListView& mp3List() const { return *mp3List_; }
    SortableListView& sourceList() const { return *sourceList_; }
    QPushButton& button(Button which) const;

    void addMp3();
    void addAllMp3();
    void remove();
    void removeAll();
    void moveUp();
    void moveDown();
    void playMp3();
    void playSource();
    void merge();

private:
    const SourceCollection& sources_;
    Shell& shell_;
    Dialogs& dialogs_;
    std::function<void()> showHelp_;
    SortableListView* mp3List_;
    ListFitter* mp3Fitter_; // widens its columns for the rows added
    SortableListView* sourceList_;
    std::vector<QPushButton*> buttons_;
};

} // namespace wavelory::qt
