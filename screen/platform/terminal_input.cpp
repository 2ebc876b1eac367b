// The terminal platform's input: the bytes the terminal sends decoded into keys
// and mouse events, the key queue, the waits for the rest of a sequence, and the
// identification of the terminal at start-up.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/platform/terminal_state.h"

namespace term {

// The screen cell under a terminal cell (both 1-based), through the placing of the
// picture in the terminal; false when the picture is not shown there.
bool TerminalToScreen(int termCol, int termRow, int& col, int& row) {
    if (State.tooSmall) return false;
    col = termCol - State.view.originCol;
    row = termRow - State.view.originRow;
    return col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows;
}

// True for the keys that stop a search, Ctrl-C and Esc.
bool IsStopKey(BiosKey key) { return key.ch == CtrlCKey || key.ch == EscKey; }

// The queue slot of the entry n places after the first.
int QueueSlot(int n) { return (State.keyHead + n) % KeyQueueSize; }

// The queued key n places after the first.
BiosKey& QueuedKey(int n) { return State.keys[QueueSlot(n)]; }

// Puts a key (with its mouse event for ScanMouse) into the queue. A full queue takes
// no more, but a stop key takes the place of the newest entry that is not one, so
// that it is never lost.
void QueueKey(BiosKey key, const MouseEvent& mouse) {
    if (State.keyCount == KeyQueueSize) {
        if (!IsStopKey(key)) return;
        int last = State.keyCount - 1;
        while (last >= 0 && IsStopKey(QueuedKey(last))) --last;
        if (last < 0) return;
        for (int k = last; k + 1 < State.keyCount; ++k) {
            State.keys[QueueSlot(k)] = State.keys[QueueSlot(k + 1)];
            State.mice[QueueSlot(k)] = State.mice[QueueSlot(k + 1)];
        }
        --State.keyCount;
    }
    State.keys[QueueSlot(State.keyCount)] = key;
    State.mice[QueueSlot(State.keyCount)] = mouse;
    ++State.keyCount;
}

// Drops the queued keys ahead of the first stop key. The key test is how a busy
// program (the search) looks at the keyboard: it reads one key per look and drops
// all but its stop keys, so the keys typed ahead of a stop key would only be read
// and dropped one at a time before it; the stop key acts at once instead.
void DropKeysAheadOfStopKey() {
    if (State.keyCount == 0 || IsStopKey(QueuedKey(0))) return;
    for (int k = 1; k < State.keyCount; ++k) {
        if (!IsStopKey(QueuedKey(k))) continue;
        State.keyHead = (State.keyHead + k) % KeyQueueSize;
        State.keyCount -= k;
        return;
    }
}

// Puts a decoded key event into effect: keys and mouse events over the picture into
// the queue, break and suspend as flags for the next service call. Keys that come
// while the size notice hides the screen are dropped: the user cannot see what they
// would do.
void TakeEvent(const KeyEvent& event) {
    switch (event.kind) {
    case KeyEventKind::Key:
        if (!State.tooSmall) QueueKey(event.key);
        break;
    case KeyEventKind::Mouse: {
        MouseEvent mouse = event.mouse;
        if (TerminalToScreen(event.mouse.col, event.mouse.row, mouse.col, mouse.row))
            QueueKey(BiosKey{0, ScanMouse}, mouse);
        break;
    }
    case KeyEventKind::Cut: State.skippingTail = true; break;
    case KeyEventKind::Break:
        State.breakRequested = true;
        Attention = 1;
        break;
    case KeyEventKind::Suspend:
        State.suspendRequested = true;
        Attention = 1;
        break;
    case KeyEventKind::Ignored: break;
    }
}

// Decodes the bytes read so far into keys; with final the unfinished sequence at
// the end is decided as it stands.
void DecodeInput(bool final) {
    int pos = 0;
    while (pos < State.inputLength) {
        if (State.skippingTail) {
            bool ended = false;
            pos += SequenceTail(State.input + pos, State.inputLength - pos, ended);
            State.skippingTail = !ended;
            continue;
        }
        KeyEvent event;
        // A full buffer holding one unfinished sequence is decided as it stands.
        const bool full = pos == 0 && State.inputLength == InputBufferSize;
        const int used = DecodeKey(State.input + pos, State.inputLength - pos, final || full, event);
        if (used == 0) break;
        pos += used;
        TakeEvent(event);
    }
    if (pos > 0) {
        std::memmove(State.input, State.input + pos, static_cast<size_t>(State.inputLength - pos));
        State.inputLength -= pos;
    }
    State.inputWaitStart = State.inputLength > 0 ? (State.inputWaitStart != 0 ? State.inputWaitStart : NowNs()) : 0;
}

// The time at which the unfinished sequence in the input is decided as it stands.
int64_t SequenceDeadline() {
    const int64_t wait = State.inputLength <= ShortSequenceLength ? ShortSequenceWaitNs : LongSequenceWaitNs;
    return State.inputWaitStart + wait;
}

// Reads the bytes that have arrived (the caller knows there are some).
void ReadInput() {
    const int room = InputBufferSize - State.inputLength;
    if (room <= 0) return;
    const ssize_t n = read(InputFd, State.input + State.inputLength, static_cast<size_t>(room));
    if (n > 0) {
        State.inputLength += static_cast<int>(n);
        DecodeInput(false);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of input or hang-up: nothing more will come.
        State.inputClosed = true;
        State.breakRequested = true;
        Attention = 1;
    }
}

// Waits for input until deadline (monotonic ns), signals cutting the wait short;
// reads and decodes what comes.
void WaitForInput(int64_t deadline) {
    const int64_t now = NowNs();
    int64_t wait = deadline - now;
    if (wait < 0) wait = 0;
    timespec timeout{static_cast<time_t>(wait / NsPerSecond), static_cast<long>(wait % NsPerSecond)};
    pollfd p{InputFd, POLLIN, 0};
    const int ready = ppoll(&p, State.inputClosed ? 0 : 1, &timeout, nullptr);
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
    if (State.inputLength > 0 && NowNs() >= SequenceDeadline()) DecodeInput(true);
}

// Reads whatever input is there without waiting.
void PollInput() {
    if (State.inputClosed) return;
    pollfd p{InputFd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
    if (State.inputLength > 0 && NowNs() >= SequenceDeadline()) DecodeInput(true);
}

// Takes the identifying answers of the terminal out of the input: the first number
// of the secondary attributes tells the terminals of KnownTerminals apart. Returns
// true once the primary answer (which every terminal gives, and gives last) is there.
bool TakeIdentification() {
    bool primarySeen = false;
    int i = 0;
    while (i + 2 < State.inputLength) {
        const uint8_t* b = State.input + i;
        if (b[0] != 0x1B || b[1] != '[' || (b[2] != '>' && b[2] != '?')) {
            ++i;
            continue;
        }
        int end = i + 3;
        while (end < State.inputLength && State.input[end] != 'c' && State.input[end] < 0x40) ++end;
        if (end >= State.inputLength) break;  // not complete yet
        if (State.input[end] == 'c') {
            if (b[2] == '>') {
                int number = 0;
                for (int k = i + 3; k < end && State.input[k] >= '0' && State.input[k] <= '9'; ++k)
                    number = number * 10 + (State.input[k] - '0');
                for (const KnownTerminal& known : KnownTerminals)
                    if (number == known.identity) State.kind = known.kind;
            } else {
                primarySeen = true;
            }
        }
        std::memmove(State.input + i, State.input + end + 1, static_cast<size_t>(State.inputLength - end - 1));
        State.inputLength -= end + 1 - i;
    }
    return primarySeen;
}

// Asks the tmux server the program runs under (TMUX names it) for the type of the
// terminal its client shows on, as that terminal told tmux ("XTerm(379)",
// "kitty(0.26.5)"; empty for some). type is left empty when there is no answer.
void AskTmuxForOuterTerminal(char (&type)[OuterTypeSize]) {
    type[0] = '\0';
    if (std::getenv("TMUX") == nullptr) return;
    FILE* answer = popen(TmuxOuterTypeCommand, "r");
    if (answer == nullptr) return;
    if (std::fgets(type, OuterTypeSize, answer) == nullptr) type[0] = '\0';
    type[std::strcspn(type, "\n")] = '\0';
    pclose(answer);
}

// Asks the terminal who it is and waits a short while for the answer; keys typed
// meanwhile stay in the input.
void IdentifyTerminal() {
    AppendText(State.out, IdentifyQuery);
    WriteOut();
    const int64_t deadline = NowNs() + IdentifyWaitNs;
    for (;;) {
        const int64_t wait = deadline - NowNs();
        if (wait <= 0) break;
        timespec timeout{static_cast<time_t>(wait / NsPerSecond), static_cast<long>(wait % NsPerSecond)};
        pollfd p{InputFd, POLLIN, 0};
        if (ppoll(&p, 1, &timeout, nullptr) <= 0) continue;
        const int room = InputBufferSize - State.inputLength;
        if (room <= 0) break;
        const ssize_t n = read(InputFd, State.input + State.inputLength, static_cast<size_t>(room));
        if (n <= 0) break;
        State.inputLength += static_cast<int>(n);
        if (TakeIdentification()) break;
    }
    DecodeInput(false);
}

}  // namespace term
