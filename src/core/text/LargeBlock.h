#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <utility>

// Blocks of many megabytes (a whole file read, the contact array of a large address book, the
// bytes of a save) are filled once from start to end. Backed by large pages they cost one page
// fault per two megabytes instead of one per four kilobytes, which on a large file is a good
// part of the time taken to open it.
namespace LargeBlock {

// Below this size a block is left to small pages.
inline constexpr qsizetype MinSize = 4 * 1024 * 1024;

// A hint only: nothing changes where the system has no large pages or the block is too small.
// Call it before the block is first written. Only the large pages wholly inside the block are
// advised: a block that lives in memory shared with others starts and ends on small pages.
void preferLargePages(void* data, qsizetype size);

// glibc grows a thread's heap one page at a time as it fills, each step a system call that also
// stalls the other threads, and only a heap given its room at once can be backed by large
// pages. From this call on, every heap grows by many megabytes at a time and a new thread's heap
// starts with that room; the memory is only reserved, none of it is used before it is written,
// and as much of what is freed is kept for reuse. Call it first thing in main(), before any other
// thread starts. Nothing changes with another C library.
void reserveRoomyHeaps();

// The heap the calling thread allocates from is backed by large pages from here on: for a thread
// that decodes a large file into many small blocks (texts, lists), one page fault per two
// megabytes of them. Effective on glibc's heap of the thread's own, given its room at once by
// reserveRoomyHeaps(). A hint only: the memory's contents never change, and the main heap or a
// mapping larger than a thread's heap (another allocator's regions) is left as it is.
void preferLargePagesForThreadHeap();

// Bytes in memory of their own, aligned to the large pages, so that the whole block, its first
// and last megabytes too, can be backed by them. For the bytes of a large file read whole.
class Bytes
{
public:
    Bytes() = default;
    // Room for size bytes, not yet written; empty when the memory cannot be had.
    explicit Bytes(qsizetype size);
    Bytes(Bytes&& other) noexcept : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)) {}
    Bytes& operator=(Bytes&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    char* data() { return m_data.get(); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QByteArrayView view() const { return {m_data.get(), m_size}; }

private:
    struct Free
    {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> m_data;
    qsizetype m_size = 0;
};

} // namespace LargeBlock
