#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The readers take paths, so each input becomes a file in a folder of the
// fuzzing process's own; whatever a run leaves there is removed before the
// next.
namespace wavelory::fuzz {

// The folder, made on first use under the temporary folder.
const std::string& WorkFolder();
// Writes the input to `name` in the folder and returns its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);
// Removes everything in the folder.
void ClearWorkFolder();

} // namespace wavelory::fuzz
