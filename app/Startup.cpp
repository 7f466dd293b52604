// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/Unit1.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QResource>
#include <QSysInfo>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>
#include <png.h>
#include <pthread.h>
#include <sched.h>

#include <cstring>

namespace {

QImage decodePng(const QByteArray &bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    // Qt's ARGB32 is BGRA in memory on a little-endian machine, ARGB on a big-endian one.
    image.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage decoded(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (decoded.isNull()
        || !png_image_finish_read(&image, nullptr, decoded.bits(), int(decoded.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return decoded;
}

// A thread started beside a busy one is often put on the same processor and
// shares it until the system moves one of them, which takes longer than all
// the helper's work: it goes to the program's other processors, where it has any.
void leaveProcessor(int cpu)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (cpu < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu, &allowed)
        || CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(cpu, &allowed);
    pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}

} // namespace

StartupHelper::StartupHelper()
    : m_iconsMade(m_icons.get_future())
{
    const int mainCpu = sched_getcpu();
    m_thread = std::thread([this, mainCpu, application = m_application.get_future()]() mutable {
        leaveProcessor(mainCpu);
        // fontconfig reads its configuration and font caches on first use,
        // which takes about as long as the connection to the display.
        FcInit();
        m_icons.set_value(windowIconImages());
        if (application.get())
            findWindowFonts();
    });
}

StartupHelper::~StartupHelper()
{
    finish();
}

void StartupHelper::finish()
{
    if (!m_applicationTold) {
        m_applicationTold = true;
        m_application.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<QImage> StartupHelper::takeIconImages()
{
    return m_iconsMade.get();
}

void StartupHelper::applicationMade()
{
    m_applicationTold = true;
    m_application.set_value(true);
}

std::vector<QImage> windowIconImages()
{
    std::vector<QImage> images;
    for (const char *size : {"16x16", "32x32", "48x48", "64x64"}) {
        const QResource resource(QStringLiteral(":/icons/%1/apps/ladomer.png").arg(QLatin1String(size)));
        if (!resource.isValid())
            continue;
        const QImage image = decodePng(resource.uncompressedData());
        if (!image.isNull())
            images.push_back(image);
    }
    return images;
}

void findWindowFonts()
{
    QFontDatabase::families();
    // In the order the window needs them: a new pane's first empty document
    // in the application's font, then in the window's, then the panes' own font.
    QFontMetrics(QGuiApplication::font()).height();
    QFontMetrics(TForm1::windowFont()).height();
    QFontMetrics(TForm1::paneFont(true)).height();
    // The menu bar's button for entries that find no room has an icon from
    // the style's pictures, for which Qt's image reader first loads its
    // format plugins.
    QImageReader(QStringLiteral(":/icons/16x16/apps/ladomer.png")).format();
    // The menu bar's captions are Cyrillic.
    QTextLayout captions(QStringLiteral("Подсчитать слоги"), TForm1::windowFont());
    captions.beginLayout();
    captions.createLine();
    captions.endLayout();
}
