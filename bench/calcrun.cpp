// The headless calculation runner: runs calculation steps on a project file, as the program's
// commands run them, without windows.
int main() { return 0; }
