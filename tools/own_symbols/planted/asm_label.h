// A declaration the check must find: a function of ours spelled as a library's symbol.

int openFile(const char* path, int flags) __asm__("open64");
