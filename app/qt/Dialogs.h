#pragma once

#include "app/UserInterface.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace wavelory::qt {

// A file chooser's filter: "MP3 File (*.mp3)" with its patterns "*.mp3".
struct FileFilter {
    QString name;
    QString patterns; // separated by ';'
};

// The modal dialogs the window asks the user with. The window and the tests
// supply their own: the tests answer without showing anything.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box captioned with the program's title.
    virtual MessageAnswer message(QWidget* owner, const QString& text, MessageIcon icon,
        MessageButtons buttons = MessageButtons::Ok) = 0;
    // Existing files, several allowed; empty when cancelled.
    virtual QStringList chooseOpenFiles(QWidget* owner, const QList<FileFilter>& filters) = 0;
    // A file to write, with the overwrite prompt; the first filter is
    // selected. `defaultSuffix` ("mp3") is added to a name without one; once
    // the user picks another filter, its extension is, where it names one.
    virtual std::optional<QString> chooseSaveFile(QWidget* owner, const QString& initialPath,
        const QList<FileFilter>& filters, const QString& defaultSuffix) = 0;
    // An existing folder, without a trailing separator.
    virtual std::optional<QString> browseForFolder(
        QWidget* owner, const QString& title, const QString& initialFolder) = 0;
};

} // namespace wavelory::qt
