#include "app/RowTexts.h"
#include "app/SourceProbe.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/SourceArguments.h"
#include "core/common/FileSystem.h"

#include <cstdio>
#include <set>

namespace wavelory::cli {
namespace {

void PrintRefusal(bool json, const std::string& path, const std::string& reason)
{
    if (json) {
        JsonObject object;
        object.Add("path", path).Add("status", "Rejected").Add("reason", reason);
        std::printf("%s\n", object.Text().c_str());
    } else {
        std::printf("%s: Rejected (%s)\n", path.c_str(), reason.c_str());
    }
}

void PrintDetails(
    bool json, std::size_t number, const std::string& path, const SourceDetails& details)
{
    const SourceRowTexts row = MakeSourceRowTexts(number, path, details);
    if (!json) {
        if (details.kind == SourceKind::Swf) {
            std::printf("%s: SWF version %s, %s pixels, %s, %s frames, length %s\n", path.c_str(),
                row[kSourceVersion].text.c_str(), row[kSourceDimension].text.c_str(),
                row[kSourceRate].text.c_str(), row[kSourceFrames].text.c_str(),
                row[kSourceLength].text.c_str());
        } else {
            std::printf("%s: FLV version %s\n", path.c_str(), row[kSourceVersion].text.c_str());
        }
        return;
    }
    JsonObject object;
    object.Add("path", path)
        .Add("kind", details.kind == SourceKind::Swf ? "swf" : "flv")
        .Add("version", std::int64_t{details.version});
    if (details.kind == SourceKind::Swf) {
        object.Add("width", std::int64_t{details.movie.width})
            .Add("height", std::int64_t{details.movie.height})
            .Add("frameRate", std::int64_t{details.movie.frameRate})
            .Add("frameCount", std::int64_t{details.movie.frameCount})
            .Add("length", row[kSourceLength].text);
    }
    std::printf("%s\n", object.Text().c_str());
}

} // namespace

int RunInfo(const Options& options)
{
    bool allAccepted = true;
    const auto refuse = [&](const std::string& path, const std::string& reason) {
        allAccepted = false;
        PrintRefusal(options.json, path, reason);
    };
    const std::vector<std::string> paths = ExpandSourceArguments(options.paths, refuse);
    std::set<std::string> seen;
    std::size_t number = 0;
    for (const std::string& path : paths) {
        if (InterruptRequested())
            return kExitFailure;
        if (!seen.insert(path).second)
            continue;
        const ProbeOutcome outcome = ProbeSource(path);
        if (outcome.details)
            PrintDetails(options.json, ++number, path, *outcome.details);
        else
            refuse(path, outcome.reason);
    }
    return allAccepted ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli
