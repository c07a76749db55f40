// Placeholder until the resource tool lands: attach does nothing yet.
int main() { return 0; }
