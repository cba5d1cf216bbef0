#include "core/swf/SwfOutputNames.h"

#include "core/common/File.h"

#include <cstdio>

namespace wavelory {

void SwfOutputNames::Reset()
{
    base_.clear();
    counter_ = 1;
}

std::string SwfOutputNames::NextOutputName(std::string_view extension)
{
    std::string path;
    do {
        char number[16];
        std::snprintf(number, sizeof number, "_%03d", counter_);
        path = base_;
        path += number;
        path += extension;
        ++counter_;
    } while (files::NameTaken(path));
    return path;
}

bool SwfOutputNames::BaseTakesFiles()
{
    const std::string probe = NextOutputName(".mp3");
    std::optional<File> file = File::CreateNew(probe);
    if (!file)
        return false;
    file->Close();
    files::Remove(probe);
    return true;
}

bool SwfOutputNames::TryFallback(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return false;
    const std::string outputs = files::JoinPath(folder, std::string(kFallbackFolder));
    files::CreateFolder(outputs);
    base_ = files::JoinPath(outputs, name);
    return BaseTakesFiles();
}

void SwfOutputNames::PrepareOutputBase(const std::string& sourcePath, const OutputPlaces& places)
{
    // Only the file name loses its extension: a dot in a folder name is no
    // extension, and a source without one keeps its whole name.
    const std::string folder = files::ParentFolder(sourcePath);
    const std::string name = files::FileStem(sourcePath);
    base_ = files::JoinPath(folder, name);
    if (BaseTakesFiles())
        return;
    const std::string sourceBase = base_;
    if (places.documentsFolder && TryFallback(places.documentsFolder(), name))
        return;
    const std::string program = places.programFolder ? places.programFolder() : std::string();
    if (program.empty()) {
        base_ = sourceBase;
        return;
    }
    TryFallback(program, name);
}

} // namespace wavelory
