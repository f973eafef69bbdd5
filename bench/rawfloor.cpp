int main() { return 0; }  // STUB: replaced by the raw I/O floor
