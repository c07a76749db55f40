// The installer's entry point. Start-up and the wizard arrive with later
// work; for now it shows who it is.

#include <iostream>

int main() {
    std::cout << "Carpentix installer\n";
    return 0;
}
