// A library another test library calls into: the definition its calls should bind to.

extern "C" __attribute__((visibility("default"))) int bindAheadAnswer()
{
    return 42;
}
