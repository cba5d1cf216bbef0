#include "app/qt/ListAdapters.h"

#include "app/qt/QtText.h"
#include "app/qt/SortableListView.h"

namespace wavelory::qt {

std::size_t QtSourceList::rowCount() const
{
    return static_cast<std::size_t>(list_.rowCount());
}

SourceFile* QtSourceList::sourceAt(std::size_t row) const
{
    return list_.recordAt<SourceFile>(static_cast<int>(row));
}

int QtSourceList::selectedRow() const
{
    return list_.firstSelectedRow();
}

void QtSourceList::appendRow(SourceFile* source, const SourceRowTexts& texts)
{
    list_.appendRow(source, texts);
}

void QtSourceList::setStatus(std::size_t row, const std::string& status)
{
    list_.setTextAt(static_cast<int>(row), kSourceStatus, FromUtf8(status));
}

void QtSourceList::selectRow(std::size_t row)
{
    list_.selectOnly(static_cast<int>(row));
}

void QtSourceList::setFocus()
{
    list_.setFocus();
}

std::size_t QtOutputList::rowCount() const
{
    return static_cast<std::size_t>(list_.rowCount());
}

void QtOutputList::appendRow(const ExtractedSound* sound, const OutputRowTexts& texts)
{
    // Rows only point to their records; the window never changes an output
    // through its row.
    list_.appendRow(const_cast<ExtractedSound*>(sound), texts);
}

void QtOutputList::removeAllRows()
{
    list_.removeAllRows();
}

} // namespace wavelory::qt
