// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/BackgroundWork.h"

#include <atomic>

namespace {
// Keeps one atomic count of living Tokens for the whole process, so any thread may ask running()
// without a lock.
std::atomic<int> runningThreads{0};
}

namespace BackgroundWork {

Token::Token()
{
    ++runningThreads;
}

Token::~Token()
{
    --runningThreads;
}

bool running()
{
    return runningThreads.load() > 0;
}

} // namespace BackgroundWork
