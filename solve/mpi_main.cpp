// quadr-solve-mpi: quadr-solve over the ranks of an MPI job (mpirun -np R
// quadr-solve-mpi [quadr-solve's options] PROBLEM). Rank 0 runs quadr-solve itself:
// it reads the command line and the problem, tells what cannot be used, and prints
// the result; only its searches are shared with the other ranks (solve/mpi_search.h),
// which wait for them until rank 0 is done.
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/fileio.h"
#include "solve/mpi_search.h"
#include "solve/options.h"
#include "solve/program.h"

namespace {

constexpr int Root = 0;
constexpr int ExitSolved = 0;
constexpr int ExitUsage = 64;

int Rank = 0;

// Every way out of the program, with its exit status: an end in the middle of a
// shared search ends the whole job, since the other ranks wait for this one;
// otherwise rank 0 tells the others that the run is over, and MPI is closed.
void LeaveMpi(int status, void*) {
    int finalized = 0;
    MPI_Finalized(&finalized);
    if (finalized != 0) return;
    if (InSharedSearch()) MPI_Abort(MPI_COMM_WORLD, status != 0 ? status : EXIT_FAILURE);
    if (Rank == Root) EndSharedSearches();
    MPI_Finalize();
}

// What quadr-solve-mpi leaves to quadr-solve itself: the parts, the checkpoints, the
// resume and the progress line are runs of one process through the long-search
// layer, and the literal search is one walk; empty when the options can be shared.
std::string NotShared(const SolveOptions& o) {
    if (o.parts != 0) return "--part";
    if (!o.checkpointPath.empty()) return "--checkpoint";
    if (!o.resumePath.empty()) return "--resume";
    if (o.progressSeconds != 0) return "--progress";
    // The literal search walks on one thread from the root: it has no parts.
    if (o.literal) return "--literal";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    int provided = 0;
    // Only the main thread calls MPI; the search's own threads never do.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &Rank);
    on_exit(LeaveMpi, nullptr);
    CountRanksHere();
    // Every rank reads the same command line; rank 0 alone tells what is wrong with it.
    SolveOptions options;
    const bool usable = ParseSolveOptions(argc, argv, options).empty();
    if (Rank != Root) {
        ServeSharedSearches(options);
        return ExitSolved;
    }
    if (usable && !options.help) {
        if (options.version) {
            std::printf("quadr-solve-mpi %s\n", QUADR_VERSION);
            return ExitSolved;
        }
        const std::string refused = NotShared(options);
        if (!refused.empty()) {
            std::fprintf(stderr,
                         "quadr-solve: %s is not for quadr-solve-mpi, which shares one whole search; "
                         "give it to quadr-solve\nTry 'quadr-solve --help' for more information.\n",
                         refused.c_str());
            return ExitUsage;
        }
    }
    UseSharedSearches(options);
    return SolveMain(argc, argv);
}
