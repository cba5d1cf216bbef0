#pragma once

namespace wavelory::qt {

// The window's message pump for long work on its thread: handles pending
// events (repaints, Cancel) at most every few hundredths of a second. Work
// pumps after every file or block, and a list of thousands of rows costs
// more to lay out and paint than a probe takes, so pumping each time would
// make adding a big folder many times slower without looking any livelier.
void PumpWindowEvents();

} // namespace wavelory::qt
