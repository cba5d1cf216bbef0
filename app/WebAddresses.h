#pragma once

#include <string>
#include <string_view>

// Every web and mail address the program opens, in one place.
namespace wavelory::web {

extern const std::string_view kHomepage;
extern const std::string_view kSupportEmail;

// The update check, told the program's version and build.
std::string UpdateCheckUrl();
// A mail to support.
std::string FeedbackMailUrl();
// A mail without recipient that recommends the program.
std::string TellAFriendMailUrl();

} // namespace wavelory::web
