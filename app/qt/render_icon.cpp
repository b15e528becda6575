// Run at build time only: renders the program's SVG icon at the sizes asked
// for, once as premultiplied ARGB32 pixels in a C++ source that the program
// builds in, and once as PNG files for the icon theme. The program then shows
// its icon without loading an image plugin or an icon engine.
//   render_icon SVG SOURCE_OUT BUILT_IN_SIDES PNG_FOLDER PNG_SIDES
// The sides are lists such as 16,32,48; it writes SOURCE_OUT with the
// built-in sides and PNG_FOLDER/SIDE.png for each PNG side.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kDotsPerMeter = 3780;  // 96 dots per inch

QImage rendered(const QString& svg, int side)
{
    QImageReader reader(svg, "svg");
    reader.setScaledSize(QSize(side, side));
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("cannot render " + svg.toStdString() + ": " + reader.errorString().toStdString());
    // A fixed resolution, so that the PNG files do not depend on the machine.
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One array of pixels, row after row, each 0xAARRGGBB with the colour
// already multiplied by its alpha, as QImage keeps them.
QByteArray pixelArray(const QImage& image, int side)
{
    QByteArray text = "constexpr std::uint32_t kSide" + QByteArray::number(side) + "[] = {";
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        text += "\n   ";
        for (int x = 0; x < side; ++x)
            text += " 0x" + QByteArray::number(row[x], 16).rightJustified(8, '0') + ",";
    }
    return text + "\n};\n";
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 6) {
        std::fputs("usage: render_icon SVG SOURCE_OUT BUILT_IN_SIDES PNG_FOLDER PNG_SIDES\n", stderr);
        return 2;
    }
    const QString& svg = arguments[1];
    try {
        QByteArray source = "// Generated from the program's SVG icon at build time.\n";
        QByteArray table = "constexpr BuiltInIconSize kBuiltInIconSizes[] = {";
        for (const QString& side : arguments[3].split(',')) {
            source += pixelArray(rendered(svg, side.toInt()), side.toInt());
            table += " {" + side.toUtf8() + ", kSide" + side.toUtf8() + "},";
        }
        write(arguments[2], source + "\n" + table + " };\n");
        for (const QString& side : arguments[5].split(',')) {
            if (!rendered(svg, side.toInt()).save(arguments[4] + "/" + side + ".png", "png"))
                throw std::runtime_error("cannot write the PNG of side " + side.toStdString());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
