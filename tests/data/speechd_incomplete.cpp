// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// A libspeechd.so.2 that offers only the function that opens a connection, as
// a damaged or foreign build of the library might: the program must refuse it
// at start-up rather than fail inside a command.
extern "C" {

__attribute__((visibility("default"))) void *spd_open2(const char *, const char *, const char *, int,
                                                        const void *, int, char **)
{
    return nullptr;
}

}
