#pragma once

namespace wavelory::qt {

class Shell;

// The web actions of the help menu, the About box and the link button:
// each opens its address with the wait cursor on and ignores the result.
void OpenHomepage(Shell& shell);
void CheckLatestVersion(Shell& shell);
void OpenFeedback(Shell& shell);
void TellAFriend(Shell& shell);

} // namespace wavelory::qt
