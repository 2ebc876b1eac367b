// A job of made-up chunks shared between the ranks of mpirun, to check the sharing
// alone: chunk k yields the lines "k.1" to "k.m" with m = k % 5 (some chunks yield
// none), each chunk takes a few milliseconds (rank 0 answers requests meanwhile, as
// its search's poll does), and rank 0 prints the lines in chunk order, at most LIMIT
// of them, then "taken: T". The chunks each rank ran go to stderr.
//   share_check CHUNKS [LIMIT]
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "solve/mpi_share.h"

namespace {

constexpr int LinesCycle = 5;
constexpr auto ChunkTime = std::chrono::milliseconds(3);
constexpr auto ServeEvery = std::chrono::microseconds(250);

struct Check {
    int rank = 0;
    long limit = 0;   // 0: none
    long printed = 0;
    int ran = 0;
};

bool Run(void* context, int chunk, std::string& result) {
    Check& c = *static_cast<Check*>(context);
    ++c.ran;
    const auto end = std::chrono::steady_clock::now() + ChunkTime;
    while (std::chrono::steady_clock::now() < end) {
        ServeShareRequests();
        std::this_thread::sleep_for(ServeEvery);
    }
    for (int i = 1; i <= chunk % LinesCycle; ++i) result += std::to_string(chunk) + "." + std::to_string(i) + "\n";
    return true;
}

bool Take(void* context, int, const std::string& result) {
    Check& c = *static_cast<Check*>(context);
    size_t at = 0;
    while (at < result.size()) {
        if (c.limit != 0 && c.printed == c.limit) return false;
        const size_t end = result.find('\n', at) + 1;
        std::fwrite(result.data() + at, 1, end - at, stdout);
        ++c.printed;
        at = end;
    }
    return c.limit == 0 || c.printed < c.limit;
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    Check check;
    MPI_Comm_rank(MPI_COMM_WORLD, &check.rank);
    if (argc < 2) {
        if (check.rank == 0) std::fprintf(stderr, "usage: share_check CHUNKS [LIMIT]\n");
        MPI_Finalize();
        return 2;
    }
    check.limit = argc > 2 ? std::atol(argv[2]) : 0;
    ShareJob job;
    job.chunks = std::atoi(argv[1]);
    job.context = &check;
    job.run = Run;
    job.take = Take;
    const ShareOutcome outcome = ShareChunks(job);
    if (check.rank == 0) std::printf("taken: %d\n", outcome.taken);
    std::fflush(stdout);
    std::fprintf(stderr, "rank %d ran %d chunks\n", check.rank, check.ran);
    MPI_Finalize();
    return 0;
}
