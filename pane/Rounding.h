// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rounds to the nearest integer, halves to the even neighbour (310.5 gives 310),
// whatever rounding mode the process is in.
int roundHalfEven(double value);
