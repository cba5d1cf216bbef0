/*
 * Appends a source's outputs as rows, numbering each by the row count plus one, read just before
 * its append.
 */
#include "app/ListViews.h"

namespace wavelory {

void AppendOutputRows(OutputListView& list, const SourceFile& source)
{
    for (const ExtractedSound& sound : source.outputs)
        list.appendRow(source.id, sound.id, MakeOutputRowTexts(list.rowCount() + 1, sound));
}

} // namespace wavelory
