#include <cstdio>

int main() {
    std::puts("quilview: not built yet");
    return 1;
}
