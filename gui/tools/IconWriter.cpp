// Writes Morvane's icon (cmake/morvane.svg) as a Windows icon file: one PNG image a size (16, 24,
// 32, 48, 64 and 256 pixels), which every Windows since Vista reads. The Windows module carries
// the result, sfx/windows/morvane.ico, as its resource; tools/make-icon runs this to write it
// again after the picture changes.
//
//   icon_writer <svg> <ico>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "gui/tools/ToolFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using mv::tools::Put16;
using mv::tools::Put32;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_writer <svg> <ico>\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QSvgRenderer svg(QString::fromUtf8(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "icon_writer: cannot read %s\n", argv[1]);
        return 1;
    }
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.push_back(png);
    }
    // ICONDIR, one ICONDIRENTRY an image, then the images.
    std::vector<uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, static_cast<uint16_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        ico.push_back(static_cast<uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));
        ico.push_back(static_cast<uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));
        ico.push_back(0); // no palette
        ico.push_back(0);
        Put16(ico, 1);  // planes
        Put16(ico, 32); // bits a pixel
        Put32(ico, static_cast<uint32_t>(images[i].size()));
        Put32(ico, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const QByteArray& png : images)
        ico.insert(ico.end(), png.begin(), png.end());
    return mv::tools::WriteToolFile("icon_writer", argv[2], ico);
}
