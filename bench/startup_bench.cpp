// The start-up benchmark: the median wall time of whole runs of commands, taken in
// turns in the same run so that the machine's load falls on all of them alike.
//
// quadr_startup_bench [--runs N] -- COMMAND ARGS... [-- COMMAND ARGS...]...
//
// Each command's output goes to /dev/null; a command that fails is reported.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a command once with its output thrown away; the seconds it took, or -1.
double RunOnce(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    std::vector<std::vector<char*>> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--") commands.emplace_back();
        else if (!commands.empty()) commands.back().push_back(argv[i]);
    }
    std::erase_if(commands, [](const std::vector<char*>& c) { return c.empty(); });
    if (commands.empty()) {
        std::fprintf(stderr, "usage: quadr_startup_bench [--runs N] -- COMMAND ARGS... [-- COMMAND ARGS...]...\n");
        return 2;
    }
    for (auto& c : commands) c.push_back(nullptr);
    std::vector<std::vector<double>> times(commands.size());
    for (int r = 0; r < runs; ++r)
        for (size_t k = 0; k < commands.size(); ++k) {
            const double t = RunOnce(commands[k]);
            if (t < 0) {
                std::fprintf(stderr, "%s failed\n", commands[k][0]);
                return 1;
            }
            times[k].push_back(t);
        }
    std::printf("median of %d runs each, taken in turns\n", runs);
    for (size_t k = 0; k < commands.size(); ++k) {
        std::sort(times[k].begin(), times[k].end());
        std::string line;
        for (char* const* a = commands[k].data(); *a != nullptr; ++a) line += std::string(line.empty() ? "" : " ") + *a;
        std::printf("%8.2f ms  %s\n", times[k][times[k].size() / 2] * 1000, line.c_str());
    }
    return 0;
}
