// Ours against a peer library in one process: the two sides take turns on one processor, each
// timed in thread CPU time, so a busy machine slows both alike. The figure is the median of the
// per-pair ratios, the peer's time over ours: above 1 ours is faster.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <vector>

// Keeps the process on the processor it runs on now, so that both sides see the same caches.
inline bool peer_pin_to_one_cpu()
{
    int cpu = sched_getcpu();
    if (cpu < 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

inline double peer_thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

template <class Work>
double peer_time(Work& work)
{
    double start = peer_thread_seconds();
    work();
    return peer_thread_seconds() - start;
}

struct peer_pairs {
    std::vector<double> ours, peer, ratios;

    // One pair; every other pair runs the peer first, so neither side always follows the other.
    template <class Ours, class Peer>
    void run(Ours& ours_work, Peer& peer_work)
    {
        double o, p;
        if (ratios.size() % 2) {
            p = peer_time(peer_work);
            o = peer_time(ours_work);
        } else {
            o = peer_time(ours_work);
            p = peer_time(peer_work);
        }
        ours.push_back(o);
        peer.push_back(p);
        ratios.push_back(o > 0 ? p / o : 0);
    }

    static double median(std::vector<double> v)
    {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + (std::ptrdiff_t)(v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    // The median ratio and each side's median time in microseconds, as the benchmark's counters.
    void report(benchmark::State& state) const
    {
        state.counters["ratio"] = median(ratios);
        state.counters["ours_us"] = median(ours) * 1e6;
        state.counters["peer_us"] = median(peer) * 1e6;
        state.counters["pairs"] = (double)ratios.size();
    }
};

// The main of a program of pairs: on one processor, and only once `agree` has found both sides
// giving the same result (it says where they differ), the benchmarks run.
inline int peer_pairs_main(int argc, char** argv, bool (*agree)())
{
    peer_pin_to_one_cpu();
    if (!agree()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
