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

#include "engine/JobOutput.h"
#include "platform/Exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

} // namespace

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
    // Through the one writer, as the icon: invisible until complete.
    const mv::engine::TOutputTarget target = mv::engine::InspectOutput(argv[4], false);
    mv::engine::TJobOutput file;
    std::string error;
    if (!file.Create(target, target.Existing, error)) {
        std::fprintf(stderr, "picture_writer: %s\n", error.c_str());
        return 1;
    }
    try {
        file.Write(bmp.data(), static_cast<int64_t>(bmp.size()));
        file.Commit();
    } catch (const mv::platform::Exception& e) {
        file.Discard();
        std::fprintf(stderr, "picture_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
