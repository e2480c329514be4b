#pragma once

#include <QtGlobal>

#include <cstddef>

// Asks the system to back the memory of a large array with huge pages where
// it can. Filling a fresh array of many megabytes otherwise takes one page
// fault per 4 KiB, which on some machines (virtual ones above all) costs more
// than the work that fills it. Only a hint: nothing changes where the system
// has no such pages.
void adviseHugePages(const void *data, std::size_t bytes);

template <typename Array>
void adviseHugePages(const Array &array)
{
    adviseHugePages(array.constData(), std::size_t(array.capacity()) * sizeof(*array.constData()));
}

// Makes room in a QList for extra more items, at least doubling its capacity
// when it grows. The new block is advised as above before the items move in;
// QList's own growth would copy them (reserve) or let realloc touch every
// page first.
template <typename Array>
void reserveAdvised(Array &array, qsizetype extra)
{
    if (array.size() + extra <= array.capacity())
        return;
    Array bigger;
    bigger.reserve(qMax(array.size() + extra, 2 * array.capacity()));
    adviseHugePages(bigger);
    bigger.append(std::move(array));
    array.swap(bigger);
}
