/*
 * Turns the program's own message icons, button sets and file filters into Qt message boxes and
 * file dialogs, and turns each answer back into the program's types. Each public entry point first
 * creates an ArrowWhileAsking, so a wait cursor set around the call gives way to the arrow while
 * the dialog is open and comes back when the function returns. FilterText builds the chooser's
 * filter strings and FilterSuffix reads a single-pattern filter's extension. chooseSaveFile uses
 * both, matching the filter text the dialog reports back to its FileFilter by position.
 */
#include "app/qt/StandardDialogs.h"

#include "app/Texts.h"
#include "app/qt/QtText.h"

#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace wavelory::qt {

namespace {

// A dialog asked for under a wait cursor shows the ordinary arrow: the user
// is being asked, not kept waiting. Restored when it closes.
class ArrowWhileAsking {
public:
    // pushed_ is true only when some override cursor is already set; only then is an arrow pushed
    // on top, and only then does the destructor pop it, so the caller's cursor stack ends as it
    // began.
    ArrowWhileAsking()
        : pushed_(QGuiApplication::overrideCursor() != nullptr)
    {
        if (pushed_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowWhileAsking()
    {
        if (pushed_)
            QGuiApplication::restoreOverrideCursor();
    }
    // Copying is deleted so that one push is matched by exactly one restore.
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

private:
    bool pushed_;
};

// A value outside the listed enumerators falls through to NoIcon.
QMessageBox::Icon IconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A value outside the listed enumerators gets a lone Ok button.
QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoHelp:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Help;
    }
    return QMessageBox::Ok;
}

// Keeps the filters' order, so text i belongs to filters[i]; chooseSaveFile relies on this to map
// a chosen text back to its filter.
QStringList FilterTexts(const QList<FileFilter>& filters)
{
    QStringList texts;
    for (const FileFilter& filter : filters)
        texts << FilterText(filter);
    return texts;
}

} // namespace

QString FilterText(const FileFilter& filter)
{
    // A name ending in ')' is taken to carry its patterns already. Otherwise, with name "Audio"
    // and patterns "*.mp3;;*.*", the split drops the empty piece, "*.*" becomes "*", and the
    // result is "Audio (*.mp3 *)".
    if (filter.name.endsWith(QLatin1Char(')')))
        return filter.name;
    QStringList patterns = filter.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return filter.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString FilterSuffix(const FileFilter& filter)
{
    const QString& pattern = filter.patterns;
    // Examples: "*.mp3" gives "mp3"; "*.mp3;*.wav" gives empty; "*.*" leaves "*", which holds '*',
    // so empty; a plain "*" fails the prefix test, so empty.
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(QLatin1Char(';')))
        return {};
    const QString suffix = pattern.mid(2);
    return suffix.contains(QLatin1Char('*')) ? QString() : suffix;
}

MessageAnswer StandardDialogs::message(
    QWidget* owner, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    const ArrowWhileAsking arrow;
    QMessageBox box(IconOf(icon), FromUtf8(texts::kAppTitle), text, ButtonsOf(buttons), owner);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Help:
        return MessageAnswer::Help;
    default:
        // Closing without Yes, No or Help (Ok or Escape) gives Ok for an Ok-only box and No for
        // the others, so a dismissed question counts as a refusal.
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
}

QStringList StandardDialogs::chooseOpenFiles(QWidget* owner, const QList<FileFilter>& filters)
{
    const ArrowWhileAsking arrow;
    // Filters are joined with ";;", the separator QFileDialog expects; cancelling returns an empty
    // list.
    return QFileDialog::getOpenFileNames(
        owner, QString(), QString(), FilterTexts(filters).join(QStringLiteral(";;")));
}

std::optional<QString> StandardDialogs::chooseSaveFile(QWidget* owner, const QString& initialPath,
    const QList<FileFilter>& filters, const QString& defaultSuffix)
{
    const ArrowWhileAsking arrow;
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList texts = FilterTexts(filters);
    dialog.setNameFilters(texts);
    dialog.setDefaultSuffix(defaultSuffix);
    // A name typed without an extension gets that of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& text) {
        const qsizetype chosen = texts.indexOf(text);
        if (chosen >= 0)
            dialog.setDefaultSuffix(FilterSuffix(filters[chosen]));
    });
    dialog.selectFile(initialPath);
    // Cancelling, or accepting with nothing selected, gives nullopt; otherwise the first selected
    // path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> StandardDialogs::browseForFolder(
    QWidget* owner, const QString& title, const QString& initialFolder)
{
    const ArrowWhileAsking arrow;
    const QString folder = QFileDialog::getExistingDirectory(owner, title, initialFolder);
    // An empty path from getExistingDirectory means the user cancelled.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace wavelory::qt
