// Shares the chunks of one search between the ranks of an MPI job, with MPI calls
// only. Rank 0 hands out chunk numbers 1 to N, lowest first, to whichever rank asks
// (itself included, between its own chunks); each rank runs the chunk it was given
// and sends back its result as bytes with its next request; rank 0 takes the results
// in chunk order, each once, so that a listing streams out in order while later
// chunks still run. Every rank calls ShareChunks once with the same number of chunks.
#pragma once

#include <cstdint>
#include <string>

struct ShareJob {
    int chunks = 0;  // N, at least 1
    void* context = nullptr;
    // Runs chunk k (1 to N) on this rank and puts its result into result; false when
    // this rank cannot go on (it asks for no more chunks; its result is still sent).
    bool (*run)(void* context, int chunk, std::string& result) = nullptr;
    // On rank 0: the result of chunk k, in chunk order. False when no more results
    // are wanted (a limit is reached): no chunk is handed out after that, and the
    // results still to come are dropped. Never called while a run is under way.
    bool (*take)(void* context, int chunk, const std::string& result) = nullptr;
};

struct ShareOutcome {
    int ranks = 1;
    int taken = 0;        // results rank 0 took (0 on the other ranks)
    bool stopped = false; // take said no more, or a run could not go on
};

// Shares the chunks; returns on every rank once it has nothing more to do (on rank 0
// once every chunk handed out is back). MPI is initialised.
ShareOutcome ShareChunks(const ShareJob& job);

// Answers the other ranks' requests now: rank 0 calls it often while a chunk of its
// own runs (from its search's poll), so that the others never wait for that chunk.
// Does nothing on other ranks, or outside ShareChunks.
void ServeShareRequests();
