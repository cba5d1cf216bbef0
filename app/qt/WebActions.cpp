#include "app/qt/WebActions.h"

#include "app/WebAddresses.h"
#include "app/qt/QtText.h"
#include "app/qt/Shell.h"
#include "app/qt/WaitCursor.h"

namespace wavelory::qt {

namespace {

// Starting a browser or mail program can take a moment; what it makes of
// the address is its own business, so the result is not looked at.
void Open(Shell& shell, std::string_view url)
{
    const ScopedWaitCursor waitCursor;
    shell.openUrl(FromUtf8(url));
}

} // namespace

void OpenHomepage(Shell& shell)
{
    Open(shell, web::kHomepage);
}

void CheckLatestVersion(Shell& shell)
{
    Open(shell, web::UpdateCheckUrl());
}

void OpenFeedback(Shell& shell)
{
    Open(shell, web::FeedbackMailUrl());
}

void TellAFriend(Shell& shell)
{
    Open(shell, web::TellAFriendMailUrl());
}

} // namespace wavelory::qt
