// Writes a picture of the window (gui/resources/*.svg) as a 32-bit Windows bitmap for morvane.exe,
// which has no SVG renderer: the picture at twice its place's size (sharp up to 192 dpi, scaled
// down with its alpha below that), premultiplied as AlphaBlend wants it, rows from the bottom.
// tools/make-pictures runs this for the window's pictures and the results are committed beside
// gui/win32/morvane.rc.in.
//
//   picture_writer <svg> <width> <height> <bmp>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "gui/tools/ToolFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using mv::tools::Put16;
using mv::tools::Put32;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: picture_writer <svg> <width> <height> <bmp>\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QSvgRenderer svg(QString::fromUtf8(argv[1]));
    const int width = 2 * std::atoi(argv[2]);
    const int height = 2 * std::atoi(argv[3]);
    if (!svg.isValid() || width <= 0 || height <= 0) {
        std::fprintf(stderr, "picture_writer: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, width, height));
    painter.end();

    // BITMAPFILEHEADER, BITMAPINFOHEADER (32 bits, no compression), the rows bottom up.
    const uint32_t pixels = static_cast<uint32_t>(width * height * 4);
    std::vector<uint8_t> bmp;
    bmp.push_back('B');
    bmp.push_back('M');
    Put32(bmp, 14 + 40 + pixels);
    Put32(bmp, 0);
    Put32(bmp, 14 + 40);
    Put32(bmp, 40);
    Put32(bmp, static_cast<uint32_t>(width));
    Put32(bmp, static_cast<uint32_t>(height));
    Put16(bmp, 1);
    Put16(bmp, 32);
    Put32(bmp, 0); // BI_RGB
    Put32(bmp, pixels);
    Put32(bmp, 3780); // 96 dpi, in pixels a metre
    Put32(bmp, 3780);
    Put32(bmp, 0);
    Put32(bmp, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            bmp.push_back(static_cast<uint8_t>(qBlue(row[x])));
            bmp.push_back(static_cast<uint8_t>(qGreen(row[x])));
            bmp.push_back(static_cast<uint8_t>(qRed(row[x])));
            bmp.push_back(static_cast<uint8_t>(qAlpha(row[x])));
        }
    }
    return mv::tools::WriteToolFile("picture_writer", argv[4], bmp);
}
