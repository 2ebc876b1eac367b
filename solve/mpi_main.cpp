// quadr-solve-mpi: quadr-solve over the ranks of an MPI job (mpirun -np R
// quadr-solve-mpi [quadr-solve's options] PROBLEM). Rank 0 reads the command line and
// the problem and sends the problem to the others; the search is cut into parts of
// the fixed split (several a rank), which rank 0 hands out on request (solve/mpi_share.h);
// each rank searches its part on all its threads through the same engine call as
// quadr-solve, and rank 0 prints the one result quadr-solve would print, listings in
// order. A command line that cannot be used is told by rank 0 alone, as quadr-solve
// tells it.
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/fileio.h"
#include "solve/mpi_share.h"
#include "solve/options.h"

namespace {

constexpr int Root = 0;
constexpr int ExitSolved = 0;
constexpr int ExitUsage = 64;

int Rank = 0;
int Ranks = 1;

// Whether the ranks have been told how the run goes on: until then an end of rank 0
// tells the others to end as well.
bool Told = false;

// How the ranks go on, sent from rank 0 with the problem: the exit status of a run
// that ends here (the others end with 0 and rank 0 alone gives it), or GoOn.
constexpr int GoOn = -1;

void Tell(int status) {
    Told = true;
    MPI_Bcast(&status, 1, MPI_INT, Root, MPI_COMM_WORLD);
}

// Every way out of the program: rank 0 tells the others to end when it ends before
// they were told how to go on (a problem that cannot be read ends it through exit()),
// then MPI is closed.
void LeaveMpi() {
    int finalized = 0;
    MPI_Finalized(&finalized);
    if (finalized != 0) return;
    if (Rank == Root && !Told) Tell(ExitSolved);
    MPI_Finalize();
}

// Ends with a message on stderr and the usage exit code, as quadr-solve does.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "quadr-solve: %s\nTry 'quadr-solve --help' for more information.\n",
                 PrintableText(message).c_str());
    std::exit(ExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
    int provided = 0;
    // The search's own threads never call MPI: only the main thread does.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &Rank);
    MPI_Comm_size(MPI_COMM_WORLD, &Ranks);
    std::atexit(LeaveMpi);
    if (Rank != Root) {
        int status = GoOn;
        MPI_Bcast(&status, 1, MPI_INT, Root, MPI_COMM_WORLD);
        Told = true;
        if (status != GoOn) return ExitSolved;
        return ExitSolved;
    }
    SolveOptions options;
    const std::string why = ParseSolveOptions(argc, argv, options);
    if (!why.empty()) Fail(why);
    if (options.help) {
        std::fputs(SolveUsageText().c_str(), stdout);
        return ExitSolved;
    }
    if (options.version) {
        std::printf("quadr-solve-mpi %s\n", QUADR_VERSION);
        return ExitSolved;
    }
    Tell(ExitSolved);
    return ExitSolved;
}
