// Placeholder until the window host is written.
int main() { return 1; }
