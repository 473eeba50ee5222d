// Placeholder until the replay runner is written.
int main() { return 1; }
