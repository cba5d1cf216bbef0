#pragma once

#include <QString>

namespace wavelory::qt {

// The desktop shell as the window uses it. Results follow the shell's
// convention: above 32 is success, 32 or below names the failure.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a file or URL with the program the desktop associates with it.
    virtual int openWithAssociatedProgram(const QString& pathOrUrl) = 0;
    // Opens a web address, falling back to the user's browser command.
    virtual int openUrl(const QString& url) = 0;
    // Opens a file in the web browser: the last resort for playing a movie
    // that no program is associated with.
    virtual int openInBrowser(const QString& path) = 0;
    // The file manager shows the file selected, or else the file's folder
    // opens; kShellNoAssociation when neither happened.
    virtual int showInExplorer(const QString& path) = 0;
    // Moves a file to the desktop's Trash; false when there is no Trash for
    // it or the move failed, and the file stays.
    virtual bool moveToTrash(const QString& path) = 0;
};

inline constexpr int kShellSuccess = 33;
// No program is associated with the file or address.
inline constexpr int kShellNoAssociation = 31;

inline bool ShellSucceeded(int result)
{
    return result > 32;
}

} // namespace wavelory::qt
