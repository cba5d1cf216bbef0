#pragma once

#include "app/qt/Dialogs.h"

namespace wavelory::qt {

// The dialogs of the toolkit: message boxes and file and folder choosers.
class StandardDialogs final : public Dialogs {
public:
    MessageAnswer message(QWidget* owner, const QString& text, MessageIcon icon,
        MessageButtons buttons = MessageButtons::Ok) override;
    QStringList chooseOpenFiles(QWidget* owner, const QList<FileFilter>& filters) override;
    std::optional<QString> chooseSaveFile(QWidget* owner, const QString& initialPath,
        const QList<FileFilter>& filters, const QString& defaultSuffix) override;
    std::optional<QString> browseForFolder(
        QWidget* owner, const QString& title, const QString& initialFolder) override;
};

// The chooser's filter text: "SWF and FLV Files (*.swf *.flv)". A name that
// already shows its patterns is kept as it is; "*.*" means every file.
QString FilterText(const FileFilter& filter);
// The extension a filter of one pattern names: "mp3" for "*.mp3"; empty for
// several patterns or every file.
QString FilterSuffix(const FileFilter& filter);

} // namespace wavelory::qt
