// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Qt's own words (the buttons of a box, an edit's or a scroll bar's own menu)
// in Russian, like the rest of the window, whatever the desktop's language.
// False where Qt's translations are not installed: Qt's words then stay English.
bool loadQtTranslations(QCoreApplication &application);
