// Draws the sixteen default pictures of the data folder ("<category>.img", PNG inside): a rounded
// tile in the category's colour with a white symbol. Build and run from this folder:
//   g++ -std=c++20 -fPIC generate_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o generate_pictures
//   QT_QPA_PLATFORM=offscreen ./generate_pictures ..
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// Paints each category picture on a 96 by 96 canvas and saves it as a PNG. The table in main()
// ties a file name to a tile colour and a symbol function; draw() paints the tile and then calls
// that function with the same painter. Symbols use fixed coordinates on the 96 grid, so changing
// the size would not scale them. Each sets its own pen and brush, since the painter arrives with
// the tile's. Some details repeat the tile colour as a literal to look cut out of the white, and
// must change with the table.
constexpr int Size = 96;
const QColor White(255, 255, 255);

using Symbol = std::function<void(QPainter&)>;

struct Picture
{
    // Becomes the file name once main() has added ".img", so it must be valid as one. UTF-16 keeps
    // the accents.
    const char16_t* name;
    QColor colour;
    Symbol draw;
};

// Round caps reach half the width past each end point: 2.5 units for a pen of 5.
QPen whitePen(qreal width)
{
    return QPen(White, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void person(QPainter& p, bool woman)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    if (woman) {
        p.drawEllipse(QPointF(48, 36), 12, 13);
        p.drawEllipse(QPointF(48, 19), 7, 7);
        QPainterPath dress;
        dress.moveTo(40, 54);
        dress.lineTo(56, 54);
        dress.lineTo(74, 80);
        dress.lineTo(22, 80);
        dress.closeSubpath();
        p.drawPath(dress);
    } else {
        p.drawEllipse(QPointF(48, 34), 13, 14);
        QPainterPath body;
        body.moveTo(22, 80);
        // With both control points at 56 the curve peaks at (80 + 3*56 + 3*56 + 80) / 8 = 62,
        // leaving a gap below the head, which ends at 48.
        body.cubicTo(22, 56, 74, 56, 74, 80);
        body.closeSubpath();
        p.drawPath(body);
    }
}

void building(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawRect(28, 18, 40, 62);
    // The tile colour of "Société", so the windows look like holes.
    p.setBrush(QColor(90, 110, 140));
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(33 + col * 11, 23 + row * 11, 8, 7);
    // The door overlaps the middle window of the last row (44 to 52 across, 67 to 74 down) and
    // forms one opening with it, down to the foot of the wall at 80.
    p.drawRect(43, 70, 10, 10);
}

void bank(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    QPainterPath roof;
    roof.moveTo(48, 16);
    roof.lineTo(78, 34);
    roof.lineTo(18, 34);
    roof.closeSubpath();
    p.drawPath(roof);
    // Four columns from 24 to 74, inside the roof's 18 to 78.
    for (int i = 0; i < 4; ++i)
        p.drawRect(24 + i * 14, 38, 8, 32);
    p.drawRect(18, 72, 60, 8);
}

void beacon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    QPainterPath dome;
    dome.moveTo(30, 70);
    dome.lineTo(30, 52);
    // Angles grow counter-clockwise from the right, so 180 with a sweep of -180 goes from the left
    // over the top. The arc starts at (30, 52), where the path already is, and ends at (66, 52).
    dome.arcTo(30, 34, 36, 36, 180, -180);
    dome.lineTo(66, 70);
    dome.closeSubpath();
    p.drawPath(dome);
    p.drawRect(24, 72, 48, 8);
    p.setPen(whitePen(5));
    p.drawLine(QPointF(48, 14), QPointF(48, 24));
    p.drawLine(QPointF(22, 26), QPointF(29, 33));
    p.drawLine(QPointF(74, 26), QPointF(67, 33));
}

void wrench(QPainter& p)
{
    // The tool is drawn upright around the origin, then turned 45 degrees as a whole; restore()
    // gives the painter back unturned.
    p.save();
    p.translate(48, 48);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawRoundedRect(QRectF(-6, -8, 12, 42), 5, 5);
    QPainterPath head;
    head.addEllipse(QPointF(0, -20), 16, 16);
    QPainterPath jaw;
    // Cuts a slot 12 wide from above the head's top at -36 down to its centre at -20, which opens
    // the jaw.
    jaw.addRect(-6, -40, 12, 20);
    p.drawPath(head.subtracted(jaw));
    p.restore();
}

void mortarboard(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    QPainterPath top;
    top.moveTo(48, 22);
    top.lineTo(84, 38);
    top.lineTo(48, 54);
    top.lineTo(12, 38);
    top.closeSubpath();
    p.drawPath(top);
    QPainterPath cap;
    cap.moveTo(28, 48);
    cap.lineTo(28, 64);
    cap.cubicTo(36, 74, 60, 74, 68, 64);
    cap.lineTo(68, 48);
    // The notch follows the board's lower corner, 3 units beneath it (57 against 54), so board and
    // cap read as two shapes.
    cap.lineTo(48, 57);
    cap.closeSubpath();
    p.drawPath(cap);
    p.setPen(whitePen(3));
    p.drawLine(QPointF(78, 41), QPointF(78, 62));
    // Pen and white brush are both active: radius 2 plus half the pen gives a knob of 3.5.
    p.drawEllipse(QPointF(78, 65), 2, 2);
}

void heartPulse(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    QPainterPath heart;
    heart.moveTo(48, 78);
    heart.cubicTo(12, 56, 14, 22, 36, 22);
    heart.cubicTo(44, 22, 48, 30, 48, 32);
    heart.cubicTo(48, 30, 52, 22, 60, 22);
    heart.cubicTo(82, 22, 84, 56, 48, 78);
    p.drawPath(heart);
    // The tile colour of "Organisme de Santé", so the pulse looks cut through the heart.
    p.setPen(QPen(QColor(40, 150, 150), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF line[] = {{22, 46}, {36, 46}, {42, 34}, {50, 58}, {56, 42}, {60, 46}, {74, 46}};
    p.drawPolyline(line, 7);
}

void cross(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawRoundedRect(QRectF(38, 16, 20, 64), 3, 3);
    p.drawRoundedRect(QRectF(16, 38, 64, 20), 3, 3);
}

void stethoscope(QPainter& p)
{
    // Without this the open curves would be filled as if closed.
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(5));
    QPainterPath tube;
    tube.moveTo(28, 16);
    tube.lineTo(28, 40);
    tube.cubicTo(28, 62, 56, 62, 56, 40);
    tube.lineTo(56, 16);
    p.drawPath(tube);
    QPainterPath lead;
    // Starts at the bottom of the tube, whose curve reaches (40 + 3*62 + 3*62 + 40) / 8 = 56.5 at
    // x 42.
    lead.moveTo(42, 56);
    lead.cubicTo(42, 80, 70, 82, 70, 64);
    p.drawPath(lead);
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawEllipse(QPointF(70, 60), 9, 9);
    p.drawEllipse(QPointF(28, 16), 4, 4);
    p.drawEllipse(QPointF(56, 16), 4, 4);
}

void ball(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawEllipse(QPointF(48, 48), 30, 30);
    p.setPen(QPen(QColor(230, 150, 30), 4));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(18, 48), QPointF(78, 48));
    // drawArc() counts in sixteenths of a degree: from the top (90 * 16) half a turn
    // counter-clockwise is the left half, and the next call adds the right half.
    p.drawArc(QRectF(30, 18, 36, 60), 90 * 16, 180 * 16);
    p.drawArc(QRectF(30, 18, 36, 60), 270 * 16, 180 * 16);
    p.drawLine(QPointF(48, 18), QPointF(48, 78));
}

void scales(QPainter& p)
{
    p.setPen(whitePen(4));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(48, 18), QPointF(48, 76));
    p.drawLine(QPointF(22, 28), QPointF(74, 28));
    p.drawLine(QPointF(34, 76), QPointF(62, 76));
    p.setPen(whitePen(2));
    for (qreal x : {24.0, 72.0}) {
        p.drawLine(QPointF(x, 28), QPointF(x - 10, 52));
        p.drawLine(QPointF(x, 28), QPointF(x + 10, 52));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    // The chord keeps the lower half of an ellipse centred at y 52, so the flat top of each pan
    // lies where its strings end.
    for (qreal x : {24.0, 72.0})
        p.drawChord(QRectF(x - 13, 42, 26, 20), 180 * 16, 180 * 16);
    p.drawEllipse(QPointF(48, 18), 4, 4);
}

void cart(QPainter& p)
{
    p.setPen(whitePen(5));
    p.setBrush(Qt::NoBrush);
    const QPointF frame[] = {{14, 24}, {24, 24}, {32, 62}, {72, 62}};
    p.drawPolyline(frame, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    // The left side slants from 26 to 31 to follow the frame's own slope.
    QPainterPath basket;
    basket.moveTo(26, 32);
    basket.lineTo(80, 32);
    basket.lineTo(74, 54);
    basket.lineTo(31, 54);
    basket.closeSubpath();
    p.drawPath(basket);
    p.drawEllipse(QPointF(36, 72), 6, 6);
    p.drawEllipse(QPointF(68, 72), 6, 6);
}

void star(QPainter& p)
{
    QPainterPath path;
    // Ten corners 36 degrees apart, alternating between radius 34 and 14. y grows downwards, so
    // -90 degrees puts the first tip at the top, (48, 16).
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? 34 : 14;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(48 + r * qCos(a), 50 + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawPath(path);
}

void umbrella(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    QPainterPath canopy;
    canopy.moveTo(14, 50);
    canopy.arcTo(14, 16, 68, 68, 180, -180);
    // Four scallops of 17 cover the width of 68 from right to left. The first runs from 82 to 65
    // with its control point at 73.5, and its middle rises to 46.
    for (int i = 0; i < 4; ++i)
        canopy.quadTo(82 - i * 17 - 8.5, 42, 82 - (i + 1) * 17, 50);
    canopy.closeSubpath();
    p.drawPath(canopy);
    p.setPen(whitePen(5));
    p.setBrush(Qt::NoBrush);
    QPainterPath handle;
    handle.moveTo(48, 48);
    handle.lineTo(48, 72);
    // Half a turn clockwise from the end of the shaft at (48, 72), through the bottom, to (36,
    // 72).
    handle.arcTo(36, 66, 12, 12, 0, -180);
    p.drawPath(handle);
}

void documentSheet(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    QPainterPath sheet;
    sheet.moveTo(26, 14);
    sheet.lineTo(58, 14);
    sheet.lineTo(72, 28);
    sheet.lineTo(72, 82);
    sheet.lineTo(26, 82);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setPen(QPen(QColor(80, 95, 115), 3, Qt::SolidLine, Qt::RoundCap));
    // Lines at 36, 45, 54, 63 and 72; the last stops at 52 to look like the end of a paragraph.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(33, 36 + i * 9), QPointF(i == 4 ? 52 : 65, 36 + i * 9));
    // These two lines close the cut corner into a folded triangle.
    p.drawLine(QPointF(58, 14), QPointF(58, 28));
    p.drawLine(QPointF(58, 28), QPointF(72, 28));
}

QImage draw(const Picture& picture)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the format has no transparency, so the area outside
    // the rounded tile is plain white.
    image.fill(White);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, Size);
    gradient.setColorAt(0, picture.colour.lighter(125));
    gradient.setColorAt(1, picture.colour.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(2, 2, Size - 4, Size - 4), 14, 14);
    picture.draw(p);
    // Ends painting before the image is read for the conversion.
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The folder must exist, as nothing here creates it.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("..");
    const Picture pictures[] = {
        {u"Homme", QColor(50, 110, 190), [](QPainter& p) { person(p, false); }},
        {u"Femme", QColor(220, 90, 140), [](QPainter& p) { person(p, true); }},
        {u"Société", QColor(90, 110, 140), building},
        {u"Banque", QColor(40, 140, 90), bank},
        {u"Urgences", QColor(210, 40, 40), beacon},
        {u"Support Technique", QColor(230, 120, 30), wrench},
        {u"Ecole - Faculté", QColor(120, 70, 170), mortarboard},
        {u"Organisme de Santé", QColor(40, 150, 150), heartPulse},
        {u"Pharmacie", QColor(30, 160, 60), cross},
        {u"Médecin", QColor(60, 150, 210), stethoscope},
        {u"Sport - Loisir", QColor(230, 150, 30), ball},
        {u"Organisme de Justice", QColor(140, 95, 55), scales},
        {u"Commerce", QColor(200, 160, 30), cart},
        {u"Armée", QColor(100, 115, 55), star},
        {u"Assurance", QColor(60, 70, 160), umbrella},
        {u"Administration", QColor(80, 95, 115), documentSheet},
    };
    int failures = 0;
    for (const Picture& picture : pictures) {
        const QString path = QDir(out).filePath(QString::fromUtf16(picture.name) + QStringLiteral(".img"));
        // Quality 0 asks Qt for the smallest PNG, still without loss. A failed save is counted and
        // the loop goes on, so each file that cannot be written is reported before the exit code
        // of 1.
        if (!draw(picture).save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
