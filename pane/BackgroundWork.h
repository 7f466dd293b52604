// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Threads that may still be finishing work nobody waits for any more: a paste
// given up, the rich text of a clipboard since replaced. They hold nothing of
// the user's, so the program may end without waiting for them.
namespace BackgroundWork {

// Counts its thread as running while it lives.
class Token final
{
public:
    Token();
    ~Token();
    Token(const Token &) = delete;
    Token &operator=(const Token &) = delete;
};

bool running();

} // namespace BackgroundWork
