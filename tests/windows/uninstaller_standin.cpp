// Stands in for the uninstaller a package carries: packages made for the
// tests install it, and the uninstall data is appended to it.
int main() { return 0; }
