// The plinkora program: parses the command line and runs the app.
int main() { return 0; }
