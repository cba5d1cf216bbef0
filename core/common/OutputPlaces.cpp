/*
 * Chooses where a source's outputs go by probing candidate bases with a test the caller supplies,
 * trying the source folder, then the documents folder, then the program folder. TakesNewFile is a
 * probe that creates a file and removes it again.
 */
#include "core/common/OutputPlaces.h"

#include "core/common/File.h"

namespace wavelory {

bool TakesNewFile(const std::string& path)
{
    // CreateNew refuses any existing name, so the probe never touches another file. The file it
    // makes is closed and removed.
    std::optional<File> file = File::CreateNew(path);
    if (!file)
        return false;
    file->Close();
    files::Remove(path);
    return true;
}

std::string ChooseOutputBase(const std::string& sourcePath, const OutputPlaces& places,
    std::string_view fallbackFolder, const std::function<bool(const std::string&)>& takesFiles)
{
    // Only the file name loses its extension: a dot in a folder name is no
    // extension, and a source without one keeps its whole name.
    const std::string name = files::FileStem(sourcePath);
    const std::string sourceBase = files::JoinPath(files::ParentFolder(sourcePath), name);
    if (takesFiles(sourceBase))
        return sourceBase;

    // Each fallback creates its output folder one level deep. CreateFolder's result is ignored
    // because takesFiles decides.
    const auto fallbackBase = [&](const std::string& folder) {
        const std::string outputs = files::JoinPath(folder, std::string(fallbackFolder));
        files::CreateFolder(outputs);
        return files::JoinPath(outputs, name);
    };
    const std::string documents = places.documentsFolder ? places.documentsFolder() : std::string();
    if (!documents.empty()) {
        const std::string base = fallbackBase(documents);
        if (takesFiles(base))
            return base;
    }
    const std::string program = places.programFolder ? places.programFolder() : std::string();
    if (program.empty())
        return sourceBase;
    const std::string base = fallbackBase(program);
    // The probe's answer does not matter here: this base is returned either way.
    takesFiles(base);
    return base;
}

} // namespace wavelory
