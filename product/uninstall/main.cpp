// Uninstall.exe, for now a placeholder the package carries in the
// uninstaller's place: it reports that removal is not available yet.

#include <cstdio>

int main() {
    std::puts("not yet");
    return 0;
}
