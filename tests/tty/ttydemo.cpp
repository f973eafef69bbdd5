int main() { return 0; }  // STUB: replaced by the terminal demo
