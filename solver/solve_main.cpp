// quadr-solve: the batch solver (not yet built).
#include <cstdio>

int main() {
    std::fprintf(stderr, "quadr-solve: not available yet\n");
    return 2;
}
