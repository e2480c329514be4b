/*
 * Gives the system a huge-page hint for only the whole pages inside a byte range, and does nothing
 * on systems other than Linux.
 */
#include "store/hugepages.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

void adviseHugePages(const void *data, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    // Whole pages only: madvise takes a page-aligned start.
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Start rounded up, end rounded down: with 4096-byte pages, data at 5000 and 10000 bytes give
    // 8192 to 12288, so one page is advised.
    const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) / page * page;
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
