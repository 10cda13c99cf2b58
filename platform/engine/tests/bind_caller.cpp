// A library with calls through its procedure linkage table: into bind_target, whose answer the
// test executable defines as well, and into the C library (an indirect function there).

#include <cstring>

extern "C" int bindAheadAnswer();

extern "C" __attribute__((visibility("default"))) int callAnswer()
{
    return bindAheadAnswer();
}

extern "C" __attribute__((visibility("default"))) int callLength(const char* text)
{
    return static_cast<int>(std::strlen(text));
}
