// What the shared searches of quadr-solve-mpi send from rank 0 to every rank at the
// start of a search (solve/mpi_search.cpp, solve/mpi_poly.cpp): a job's head, then
// what the engine needs, by broadcasts.
#pragma once

#include <mpi.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "solve/options.h"
#include "solve/subtrees.h"

namespace mpijob {

constexpr int Root = 0;

enum Kind : int32_t { End, Covering, Poly };

// The head of a job, the same on every rank.
struct Head {
    int32_t kind = End;
    int32_t parts = 0;
    int32_t listing = 0;  // the coverings come back, not only the counts
    int32_t judge = 0;    // the covering search judges the classes itself (a count)
    int32_t threads = 0;  // the poly search's threads
};

inline void Broadcast(void* data, size_t bytes) {
    MPI_Bcast(data, static_cast<int>(bytes), MPI_BYTE, Root, MPI_COMM_WORLD);
}

// A vector of plain records from rank 0 to every rank.
template <typename T>
void BroadcastVector(std::vector<T>& items) {
    static_assert(std::is_trivially_copyable_v<T>);
    uint64_t n = items.size();
    Broadcast(&n, sizeof n);
    items.resize(n);
    if (n > 0) Broadcast(items.data(), n * sizeof(T));
}

inline void BroadcastText(std::string& text) {
    uint64_t n = text.size();
    Broadcast(&n, sizeof n);
    text.resize(n);
    if (n > 0) Broadcast(text.data(), n);
}

inline int RankCount() {
    int ranks = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    return ranks;
}

// The parts of a split that the ranks share, about partsPerRank a rank: contiguous
// runs of its subtrees in order, cut where either half as many parts balanced by the
// subtrees' estimated sizes or half as many of equal numbers of subtrees are cut.
// Each part is then within 2 / parts of the whole both by estimate and by number, so
// that one estimate far too large (a random probe that went deep) cannot leave most
// of the real work to one part. The same on every rank for the same sizes.
std::vector<SubtreeRange> SharedParts(const std::vector<double>& weights, int partsPerRank);

// Plain values into a part's result and out of it.
template <typename T>
void Append(std::string& bytes, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename T>
T Read(const std::string& bytes, size_t& at) {
    T value{};
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

// Rank 0: starts a job on every rank (the others wait for it in ServeSharedSearches).
void SendHead(Head& head);

// The command line as this rank read it.
const SolveOptions& Options();

// The threads a rank searches its parts on, from what the run asked (0: one per
// core): as asked when --threads was given, else the machine's cores (or what was
// asked) shared among the ranks on this machine, at least 1.
int RankThreads(int asked);

// Every rank at the start of a job, with the threads the run asked for: rank 0 notes
// once when the launcher bound a rank to fewer cores than it would search on.
void NoteBinding(int asked);

// Marks the shared part of a search: an end of a rank within it ends the whole job.
void SetSharing(bool sharing);

// Rank 0's poly search, shared; another rank's share of it.
void UsePolySharing();
void ServePolyJob(const Head& head);

}  // namespace mpijob
