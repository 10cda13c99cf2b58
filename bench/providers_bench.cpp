// Reading and watching through a chain of providers: the cost a screen pays to read derived
// state, and the cost of one change travelling down the chain to a listener.

#include "platform/providers/providers.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace brivane;

// Root state of the chains: 0 when first built, then whatever a benchmark passes to set().
class Source : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int v) { setState(v); }
};

const NotifierProvider<Source> sourceProvider{KeepAlive::yes};

// A chain of `length` providers, each watching the one before it.
std::vector<std::unique_ptr<Provider<int>>> makeChain(int length)
{
    std::vector<std::unique_ptr<Provider<int>>> chain;
    chain.reserve(length);
    for (int i = 0; i < length; ++i) {
        // Each link keeps a plain pointer to the one before, so the chain must outlive the
        // container reading it. The pointers survive moving the vector because the providers live
        // on the heap. With the source at 0, a chain of 10 ends in 10.
        const Provider<int>* previous = i == 0 ? nullptr : chain.back().get();
        chain.push_back(std::make_unique<Provider<int>>(
            [previous](Ref& ref) { return (previous ? ref.watch(*previous) : ref.watch(sourceProvider)) + 1; },
            KeepAlive::yes));
    }
    return chain;
}

void BM_ReadEndOfChain(benchmark::State& state)
{
    auto chain = makeChain(int(state.range(0)));
    ProviderContainer container;
    // This first read computes every link before timing starts, so the loop measures reading a
    // value that already exists.
    container.read(*chain.back());
    for (auto _ : state)
        benchmark::DoNotOptimize(container.read(*chain.back()));
}
BENCHMARK(BM_ReadEndOfChain)->Arg(1)->Arg(10)->Arg(100);

void BM_BuildChain(benchmark::State& state)
{
    auto chain = makeChain(int(state.range(0)));
    for (auto _ : state) {
        // A new container per iteration holds no state yet, so each read computes the whole chain;
        // creating and destroying the container is timed too.
        ProviderContainer container;
        benchmark::DoNotOptimize(container.read(*chain.back()));
    }
}
BENCHMARK(BM_BuildChain)->Arg(10)->Arg(100);

void BM_ChangeThroughChain(benchmark::State& state)
{
    auto chain = makeChain(int(state.range(0)));
    ProviderContainer container;
    int last = 0;
    auto subscription = container.listen(*chain.back(), [&](const auto&, const int& next) { last = next; });
    auto source = container.readNotifier(sourceProvider);
    int value = 0;
    for (auto _ : state) {
        // The number differs every time, so no update can pass for unchanged.
        source->set(++value);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_ChangeThroughChain)->Arg(1)->Arg(10)->Arg(100);

void BM_FamilyLookup(benchmark::State& state)
{
    const Family<Provider<int>, int> family{[](Ref&, const int& key) { return key; }, KeepAlive::yes};
    ProviderContainer container;
    // Creates all 1,000 entries up front, leaving only lookups in the timed loop.
    for (int i = 0; i < 1000; ++i)
        container.read(family(i));
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(container.read(family(key)));
        // 7 shares no factor with 1,000, so the walk (0, 7, ... 994, 1, 8) visits every key before
        // repeating one.
        key = (key + 7) % 1000;
    }
}
BENCHMARK(BM_FamilyLookup);

} // namespace
