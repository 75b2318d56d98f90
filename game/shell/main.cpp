#include <cstdio>

int main() {
    std::puts("tavarix: not built yet");
    return 1;
}
