#include "app/OutputNameGroups.h"

#include "core/common/FileSystem.h"
#include "core/common/PendingFile.h"

#include <unordered_map>
#include <unordered_set>

namespace wavelory {

std::string_view NameWithoutNumbers(std::string_view name)
{
    for (;;) {
        std::size_t digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
            --digits;
        if (digits == name.size() || digits == 0 || name[digits - 1] != '_')
            return name;
        name = name.substr(0, digits - 1);
    }
}

std::vector<std::size_t> GroupByOutputNames(const std::vector<ConversionRequest>& requests)
{
    // A folder is probed once however many sources it holds.
    std::unordered_map<std::string, bool> takesFiles;
    const auto probe = [&](const std::string& base) {
        const std::string folder = files::ParentFolder(base);
        const auto known = takesFiles.find(folder);
        if (known != takesFiles.end())
            return known->second;
        const bool takes = PendingFile::Create(folder.empty() ? "." : folder).has_value();
        takesFiles.emplace(folder, takes);
        return takes;
    };

    std::vector<std::string> bases;
    bases.reserve(requests.size());
    // A movie's sounds named after its symbols may take any name in their
    // folder: every source with outputs there is of its group.
    std::unordered_set<std::string> namedFolders;
    for (const ConversionRequest& request : requests) {
        // The folder the outputs really go to, an output folder included.
        bases.push_back(OutputBaseOf(request, probe));
        if (request.naming == OutputNaming::Symbols && request.kind == SourceKind::Swf)
            namedFolders.insert(files::ParentFolder(bases.back()));
    }

    std::unordered_map<std::string, std::size_t> groups;
    std::vector<std::size_t> groupOf;
    groupOf.reserve(requests.size());
    for (const std::string& base : bases) {
        const std::string folder = files::ParentFolder(base);
        // A folder's key ends with a separator, which no name has.
        const std::string key = namedFolders.contains(folder)
            ? files::JoinPath(folder, std::string())
            : files::JoinPath(folder, std::string(NameWithoutNumbers(files::FileName(base))));
        groupOf.push_back(groups.try_emplace(key, groups.size()).first->second);
    }
    return groupOf;
}

} // namespace wavelory
