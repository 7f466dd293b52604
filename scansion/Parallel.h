// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace scansion {

// Runs work(0) ... work(count - 1) on a few threads, this one included, and
// returns when all are done. The engine's calls are safe from any thread; the
// work must not throw.
template <typename Work>
void forEachInParallel(int count, Work &&work)
{
    // Few items are not worth a thread; the machine's other programs keep some cores.
    constexpr int itemsPerThread = 16;
    const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int threads = std::min(cores, count / itemsPerThread + 1);
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads > 1 ? threads - 1 : 0));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace scansion
