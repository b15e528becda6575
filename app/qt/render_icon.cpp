// Run at build time only: renders the program's SVG icon at the sizes asked
// for, once as premultiplied ARGB32 pixels, as runs of one colour, in a C++
// source that the program builds in, and once as PNG files for the icon
// theme. The program then shows its icon without loading an image plugin or
// an icon engine.
//   render_icon SVG SOURCE_OUT BUILT_IN_SIDES PNG_FOLDER PNG_SIDES
// The sides are lists such as 16,32,48; it writes SOURCE_OUT with the
// built-in sides and PNG_FOLDER/SIDE.png for each PNG side.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kDotsPerMeter = 3780;  // 96 dots per inch
constexpr int kLongestRun = 0xffff;  // a run's length is 16 bits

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

// One size's pixels, row after row, each 0xAARRGGBB with the colour already
// multiplied by its alpha, as QImage keeps them: its distinct colours once,
// and the pixels as runs of one colour. The icon's flat areas make this a
// fifth of the plain pixels, which the start would otherwise read from the
// program's file page by page.
QByteArray pixelRuns(const QImage& image, int side)
{
    const QByteArray name = "kSide" + QByteArray::number(side);
    QList<QRgb> colours;
    QByteArray runs = "constexpr IconRun " + name + "Runs[] = {";
    QRgb current = 0;
    int length = 0;
    int written = 0;
    const auto endRun = [&] {
        if (written++ % 8 == 0)
            runs += "\n   ";
        runs += " {" + QByteArray::number(length) + ", " + QByteArray::number(colours.indexOf(current)) + "},";
    };
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            if (length > 0 && (row[x] != current || length == kLongestRun)) {
                endRun();
                length = 0;
            }
            if (!colours.contains(row[x]))
                colours.append(row[x]);
            current = row[x];
            ++length;
        }
    }
    endRun();
    if (colours.size() > kLongestRun + 1)
        throw std::runtime_error("the icon of side " + std::to_string(side) + " has more colours than a run can name");
    QByteArray palette = "constexpr std::uint32_t " + name + "Colours[] = {";
    for (qsizetype index = 0; index < colours.size(); ++index) {
        if (index % 8 == 0)
            palette += "\n   ";
        palette += " 0x" + QByteArray::number(colours[index], 16).rightJustified(8, '0') + ",";
    }
    return palette + "\n};\n" + runs + "\n};\n";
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
            source += pixelRuns(rendered(svg, side.toInt()), side.toInt());
            table += " {" + side.toUtf8() + ", kSide" + side.toUtf8() + "Colours, kSide" + side.toUtf8() + "Runs},";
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
