// The whole-process benchmark: commands run as a user starts them, one process per
// run, taken in turns (A B A B ...) in the same run so that the machine's load falls
// on all of them alike. For each command it prints the median wall time, CPU time
// (user and system), minor page faults and context switches (voluntary and not) of a
// run, as the system accounts them for the finished process, and for every command
// after the first the median, over the rounds, of its wall time over the first's in
// the same round.
//
// quadr_startup_bench [--runs N] [--each-example COUNT] -- COMMAND ARGS... [-- COMMAND ARGS...]...
//
// With --each-example a run of a command is COUNT processes, one after the other, in
// which every argument "%" stands for the entry's number, 1 to COUNT (the whole
// example library as a script would run it); its figures are their sums. Each
// command's output goes to /dev/null; a command that fails is reported.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

// What one run cost, summed over its processes.
struct Cost {
    double wall = 0, cpu = 0;  // seconds
    double faults = 0, switches = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs a command once with its output thrown away and adds what it cost; false when
// it could not be started or failed.
bool RunOnce(const std::vector<char*>& argv, Cost& cost) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    cost.wall += std::chrono::duration<double>(Clock::now() - start).count();
    cost.cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    cost.faults += static_cast<double>(usage.ru_minflt);
    cost.switches += static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The command with every "%" argument replaced by the number.
std::vector<char*> WithNumber(const std::vector<std::string>& command, int number, std::vector<std::string>& text) {
    text = command;
    for (std::string& a : text)
        if (a == "%") a = std::to_string(number);
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200, examples = 0;
    std::vector<std::vector<std::string>> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (commands.empty() && a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (commands.empty() && a == "--each-example" && i + 1 < argc) examples = std::max(0, std::atoi(argv[++i]));
        else if (a == "--") commands.emplace_back();
        else if (!commands.empty()) commands.back().push_back(a);
    }
    std::erase_if(commands, [](const std::vector<std::string>& c) { return c.empty(); });
    if (commands.empty()) {
        std::fprintf(stderr,
                     "usage: quadr_startup_bench [--runs N] [--each-example COUNT] -- COMMAND ARGS... [-- COMMAND ARGS...]...\n");
        return 2;
    }
    std::vector<std::vector<Cost>> costs(commands.size());
    for (int r = 0; r < runs; ++r)
        for (size_t k = 0; k < commands.size(); ++k) {
            Cost cost;
            std::vector<std::string> text;
            for (int e = examples == 0 ? 0 : 1; e <= examples; ++e)
                if (!RunOnce(WithNumber(commands[k], e, text), cost)) {
                    std::fprintf(stderr, "%s failed\n", commands[k][0].c_str());
                    return 1;
                }
            costs[k].push_back(cost);
        }
    std::printf("medians of %d runs each, taken in turns%s\n", runs, examples != 0 ? " (each run the sum over the entries)" : "");
    std::printf("%10s %10s %9s %9s %8s  command\n", "wall ms", "cpu ms", "faults", "switches", "/ first");
    for (size_t k = 0; k < commands.size(); ++k) {
        std::vector<double> wall, cpu, faults, switches, ratio;
        for (size_t r = 0; r < costs[k].size(); ++r) {
            const Cost& c = costs[k][r];
            wall.push_back(c.wall * 1000);
            cpu.push_back(c.cpu * 1000);
            faults.push_back(c.faults);
            switches.push_back(c.switches);
            ratio.push_back(c.wall / costs[0][r].wall);
        }
        std::string line;
        for (const std::string& a : commands[k]) line += (line.empty() ? "" : " ") + a;
        std::printf("%10.3f %10.3f %9.0f %9.0f %8.3f  %s\n", Median(wall), Median(cpu), Median(faults), Median(switches),
                    Median(ratio), line.c_str());
    }
    return 0;
}
