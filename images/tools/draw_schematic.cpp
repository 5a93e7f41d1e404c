// Draws the two pictures of the schematic window: the tone stack with the
// switch open (Morvalis_soff.bmp) and closed (Morvalis_son.bmp).
//
//   draw_schematic <output-folder> [--preview <file.png>]
//
// The pictures are committed; run this only when the artwork changes. The
// window lays its scroll bars, edit boxes and switch over the picture at fixed
// client coordinates (the picture sits at 0,0), so every element below is
// placed from those rectangles. --preview also writes a mock of the window
// (real widgets over the picture) beside both pictures with the control
// rectangles outlined, to check the placement by eye.

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextStream>
#include <QWidget>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 299;
constexpr int kHeight = 350;

// Cream of the window background, so the picture has no visible edge.
const QColor kBackground(255, 251, 240);
const QColor kWire(20, 20, 20);
const QColor kName(0, 40, 130);       // component names
const QColor kSwitchText(150, 20, 20); // "Sweep OFF" / "Sweep ON"

// Where the window puts its controls (client coordinates), and therefore
// where the drawing must put what they cover.
struct Control {
    const char *name;
    QRect rect;
    enum Kind { Scroll, Edit, BoldEdit, Label, BoldLabel, Button, Radio } kind;
    const char *text;
};

const std::vector<Control> &controls()
{
    static const std::vector<Control> table = {
        {"ScrollBarA", {216, 24, 25, 105}, Control::Scroll, ""},
        {"EditRa", {248, 24, 65, 21}, Control::Edit, "250000"},
        {"EditPcA", {248, 104, 25, 21}, Control::BoldEdit, "10"},
        {"BtCache", {280, 336, 65, 25}, Control::Button, "Cacher"},
        {"ScrollBarB", {216, 168, 25, 97}, Control::Scroll, ""},
        {"EditRB", {256, 168, 65, 21}, Control::Edit, "250000"},
        {"EditPcB", {248, 248, 25, 21}, Control::BoldEdit, "10"},
        {"ScrollBarM", {128, 208, 25, 97}, Control::Scroll, ""},
        {"EditRM", {72, 208, 49, 21}, Control::Edit, "100000"},
        {"EditR1", {40, 264, 49, 21}, Control::Edit, "100000"},
        {"Label2", {8, 296, 29, 13}, Control::Label, "R21 ="},
        {"EditR21", {40, 296, 49, 21}, Control::Edit, "100000"},
        {"Label1", {8, 264, 23, 13}, Control::Label, "R6 ="},
        {"EditC2", {160, 48, 49, 21}, Control::Edit, "250e-12"},
        {"EditC3", {160, 104, 49, 21}, Control::Edit, "100e-9"},
        {"EditC4", {88, 160, 49, 21}, Control::Edit, "47e-9"},
        {"Label3", {248, 48, 17, 13}, Control::Label, "LIN"},
        {"Label4", {256, 192, 22, 13}, Control::Label, "LOG"},
        {"Label5", {96, 232, 22, 13}, Control::Label, "LOG"},
        {"Label6", {248, 80, 39, 13}, Control::BoldLabel, "AIGUS"},
        {"Label7", {256, 208, 51, 13}, Control::BoldLabel, "GRAVES"},
        {"Label8", {160, 280, 59, 13}, Control::BoldLabel, "MEDIUMS"},
        {"EditR26", {240, 304, 65, 21}, Control::Edit, "15000"},
        {"EditPcM", {96, 280, 25, 21}, Control::BoldEdit, "10"},
        {"BtTracC", {16, 336, 73, 25}, Control::Button, "Tracé"},
        {"RadioGroupSw", {88, 120, 49, 25}, Control::Radio, ""},
    };
    return table;
}

QRect controlRect(const char *name)
{
    for (const Control &c : controls())
        if (qstrcmp(c.name, name) == 0)
            return c.rect;
    qFatal("no control %s", name);
    return {};
}

// Centre line of a scroll bar: the potentiometer beneath it is drawn there.
int centreX(const QRect &r) { return r.left() + r.width() / 2; }

class Schematic {
public:
    explicit Schematic(QPainter &p) : p_(p)
    {
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
        wirePen_ = QPen(kWire, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }

    void wire(std::initializer_list<QPointF> points)
    {
        p_.setPen(wirePen_);
        p_.setBrush(Qt::NoBrush);
        QPolygonF line;
        for (const QPointF &pt : points)
            line << pt;
        p_.drawPolyline(line);
    }

    void junction(QPointF at)
    {
        p_.setPen(Qt::NoPen);
        p_.setBrush(kWire);
        p_.drawEllipse(at, 2.6, 2.6);
    }

    // Resistors and potentiometer tracks are drawn as the rectangles of
    // French schematics; a rectangle stays legible at this small size.
    void resistorH(qreal x1, qreal x2, qreal y)
    {
        p_.setPen(wirePen_);
        p_.setBrush(kBackground);
        p_.drawRect(QRectF(x1, y - 5, x2 - x1, 10));
    }

    void resistorV(qreal x, qreal y1, qreal y2)
    {
        p_.setPen(wirePen_);
        p_.setBrush(kBackground);
        p_.drawRect(QRectF(x - 6, y1, 12, y2 - y1));
    }

    // Plates at x and x + gap, across a horizontal wire at height y.
    void capacitorH(qreal x, qreal y)
    {
        QPen plate(kWire, 2.2, Qt::SolidLine, Qt::FlatCap);
        p_.setPen(plate);
        p_.drawLine(QPointF(x, y - 10), QPointF(x, y + 10));
        p_.drawLine(QPointF(x + kPlateGap, y - 10), QPointF(x + kPlateGap, y + 10));
    }

    // Plates at y and y + gap, across a vertical wire at x.
    void capacitorV(qreal x, qreal y)
    {
        QPen plate(kWire, 2.2, Qt::SolidLine, Qt::FlatCap);
        p_.setPen(plate);
        p_.drawLine(QPointF(x - 10, y), QPointF(x + 10, y));
        p_.drawLine(QPointF(x - 10, y + kPlateGap), QPointF(x + 10, y + kPlateGap));
    }

    void ground(qreal x, qreal y)
    {
        wire({{x, y}, {x, y + 4}});
        p_.setPen(QPen(kWire, 1.6, Qt::SolidLine, Qt::FlatCap));
        p_.drawLine(QPointF(x - 9, y + 4), QPointF(x + 9, y + 4));
        p_.drawLine(QPointF(x - 6, y + 8), QPointF(x + 6, y + 8));
        p_.drawLine(QPointF(x - 3, y + 12), QPointF(x + 3, y + 12));
    }

    // Wiper arrow: a lead that ends in an arrowhead touching the track.
    void arrow(QPointF from, QPointF tip)
    {
        wire({from, tip});
        QLineF back(tip, from);
        back.setLength(7);
        QLineF side1 = back, side2 = back;
        side1.setAngle(back.angle() + 25);
        side2.setAngle(back.angle() - 25);
        p_.setPen(Qt::NoPen);
        p_.setBrush(kWire);
        p_.drawPolygon(QPolygonF{tip, side1.p2(), side2.p2()});
    }

    void source(QPointF centre, qreal radius)
    {
        p_.setPen(wirePen_);
        p_.setBrush(kBackground);
        p_.drawEllipse(centre, radius, radius);
        // One period of a sine inside tells an alternating source.
        QPolygonF sine;
        const qreal w = radius * 1.3, h = radius * 0.4;
        for (int i = 0; i <= 24; ++i) {
            const qreal t = i / 24.0;
            sine << QPointF(centre.x() - w / 2 + t * w, centre.y() - h * std::sin(2 * M_PI * t));
        }
        p_.setBrush(Qt::NoBrush);
        p_.drawPolyline(sine);
    }

    void terminal(QPointF at)
    {
        p_.setPen(wirePen_);
        p_.setBrush(kBackground);
        p_.drawEllipse(at, 3, 3);
    }

    // A switch between two contacts; open, its blade is lifted.
    void switchBlade(QPointF left, QPointF right, bool closed)
    {
        const QPointF end = closed ? right : QPointF(right.x() - 3, right.y() - 13);
        p_.setPen(QPen(kWire, 2.0, Qt::SolidLine, Qt::RoundCap));
        p_.drawLine(left, end);
        terminal(left);
        terminal(right);
    }

    enum Align { Left, Centre, Right };

    void text(const QString &s, QPointF baseline, Align align, const QColor &colour, bool bold = false,
              int pixelSize = 11)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        p_.setFont(f);
        p_.setPen(colour);
        const qreal w = QFontMetricsF(f).horizontalAdvance(s);
        qreal x = baseline.x();
        if (align == Centre)
            x -= w / 2;
        else if (align == Right)
            x -= w;
        p_.drawText(QPointF(x, baseline.y()), s);
    }

    void name(const QString &s, QPointF baseline, Align align = Centre) { text(s, baseline, align, kName, true, 11); }

    static constexpr qreal kPlateGap = 6;

private:
    QPainter &p_;
    QPen wirePen_;
};

QImage drawSchematic(bool switchClosed)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    image.fill(kBackground);
    QPainter painter(&image);
    Schematic s(painter);

    const QRect treble = controlRect("ScrollBarA");
    const QRect bass = controlRect("ScrollBarB");
    const QRect mid = controlRect("ScrollBarM");
    const QRect sw = controlRect("RadioGroupSw");

    const qreal xIn = 20;                  // input rail, down from the top wire to the source
    const qreal yTop = 16;                 // top wire: input, C2, top of the treble pot
    const qreal xT = centreX(treble);      // treble pot and bass leg
    const qreal xM = centreX(mid);         // slope node and middle branch
    const qreal yR6 = 80;                  // R6, from the rail to the slope node
    const qreal ySw = sw.center().y() + 0.5; // R21 and the switch, through the radio group's middle
    const qreal yC3 = 144;                 // C3, slope node to bass node
    const qreal yTie = bass.top() - 10;    // where the bass wiper joins the top of its track

    // Source V between the input rail and ground.
    const QPointF vCentre(xIn, 184);
    s.wire({{xIn, yTop}, {xIn, vCentre.y() - 12}});
    s.source(vCentre, 12);
    s.wire({{xIn, vCentre.y() + 12}, {xIn, 222}});
    s.ground(xIn, 222);
    s.name(QStringLiteral("V"), {xIn + 17, vCentre.y() + 4}, Schematic::Left);
    s.text(QStringLiteral("Entrée"), {xIn + 4, yTop - 5}, Schematic::Left, kWire, false, 10);

    // Top wire: C2 to the top of the treble pot (EditC2 sits just below C2).
    const QRect c2Box = controlRect("EditC2");
    const qreal xC2 = c2Box.center().x() - Schematic::kPlateGap / 2;
    s.wire({{xIn, yTop}, {xC2, yTop}});
    s.wire({{xC2 + Schematic::kPlateGap, yTop}, {xT, yTop}, {xT, treble.top() + 6.0}});
    s.capacitorH(xC2, yTop);
    s.name(QStringLiteral("C2"), {xC2 + Schematic::kPlateGap / 2, yTop + 28});

    // Treble pot under ScrollBarA: C2 end at the top, bass end at the bottom,
    // wiper to the output. The thumb at the top puts the wiper at the C2 end.
    s.resistorV(xT, treble.top() + 6, treble.bottom() - 5);
    const qreal yOut = 70;
    const qreal xOut = kWidth - 8;
    s.arrow({xOut, yOut}, {xT + 7, yOut});
    s.terminal({xOut, yOut});
    s.text(QStringLiteral("Sortie"), {kWidth - 2, yOut - 5}, Schematic::Right, kWire, false, 10);

    // Bass node: the bottom of the treble pot down to the bass pot.
    s.wire({{xT, treble.bottom() - 5.0}, {xT, bass.top() + 6.0}});

    // Bass pot under ScrollBarB, a variable resistor: its wiper is tied to
    // the top of the track, so the thumb at the top leaves the whole track in
    // circuit and at the bottom shorts it.
    s.resistorV(xT, bass.top() + 6, bass.bottom() - 6);
    const qreal yBassWiper = bass.top() + 48;
    const qreal xBassTie = bass.left() - 12;
    s.wire({{xT, yTie}, {xBassTie, yTie}, {xBassTie, yBassWiper}});
    s.arrow({xBassTie, yBassWiper}, {xT - 7, yBassWiper});
    s.junction({xT, yTie});

    // R26 below the bass pot, to ground (EditR26 lies to its right).
    const QRect r26Box = controlRect("EditR26");
    s.wire({{xT, bass.bottom() - 6.0}, {xT, 282.0}});
    s.resistorV(xT, 282, r26Box.bottom() - 4);
    s.wire({{xT, r26Box.bottom() - 4.0}, {xT, 328.0}});
    s.ground(xT, 328);
    s.name(QStringLiteral("R26"), {xT - 10, 307}, Schematic::Right);

    // R6 from the input rail to the slope node.
    s.wire({{xIn, yR6}, {xM, yR6}, {xM, yC3}});
    s.resistorH(58, 106, yR6);
    s.name(QStringLiteral("R6"), {82, yR6 - 9});
    s.junction({xIn, yR6});

    // R21 through the switch, under the radio group, to the slope node.
    const QPointF contactL(sw.left() + 8, ySw);
    const QPointF contactR(sw.right() - 8, ySw);
    s.wire({{xIn, ySw}, contactL});
    s.wire({contactR, {xM, ySw}});
    s.resistorH(33, 71, ySw);
    s.name(QStringLiteral("R21"), {52, ySw - 9});
    s.switchBlade(contactL, contactR, switchClosed);
    s.junction({xIn, ySw});
    s.junction({xM, ySw});
    s.text(switchClosed ? QStringLiteral("Sweep ON") : QStringLiteral("Sweep OFF"),
           {sw.center().x() + 1.0, sw.top() - 7.0}, Schematic::Centre, kSwitchText, true, 11);

    // C3 from the slope node to the bass node (EditC3 just above it).
    const QRect c3Box = controlRect("EditC3");
    const qreal xC3 = c3Box.center().x() - Schematic::kPlateGap / 2;
    s.wire({{xM, yC3}, {xC3, yC3}});
    s.wire({{xC3 + Schematic::kPlateGap, yC3}, {xT, yC3}});
    s.capacitorH(xC3, yC3);
    s.junction({xM, yC3});
    s.junction({xT, yC3});
    s.name(QStringLiteral("C3"), {xC3 + Schematic::kPlateGap / 2, yC3 + 24});

    // C4 from the slope node down to the middle pot (EditC4 above, left).
    const QRect c4Box = controlRect("EditC4");
    const qreal yC4 = c4Box.bottom() + 6;
    s.wire({{xM, yC3}, {xM, yC4}});
    s.capacitorV(xM, yC4);
    s.name(QStringLiteral("C4"), {xM + 14, yC4 + 7}, Schematic::Left);

    // Middle pot under ScrollBarM, a variable resistor wired like the bass
    // one: wiper tied to the top of the track, bottom to ground.
    const qreal yMidTie = mid.top() - 6;
    s.wire({{xM, yC4 + Schematic::kPlateGap}, {xM, mid.top() + 6.0}});
    s.resistorV(xM, mid.top() + 6, mid.bottom() - 6);
    const qreal yMidWiper = mid.top() + 48;
    const qreal xMidTie = mid.right() + 12;
    s.wire({{xM, yMidTie}, {xMidTie, yMidTie}, {xMidTie, yMidWiper}});
    s.arrow({xMidTie, yMidWiper}, {xM + 7, yMidWiper});
    s.junction({xM, yMidTie});
    s.wire({{xM, mid.bottom() - 6.0}, {xM, 318.0}});
    s.ground(xM, 318);

    painter.end();
    return image;
}

// A stand-in for the window: real widgets at the table's places over the
// picture, so the preview shows what the thumbs and boxes actually cover.
QImage mockWindow(const QImage &picture)
{
    QWidget window;
    window.setFixedSize(347, 369);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, kBackground);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    window.setFont(font);

    auto *pictureLabel = new QLabel(&window);
    pictureLabel->setGeometry(0, 0, 305, 353);
    pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureLabel->setPixmap(QPixmap::fromImage(picture));

    for (const Control &c : controls()) {
        QWidget *w = nullptr;
        const QString text = QString::fromUtf8(c.text);
        switch (c.kind) {
        case Control::Scroll: {
            auto *bar = new QScrollBar(Qt::Vertical, &window);
            bar->setRange(0, 100);
            bar->setPageStep(0);
            w = bar;
            break;
        }
        case Control::Edit:
        case Control::BoldEdit: {
            auto *edit = new QLineEdit(text, &window);
            if (c.kind == Control::BoldEdit) {
                QFont b = font;
                b.setBold(true);
                edit->setFont(b);
            }
            w = edit;
            break;
        }
        case Control::Label:
        case Control::BoldLabel: {
            auto *label = new QLabel(text, &window);
            if (c.kind == Control::BoldLabel) {
                QFont b = font;
                b.setBold(true);
                label->setFont(b);
            }
            w = label;
            break;
        }
        case Control::Button:
            w = new QPushButton(text, &window);
            break;
        case Control::Radio: {
            auto *group = new QGroupBox(&window);
            auto *row = new QHBoxLayout(group);
            row->setContentsMargins(4, 2, 4, 2);
            auto *open = new QRadioButton(group);
            open->setChecked(true);
            row->addWidget(open);
            row->addWidget(new QRadioButton(group));
            w = group;
            break;
        }
        }
        w->setGeometry(c.rect);
    }
    window.show();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture with every control rectangle outlined and named.
QImage outlined(const QImage &picture, int scale)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32)
                     .scaled(picture.width() * scale, picture.height() * scale);
    QPainter p(&out);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    p.setFont(f);
    for (const Control &c : controls()) {
        const QRect r(c.rect.topLeft() * scale, c.rect.size() * scale);
        p.setPen(QPen(QColor(230, 0, 0, 200), 1));
        p.setBrush(QColor(255, 0, 0, 28));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QColor(200, 0, 0));
        p.drawText(r.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(c.name));
    }
    return out;
}

QImage previewSheet(const QImage &open, const QImage &closed)
{
    constexpr int scale = 2;
    const QImage mock = mockWindow(open).scaled(347 * scale, 369 * scale);
    const QImage a = outlined(open, scale);
    const QImage b = outlined(closed, scale);
    QImage sheet(mock.width() + a.width() + b.width() + 2 * 8, mock.height(), QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    QPainter p(&sheet);
    p.drawImage(0, 0, mock);
    p.drawImage(mock.width() + 8, 0, a);
    p.drawImage(mock.width() + a.width() + 16, 0, b);
    return sheet;
}

bool save(const QImage &image, const QString &path, const char *format)
{
    if (image.save(path, format))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || (args.size() != 1 && !(args.size() == 3 && args[1] == QLatin1String("--preview")))) {
        QTextStream(stderr) << "usage: draw_schematic <output-folder> [--preview <file.png>]\n";
        return 2;
    }
    const QDir out(args[0]);
    if (!out.exists()) {
        QTextStream(stderr) << "no folder " << args[0] << '\n';
        return 2;
    }

    const QImage open = drawSchematic(false);
    const QImage closed = drawSchematic(true);
    // RGB888 has no alpha, so the BMP writer stores 24 bits per pixel.
    if (!save(open, out.filePath(QStringLiteral("Morvalis_soff.bmp")), "BMP")
        || !save(closed, out.filePath(QStringLiteral("Morvalis_son.bmp")), "BMP"))
        return 1;
    if (args.size() == 3 && !save(previewSheet(open, closed), args[2], "PNG"))
        return 1;
    return 0;
}
