/*
 * Builds numbered output paths under one base, counting past names already on disk.
 */
#include "core/swf/SwfOutputNames.h"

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
        // The counter is padded to three digits: 7 gives "_007", while 1234 gives "_1234".
        std::snprintf(number, sizeof number, "_%03d", counter_);
        path = base_;
        path += number;
        path += extension;
        ++counter_;
    } while (files::NameTaken(path));
    return path;
}

void SwfOutputNames::PrepareOutputBase(const std::string& sourcePath, const OutputPlaces& places)
{
    // Each candidate is set as base_ before its probe name is drawn, because NextOutputName builds
    // names from base_.
    base_ = ChooseOutputBase(sourcePath, places, kFallbackFolder, [this](const std::string& base) {
        base_ = base;
        // The probe uses up a number, as every name taken does.
        return TakesNewFile(NextOutputName(".mp3"));
    });
}

} // namespace wavelory
