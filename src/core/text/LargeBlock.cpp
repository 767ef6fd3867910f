#include "text/LargeBlock.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace LargeBlock {

namespace {

constexpr std::uintptr_t Large = 2 * 1024 * 1024;

void advise(void* start, std::uintptr_t length)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    madvise(start, length, MADV_HUGEPAGE);
#else
    Q_UNUSED(start);
    Q_UNUSED(length);
#endif
}

} // namespace

void preferLargePages(void* data, qsizetype size)
{
    if (data == nullptr || size < MinSize)
        return;
    // Only the whole large pages inside the block: the memory around it belongs to others.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(Large - 1);
    if (end > start)
        advise(reinterpret_cast<void*>(start), end - start);
}

Bytes::Bytes(qsizetype size)
{
    if (size <= 0)
        return;
    if (size < MinSize) {
        m_data.reset(static_cast<char*>(std::malloc(size_t(size))));
    } else {
        // Whole large pages, all of them this block's own.
        const auto room = (std::uintptr_t(size) + Large - 1) & ~(Large - 1);
        m_data.reset(static_cast<char*>(std::aligned_alloc(Large, room)));
        if (m_data)
            advise(m_data.get(), room);
    }
    if (m_data)
        m_size = size;
}

} // namespace LargeBlock
