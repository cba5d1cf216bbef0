/*
 * Implements the window's Shell and Dialogs interfaces for tests that run without a desktop. Every
 * override records what it was given in a public member and returns a result the test stored
 * beforehand. A test sets those results and the scripted answers, drives the window, then compares
 * the recorded members. Nothing here waits for a user or starts a program, and only moveToTrash
 * touches the disk.
 */
#pragma once

#include "app/qt/Dialogs.h"
#include "app/qt/Shell.h"

#include <QFile>
#include <deque>
#include <vector>

// The desktop without a desktop: the shell records what it was asked to
// open, the dialogs answer from a script and record what they were asked.
namespace wavelory::test {

class FakeShell final : public qt::Shell {
public:
    int openWithAssociatedProgram(const QString& pathOrUrl) override
    {
        opened.push_back(pathOrUrl);
        return openResult;
    }
    int openUrl(const QString& url) override
    {
        urls.push_back(url);
        return urlResult;
    }
    int openInBrowser(const QString& path) override
    {
        browsed.push_back(path);
        return browseResult;
    }
    int showInExplorer(const QString& path) override
    {
        shown.push_back(path);
        return showResult;
    }
    // A Trash that takes a file away from its place, or no Trash at all.
    bool moveToTrash(const QString& path) override
    {
        // The path is listed in trashed only once the file is really gone from disk, so a test can
        // check the list and the disk together; with hasTrash false nothing is removed and false
        // comes back.
        if (!hasTrash || !QFile::remove(path))
            return false;
        trashed.push_back(path);
        return true;
    }

    // Each result starts as success; a test stores another code before the call it wants to fail.
    int openResult = qt::kShellSuccess;
    int urlResult = qt::kShellSuccess;
    int browseResult = qt::kShellSuccess;
    int showResult = qt::kShellSuccess;
    QStringList opened;
    QStringList urls;
    QStringList browsed;
    QStringList shown;
    bool hasTrash = true;
    QStringList trashed;
};

class FakeDialogs final : public qt::Dialogs {
public:
    struct Message {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct SaveRequest {
        QString initialPath;
        QList<qt::FileFilter> filters;
        QString defaultSuffix;
    };

    MessageAnswer message(
        QWidget*, const QString& text, MessageIcon icon, MessageButtons buttons) override
    {
        messages.push_back({text, icon, buttons});
        if (answers.empty())
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList chooseOpenFiles(QWidget*, const QList<qt::FileFilter>& filters) override
    {
        // Only the last call's filters are kept, whereas saveRequests keeps one entry per call.
        openFilters = filters;
        return filesToOpen;
    }
    std::optional<QString> chooseSaveFile(QWidget*, const QString& initialPath,
        const QList<qt::FileFilter>& filters, const QString& defaultSuffix) override
    {
        saveRequests.push_back({initialPath, filters, defaultSuffix});
        // saveAs is handed back unchanged on every call, and it is empty until a test fills it.
        return saveAs;
    }
    std::optional<QString> browseForFolder(
        QWidget*, const QString& title, const QString& initialFolder) override
    {
        folderTitle = title;
        folderInitial = initialFolder;
        return folder;
    }

    // Answers to the questions, in order; "No" (or OK) once they run out.
    std::deque<MessageAnswer> answers;
    std::vector<Message> messages;

    QStringList filesToOpen;
    QList<qt::FileFilter> openFilters;
    std::optional<QString> saveAs;
    std::vector<SaveRequest> saveRequests;
    std::optional<QString> folder;
    QString folderTitle;
    QString folderInitial;
};

} // namespace wavelory::test
