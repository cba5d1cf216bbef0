#pragma once

#include "app/qt/Shell.h"

namespace wavelory::qt {

// The shell of the user's desktop: associated programs and the browser
// through Qt's desktop services, the file manager through its D-Bus
// interface.
class DesktopShell final : public Shell {
public:
    int openWithAssociatedProgram(const QString& pathOrUrl) override;
    int openUrl(const QString& url) override;
    int openInBrowser(const QString& path) override;
    int showInExplorer(const QString& path) override;
    bool moveToTrash(const QString& path) override;
};

} // namespace wavelory::qt
