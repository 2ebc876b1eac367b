// The dead-end tables: positions whose walk found no covering, so that a branch that
// reaches one again ends at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "solver/fast/masks.h"
#include "solver/fast/order.h"
#include "solver/fast/tuning.h"

namespace fast {

// Positions of a walk that were searched to the end and held no covering: the squares
// covered, the pieces used and the pieces noted on the filter's squares. The walk
// below a position depends on nothing else, so meeting it again (the same pieces on
// the same squares in another arrangement) ends the branch at once. A search on one
// thread has a small table that stays in the core's cache; the threads of a search
// on several share a larger one, so that what one learns serves all: a subtree's
// positions come again in its neighbours, which other threads search. A new
// position takes the slot of an old one. The tables are kept from one search to the
// next, each entry stamped with the number of the search that made it: a new table
// for each search would be megabytes to map and fault in.

// A table of 2^bits positions that any thread may read and write at once. An entry
// is the squares of a position and a check word worked out from them, its key and
// the search's number; a reader takes it only when both match. For squares that
// match, the check tells every key and search apart, so an entry is never taken for
// another position; one half written by another thread at once (the squares of one
// position, the check of another) fails the check but for a chance of one in 2^64.
// Without a lock or a version an entry of a one-word mask is 16 bytes, none across
// two cache lines (at 24 bytes, one in three was): the look-up is a walk's most
// frequent wait for memory. The memory comes zeroed from the system and is touched
// only where it is used.
//
// A shared table also notes, a bit for each page of it, the pages written in this
// process, and reads no entry of a page not written yet: a page of the system's is
// faulted in once, when it is first written, instead of first as the shared zero
// page and then again. Its pages are faulted in by all the threads at once, which
// queue for the lock of the page table they share. (Huge pages would be one fault, but
// a huge page of memory the machine has not used yet takes far longer to fault in.)
constexpr size_t PageBytes = 4096;

template <int K>
class DeadEnds {
public:
    // Made() is false when the system had no room for the entries.
    DeadEnds(int bits, bool own) : bits_(bits), table_(static_cast<Entry*>(std::calloc(size_t{1} << bits, sizeof(Entry)))) {
        if (table_ == nullptr) return;
        if (own) filled_.assign((size_t{1} << bits) / WordBits, 0);
        else written_.assign(((size_t{1} << bits) * sizeof(Entry) / PageBytes + WordBits - 1) / WordBits, 0);
    }
    bool Made() const { return table_ != nullptr; }
    // A thread's own table notes the entries its search has written, one bit each:
    // the notes stay in the core's nearest cache, and an entry not written yet is
    // not fetched from memory. Clears them when a new search began.
    void Begin() {
        if (filled_.empty() || filledFor_ == SearchNumber) return;
        std::fill(filled_.begin(), filled_.end(), 0);
        filledFor_ = SearchNumber;
    }
    ~DeadEnds() { std::free(table_); }
    DeadEnds(const DeadEnds&) = delete;
    DeadEnds& operator=(const DeadEnds&) = delete;

    bool Holds(const Mask<K>& covered, uint32_t key) const {
        const size_t slot = Slot(covered, key);
        if (!filled_.empty() && (filled_[slot / WordBits] >> slot % WordBits & 1) == 0) return false;
        if (!written_.empty()) {
            const size_t page = slot * sizeof(Entry) / PageBytes;
            if ((Atomic(written_[page / WordBits]).load(std::memory_order_relaxed) >> page % WordBits & 1) == 0) return false;
        }
        Entry& e = table_[slot];
        for (int i = 0; i < K; ++i)
            if (Atomic(e.covered[i]).load(std::memory_order_relaxed) != covered.w[i]) return false;
        return Atomic(e.check).load(std::memory_order_relaxed) == CheckWord(covered, key);
    }
    void Add(const Mask<K>& covered, uint32_t key) {
        const size_t slot = Slot(covered, key);
        if (!filled_.empty()) filled_[slot / WordBits] |= uint64_t{1} << slot % WordBits;
        if (!written_.empty()) {
            const size_t page = slot * sizeof(Entry) / PageBytes;
            const uint64_t bit = uint64_t{1} << page % WordBits;
            std::atomic_ref<uint64_t> word = Atomic(written_[page / WordBits]);
            if ((word.load(std::memory_order_relaxed) & bit) == 0) word.fetch_or(bit, std::memory_order_relaxed);
        }
        Entry& e = table_[slot];
        for (int i = 0; i < K; ++i) Atomic(e.covered[i]).store(covered.w[i], std::memory_order_relaxed);
        Atomic(e.check).store(CheckWord(covered, key), std::memory_order_relaxed);
    }

private:
    struct Entry {
        uint64_t covered[K];
        uint64_t check;  // an empty entry is all 0, and no position's squares are
    };
    template <typename T>
    static std::atomic_ref<T> Atomic(T& field) { return std::atomic_ref<T>(field); }
    size_t Slot(const Mask<K>& covered, uint32_t key) const {
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < K; ++i) h = (h ^ covered.w[i]) * 0xFF51AFD7ED558CCDull;
        return static_cast<size_t>(h >> (64 - bits_));
    }
    // A mix of the key and search with the squares, one to one in the first two for
    // any squares: two steps that each turn a word into another, one to one.
    static uint64_t CheckWord(const Mask<K>& covered, uint32_t key) {
        uint64_t h = Scramble(uint64_t{SearchNumber} << 32 | key);
        for (int i = 0; i < K; ++i) h = Scramble(h ^ covered.w[i]);
        return h;
    }
    static uint64_t Scramble(uint64_t x) {
        x = (x ^ x >> 33) * 0xFF51AFD7ED558CCDull;
        x = (x ^ x >> 33) * 0xC4CEB9FE1A85EC53ull;
        return x ^ x >> 33;
    }
    int bits_;
    Entry* table_;
    std::vector<uint64_t> filled_;  // a thread's own table: the entries written in search filledFor_
    mutable std::vector<uint64_t> written_;  // a shared table: the pages written in this process
    uint32_t filledFor_ = 0;
};

// Every dead-end table, owned here until the exit. A thread that ends (the pool ends
// its threads before a fork) leaves its table reachable, not leaked.
inline std::mutex KeptTablesLock;
inline std::vector<std::unique_ptr<void, void (*)(void*)>> KeptTables;

// Makes a table of 2^bits positions and hands it to the list; null when the system
// has no room for it (under a memory limit): the walks then go without one, which
// costs them time, not coverings.
template <int J>
DeadEnds<J>* NewTable(int bits, bool own) {
    auto made = std::make_unique<DeadEnds<J>>(bits, own);
    if (!made->Made()) return nullptr;
    DeadEnds<J>* table = made.get();
    std::lock_guard<std::mutex> hold(KeptTablesLock);
    KeptTables.reserve(KeptTables.size() + 1);
    KeptTables.emplace_back(made.release(), [](void* kept) { delete static_cast<DeadEnds<J>*>(kept); });
    return table;
}

// The dead-end table for masks of J words, one for the row order (Columns false) and
// one for the column order: the calling thread's own, or the one the threads of a
// search share; made on first use, and tried again at the next walk while the
// system has no room for it (null meanwhile).
inline bool ShareDeadEnds;  // the search runs on several threads; set before any thread walks
// The threads of a search share a small table or a large one. In a process whose
// large table has yet to serve a search, a search starts with the small one, which a
// short search fills with few pages to fault in, and its walks take the large one
// from when it has run for a while on several threads (schedule.h). A walk keeps the
// table it was given; what the small one learnt is not carried over.
inline std::atomic<bool> ShareSmallTable;
inline bool LargeTableUsed;  // the large shared table has served a search in this process
template <int J, bool Columns>
DeadEnds<J>* TableFor(bool narrow) {
    if (ShareDeadEnds) {
        const int size = ShareSmallTable.load(std::memory_order_relaxed) ? 0 : 1;
        static std::atomic<DeadEnds<J>*> shared[2] = {nullptr, nullptr};  // [large]
        DeadEnds<J>* table = shared[size].load(std::memory_order_acquire);
        if (table != nullptr) return table;
        static std::mutex making;
        std::lock_guard<std::mutex> hold(making);
        table = shared[size].load(std::memory_order_relaxed);
        if (table == nullptr) {
            table = NewTable<J>(size == 0 ? DeadSharedFirstBits : DeadSharedBits, false);
            shared[size].store(table, std::memory_order_release);
        }
        return table;
    }
    thread_local DeadEnds<J>* tables[2] = {nullptr, nullptr};  // [narrow]
    DeadEnds<J>*& table = tables[narrow ? 1 : 0];
    if (table == nullptr) table = NewTable<J>(narrow ? DeadNarrowSlotBits : DeadSlotBits, true);
    if (table != nullptr) table->Begin();
    return table;
}

}  // namespace fast
