#pragma once

#include "app/ConversionPool.h"
#include "app/UserInterface.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wavelory {

// What the progress window shows of a batch converting side by side: the
// files in flight in the batch caption, the first of them in the stage
// pair, and on the batch bar the sources done plus the part done of those
// in flight.
class BatchView {
public:
    // `fileNames` in the order of the pool's jobs.
    BatchView(ConversionProgress& progress, std::vector<std::string> fileNames);

    void started(std::size_t job);
    void finished(std::size_t job);
    // Brings the bars and the stage up to date with the pool's progress.
    void show(const ConversionPool& pool);

private:
    void showFiles();

    ConversionProgress& progress_;
    std::vector<std::string> fileNames_;
    std::set<std::size_t> inFlight_;
    std::size_t started_ = 0;
    std::size_t finished_ = 0;
    std::string caption_;
    // The job and stage the stage pair shows.
    std::optional<std::size_t> stageJob_;
    std::uint64_t stageSerial_ = 0;
};

} // namespace wavelory
