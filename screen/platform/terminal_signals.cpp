// The terminal platform's signal handlers: they only set flags, which the next
// service call looks at (terminal.cpp); faults give the terminal back at once.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/platform/terminal_state.h"

namespace term {

// Set by the signal handlers; Attention says that one of them (or a break or
// suspend key) wants looking at.
volatile sig_atomic_t Attention = 0;
volatile sig_atomic_t BreakSignal = 0;
volatile sig_atomic_t ResizeSignal = 0;
volatile sig_atomic_t StopSignal = 0;
volatile sig_atomic_t ContinueSignal = 0;
// The signal that ends the program at the next service call, 0 for none.
volatile sig_atomic_t EndSignal = 0;

// Every other signal whose default action ends the process (SIGQUIT, SIGUSR1, SIGALRM,
// SIGPIPE, SIGPROF, SIGSYS, the real-time signals, ...): the next service call ends
// the program the orderly way (the break handler), and the process then dies of the
// signal as it would have. Left out are the signals whose default action does not
// end it, SIGKILL, which cannot be caught, and those handled otherwise above and below.
constexpr int OtherSignals[] = {
    SIGCHLD, SIGURG, SIGWINCH, SIGCONT, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,  // ignored, stop, continue
    SIGKILL,                                                                // cannot be caught
    SIGTERM, SIGHUP, SIGINT,                                                // breaks
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,                               // faults
};
// The classic signals are 1 to SIGSYS; the real-time ones SIGRTMIN to SIGRTMAX (the
// C library keeps the numbers between for itself).
constexpr int LastClassicSignal = SIGSYS;

// Faults, which cannot wait for a service call: their handler gives the terminal
// back at once before the process dies.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int FatalSignalCount = sizeof FatalSignals / sizeof FatalSignals[0];
struct sigaction PreviousFatalActions[FatalSignalCount];

// Signal handler for SIGTERM, SIGHUP and SIGINT: a break at the next service call.
void OnBreakSignal(int) {
    BreakSignal = 1;
    Attention = 1;
}

// Signal handler for the ending signals (IsEndSignal).
void OnEndSignal(int sig) {
    EndSignal = sig;
    Attention = 1;
}

// Signal handler for SIGWINCH.
void OnResizeSignal(int) {
    ResizeSignal = 1;
    Attention = 1;
}

// Signal handler for SIGTSTP.
void OnStopSignal(int) {
    StopSignal = 1;
    Attention = 1;
}

// Signal handler for SIGCONT.
void OnContinueSignal(int) {
    ContinueSignal = 1;
    Attention = 1;
}

// Signal handler for fatal signals: gives the terminal back, then lets the previous
// action have the signal.
void OnFatalSignal(int sig) {
    if (State.active) {
        LeaveTerminal();
        State.active = false;
    }
    for (int k = 0; k < FatalSignalCount; ++k)
        if (FatalSignals[k] == sig) sigaction(sig, &PreviousFatalActions[k], nullptr);
    raise(sig);
}

// The last exit handler: when an ending signal ended the program, the process
// dies of it, so that its parent sees the signal's usual status.
void DieOfEndSignal() {
    const int sig = EndSignal;
    if (sig == 0) return;
    std::fflush(nullptr);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// Installs handler for sig, without restarting interrupted calls.
void SetSignal(int sig, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// True when sig ends the program through OnEndSignal.
bool IsEndSignal(int sig) {
    for (int other : OtherSignals)
        if (sig == other) return false;
    return true;
}

// Installs the layer's signal handlers. An ending signal that the program was started
// with ignored (or that it ignores itself, as SIGXFSZ) stays ignored.
void InstallSignals() {
    SetSignal(SIGTERM, OnBreakSignal);
    SetSignal(SIGHUP, OnBreakSignal);
    SetSignal(SIGINT, OnBreakSignal);
    SetSignal(SIGWINCH, OnResizeSignal);
    SetSignal(SIGTSTP, OnStopSignal);
    SetSignal(SIGCONT, OnContinueSignal);
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if ((sig > LastClassicSignal && sig < SIGRTMIN) || !IsEndSignal(sig)) continue;
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) SetSignal(sig, OnEndSignal);
    }
    std::atexit(DieOfEndSignal);
    for (int k = 0; k < FatalSignalCount; ++k) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        sigaction(FatalSignals[k], &action, &PreviousFatalActions[k]);
    }
}

}  // namespace term
