/*
 * Drives the progress window for jobs running side by side, keeping the jobs in flight in an
 * ordered set. started and finished update the batch caption with up to three names. show adds the
 * in-flight fractions to the finished count for the batch bar and follows the stage of the
 * lowest-numbered job in flight. A caption is sent only when it differs from the last one.
 */
#include "app/BatchView.h"

#include "app/Texts.h"

namespace wavelory {

BatchView::BatchView(ConversionProgress& progress, std::vector<std::string> fileNames)
    : progress_(progress)
    , fileNames_(std::move(fileNames))
{
}

void BatchView::started(std::size_t job)
{
    inFlight_.insert(job);
    ++started_;
    showFiles();
}

void BatchView::finished(std::size_t job)
{
    inFlight_.erase(job);
    ++finished_;
    // The last files stay named until the window goes.
    if (!inFlight_.empty())
        showFiles();
}

void BatchView::showFiles()
{
    // A caption line holds a few names; many workers are summed up.
    constexpr std::size_t kNamesShown = 3;
    std::string names;
    std::size_t named = 0;
    // The set is ordered, so the lowest job indices are named first.
    for (const std::size_t job : inFlight_) {
        if (named == kNamesShown)
            break;
        if (!names.empty())
            names += ", ";
        names += fileNames_[job];
        ++named;
    }
    // For example, five jobs in flight give "a, b, c and 2 more".
    if (inFlight_.size() > named)
        names += " and " + std::to_string(inFlight_.size() - named) + " more";
    std::string caption = texts::BatchCaption(started_, fileNames_.size(), names);
    if (caption != caption_) {
        progress_.setBatchCaption(caption);
        caption_ = std::move(caption);
    }
}

void BatchView::show(const ConversionPool& pool)
{
    // For example, 2 finished plus two in flight at 0.5 and 0.25 gives 2.75.
    double done = static_cast<double>(finished_);
    for (const std::size_t job : inFlight_)
        done += pool.progress(job).fraction();
    progress_.setBatchDone(done);
    if (inFlight_.empty())
        return;

    // The stage pair follows the earliest source in flight, whose result
    // is the next one told.
    const std::size_t job = *inFlight_.begin();
    const JobProgress& jobProgress = pool.progress(job);
    const JobProgress::Stage stage = jobProgress.stage();
    if (stage.serial == 0)
        return;
    // A stage begins only when the job or the serial changes; a total of 0 sets only the caption,
    // with no position bar.
    if (job != stageJob_ || stage.serial != stageSerial_) {
        stageJob_ = job;
        stageSerial_ = stage.serial;
        if (stage.total == 0)
            progress_.setStageCaption(stage.caption);
        else
            progress_.beginStage(stage.total, stage.caption);
    }
    if (stage.total != 0)
        progress_.reportPosition(jobProgress.position());
}

} // namespace wavelory
