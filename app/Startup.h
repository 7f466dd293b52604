// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <future>
#include <thread>
#include <vector>

// The start-up work that can run beside the main thread: fontconfig's set-up
// and the icon's pictures while the display is being connected, then the
// window's fonts while the window is being put on the screen, so that its
// first paint finds them ready.
class StartupHelper final
{
public:
    StartupHelper();
    ~StartupHelper();
    StartupHelper(const StartupHelper &) = delete;
    StartupHelper &operator=(const StartupHelper &) = delete;

    // The window icon's pictures, every size the program carries; waits for
    // them. Empty where a picture is missing or damaged.
    std::vector<QImage> takeIconImages();
    // The application object exists: the helper goes on to the fonts.
    void applicationMade();
    // Waits for the helper's work to end; to be called while the application
    // object still exists.
    void finish();

private:
    std::promise<std::vector<QImage>> m_icons;
    std::future<std::vector<QImage>> m_iconsMade;
    std::promise<bool> m_application; // true: on to the fonts; false: stop
    bool m_applicationTold = false;
    std::thread m_thread;
};

// The pictures read straight with libpng: Qt's image reader first looks
// through its format plugins, which costs more than the pictures themselves.
std::vector<QImage> windowIconImages();

// Finds the fonts of the window's first paint (the font database, the panes'
// font and the menus' with their fallbacks for Cyrillic) and loads Qt's image
// format plugins. Needs the application object; safe beside the window's own
// use of fonts and images, which Qt serialises.
void findWindowFonts();
