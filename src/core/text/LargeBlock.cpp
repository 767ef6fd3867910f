#include "text/LargeBlock.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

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

#if defined(Q_OS_LINUX)
// The bounds of the private, anonymous, read-write mapping that holds the address, as the system
// lists its mappings; {0, 0} when the address lies in a mapping of another kind.
std::pair<std::uintptr_t, std::uintptr_t> anonymousMappingAround(std::uintptr_t at)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return {};
    std::pair<std::uintptr_t, std::uintptr_t> found;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0) {
        // start-end perms offset device inode [name]
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[5] = {};
        unsigned long inode = 0;
        int nameAt = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*x %*s %lu %n", &start, &end, perms, &inode, &nameAt) < 4
            || at < start || at >= end)
            continue;
        if (std::strcmp(perms, "rw-p") == 0 && inode == 0 && line[nameAt] == '\0')
            found = {start, end};
        break;
    }
    std::free(line);
    std::fclose(maps);
    return found;
}
#endif

// A thread's heap is given room for the texts and lists of some 50 000 contacts at once, which is
// also the most glibc gives one heap.
constexpr int HeapRoom = 64 * 1024 * 1024;

} // namespace

void reserveRoomyHeaps()
{
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, HeapRoom);
#endif
}

void preferLargePagesForThreadHeap()
{
#if defined(Q_OS_LINUX)
    void* probe = std::malloc(1);
    const auto [start, end] = anonymousMappingAround(reinterpret_cast<std::uintptr_t>(probe));
    std::free(probe);
    // A mapping larger than any heap is some other allocator's; its memory is left as it is.
    if (end - start > std::uintptr_t(HeapRoom))
        return;
    // Whole large pages only: the mapping's edges may lie anywhere.
    const auto first = (start + Large - 1) & ~(Large - 1);
    const auto last = end & ~(Large - 1);
    if (last > first)
        advise(reinterpret_cast<void*>(first), last - first);
#endif
}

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
