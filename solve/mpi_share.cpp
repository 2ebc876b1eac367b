// The chunks of a search shared between the ranks of an MPI job. A rank other than 0
// sends rank 0 a request that carries the result of its last chunk, if any, and
// waits for the number of its next chunk (0: no more). Rank 0 answers the requests
// whenever it can: between its own chunks and from the poll of its own search.
// Waiting is done by testing and sleeping a little, so that a waiting rank leaves
// its core to the searches on the same machine.
#include "solve/mpi_share.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

namespace {

constexpr int Root = 0;
// The message tags: a request with the header of the result it brings, the result's
// bytes, the answer.
constexpr int TagRequest = 1;
constexpr int TagPayload = 2;
constexpr int TagAssign = 3;
constexpr int NoChunk = 0;
// A result larger than this goes as several messages: MPI counts in int.
constexpr uint64_t MaxPiece = uint64_t{1} << 28;
// How long a rank with nothing to do sleeps between two looks for a message.
constexpr auto IdleSleep = std::chrono::microseconds(200);

// The head of a request.
struct RequestHeader {
    int32_t chunk;    // the chunk whose result follows, NoChunk for none
    int32_t last;     // 1: the rank asks for no more chunks
    uint64_t bytes;   // the result's length
};

// Rank 0's side, while ShareChunks runs there.
struct Server {
    const ShareJob* job = nullptr;
    int ranks = 1;
    int next = 1;              // the next chunk to hand out
    bool closed = false;       // nothing more is handed out
    bool wanted = true;        // take wants more results
    int finishedRanks = 0;     // other ranks told there is no more (or that asked for none)
    int nextTake = 1;          // the chunk whose result take gets next
    int taken = 0;
    std::map<int, std::string> results;  // results that came before their turn
};
Server* Serving = nullptr;

void SendBytes(const std::string& bytes, int to, int tag) {
    for (uint64_t at = 0; at < bytes.size(); at += MaxPiece) {
        const uint64_t n = std::min<uint64_t>(MaxPiece, bytes.size() - at);
        MPI_Send(bytes.data() + at, static_cast<int>(n), MPI_BYTE, to, tag, MPI_COMM_WORLD);
    }
}

std::string ReceiveBytes(uint64_t size, int from, int tag) {
    std::string bytes(size, '\0');
    for (uint64_t at = 0; at < size; at += MaxPiece) {
        const uint64_t n = std::min<uint64_t>(MaxPiece, size - at);
        MPI_Recv(bytes.data() + at, static_cast<int>(n), MPI_BYTE, from, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
    return bytes;
}

// The next chunk to hand out, NoChunk when there is none.
int HandOut(Server& s) {
    if (s.closed || !s.wanted || s.next > s.job->chunks) return NoChunk;
    return s.next++;
}

// A result that came back: kept until its turn, dropped when no more are wanted.
void Keep(Server& s, int chunk, std::string result) {
    if (s.wanted && chunk >= s.nextTake) s.results.emplace(chunk, std::move(result));
}

// Gives take every result whose turn has come.
void TakeReady(Server& s) {
    for (auto at = s.results.find(s.nextTake); at != s.results.end(); at = s.results.find(s.nextTake)) {
        std::string result = std::move(at->second);
        s.results.erase(at);
        ++s.nextTake;
        if (!s.wanted) continue;
        ++s.taken;
        s.wanted = s.job->take(s.job->context, s.nextTake - 1, result);
    }
    if (!s.wanted) s.results.clear();
}

// Answers every request that has come.
void Serve(Server& s) {
    for (;;) {
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, TagRequest, MPI_COMM_WORLD, &waiting, &status);
        if (waiting == 0) return;
        const int from = status.MPI_SOURCE;
        RequestHeader head{};
        MPI_Recv(&head, sizeof head, MPI_BYTE, from, TagRequest, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (head.chunk != NoChunk) Keep(s, head.chunk, ReceiveBytes(head.bytes, from, TagPayload));
        if (head.last != 0) {
            // A rank that cannot go on: the others get no new chunks either.
            s.closed = true;
            ++s.finishedRanks;
            continue;
        }
        int32_t give = HandOut(s);
        MPI_Send(&give, 1, MPI_INT32_T, from, TagAssign, MPI_COMM_WORLD);
        if (give == NoChunk) ++s.finishedRanks;
    }
}

ShareOutcome ServeAndRun(const ShareJob& job, int ranks) {
    Server s;
    s.job = &job;
    s.ranks = ranks;
    Serving = &s;
    for (;;) {
        Serve(s);
        TakeReady(s);
        const int mine = HandOut(s);
        if (mine != NoChunk) {
            std::string result;
            if (!job.run(job.context, mine, result)) s.closed = true;
            Keep(s, mine, std::move(result));
            continue;
        }
        if (s.finishedRanks == ranks - 1) break;
        std::this_thread::sleep_for(IdleSleep);
    }
    Serve(s);
    TakeReady(s);
    Serving = nullptr;
    return ShareOutcome{ranks, s.taken, s.closed || !s.wanted || s.next <= job.chunks};
}

// Waits for the answer to a request, sleeping between looks.
int32_t AwaitChunk() {
    int32_t chunk = NoChunk;
    MPI_Request request;
    MPI_Irecv(&chunk, 1, MPI_INT32_T, Root, TagAssign, MPI_COMM_WORLD, &request);
    for (;;) {
        int done = 0;
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done != 0) return chunk;
        std::this_thread::sleep_for(IdleSleep);
    }
}

ShareOutcome AskAndRun(const ShareJob& job, int ranks) {
    RequestHeader head{NoChunk, 0, 0};
    std::string result;
    bool stopped = false;
    for (;;) {
        MPI_Send(&head, sizeof head, MPI_BYTE, Root, TagRequest, MPI_COMM_WORLD);
        if (head.chunk != NoChunk) SendBytes(result, Root, TagPayload);
        if (head.last != 0) break;
        const int32_t chunk = AwaitChunk();
        if (chunk == NoChunk) break;
        result.clear();
        const bool goOn = job.run(job.context, chunk, result);
        stopped = stopped || !goOn;
        head = RequestHeader{chunk, goOn ? 0 : 1, result.size()};
    }
    return ShareOutcome{ranks, 0, stopped};
}

}  // namespace

ShareOutcome ShareChunks(const ShareJob& job) {
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    return rank == Root ? ServeAndRun(job, ranks) : AskAndRun(job, ranks);
}

void ServeShareRequests() {
    if (Serving != nullptr) Serve(*Serving);
}
