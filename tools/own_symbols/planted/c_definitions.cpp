// A fontconfig function and a C library function defined again, for the check's own test. No
// header is included: these would not compile beside the real declarations.

extern "C" void* FcFontMatch(void*, void*, void*)
{
    return nullptr;
}

extern "C" int pthread_create(void*, const void*, void* (*)(void*), void*)
{
    return 0;
}
