// The least a C++ program does: start, print one line, end. The command-line
// tool's whole process is measured against it.
#include <cstdio>

int main() {
    std::puts("tonestack");
    return 0;
}
