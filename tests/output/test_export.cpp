// Exports of the plot, of its values and of the circuit: the files read back
// and set against the window picture and the curve store, the failures that
// must leave a folder as it was, and the menu items driven through their dialog.
#include "Model.h"
#include "SetNetwork.h"
#include "DialogDriver.h"
#include "Export.h"
#include "Family.h"
#include "Measured.h"
#include "ModalHelper.h"
#include "PictureChecks.h"
#include "Netlist.h"
#include "Network.h"
#include "ProgramFixture.h"
#include "Typing.h"
#include "WindowImage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <csignal>
#include <sys/resource.h>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTransform>
#include <QXmlStreamReader>

#include <charconv>
#include <clocale>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Plot;

// Failures show texts, not their UTF-16 units.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Reads the whole file. A file that cannot be opened gives an empty array, so a missing file
// compares equal only to empty content and never fails here.
QByteArray Contents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// ASSERT inside a void helper returns from Put alone, so the calling test carries on after a
// failed write. The size check catches a short write as well as a failed open.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Both sides of a pixel comparison are brought to RGB32, so a PNG read back and a window grab
// compare by colour whatever format each was loaded in.
QImage Rgb(const QImage& im) { return im.convertToFormat(QImage::Format_RGB32); }

// ---------------------------------------------------------------------------
// CSV read back

// One line of RFC 4180 fields.
std::vector<std::string> Fields(const std::string& line) {
    // Starts with one empty field, so an empty line gives {""} and each comma opens the next
    // field. Tracing `a,"b""c",` gives {"a", "b\"c", ""}. Any quote outside quoted mode enters it,
    // not only one at the start of a field.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character, and the second one is
            // skipped. A lone quote closes the quoted part.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The first line of the file is the header; every later line is one row of fields.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

Csv ReadCsv(const QByteArray& bytes) {
    Csv csv;
    std::string text = bytes.toStdString();
    // EXPECT rather than ASSERT, so the text is still split and checked when the final newline is
    // missing.
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << "the last line is not ended";
    std::size_t at = 0;
    bool first = true;
    // Because the text ends with '\n', the loop stops right after the last ended line and adds no
    // empty trailing row. An unended last line is still read, up to the end of the text.
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (first)
            csv.header = Fields(line);
        else
            csv.rows.push_back(Fields(line));
        first = false;
    }
    return csv;
}

// The whole field is one number, read with the C++ library: no locale.
std::optional<double> Number(const std::string& s) {
    // std::from_chars ignores the C and C++ locales. The parse must use up the whole field, so
    // "1,5" stops at the comma and gives nullopt rather than 1. Surrounding spaces give nullopt as
    // well.
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Counts digits in the part before any exponent, skipping leading zeros. Signs and the decimal
// point are skipped too. "0.00120e-4" has the mantissa "0.00120" and counts 3, the trailing zero
// included. "-1.2345678901234567e+03" counts 17.
int SignificantDigits(const std::string& s) {
    const std::string mantissa = s.substr(0, s.find_first_of("eE"));
    int n = 0;
    bool leading = true;
    for (const char c : mantissa) {
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++n;
    }
    return n;
}

// Every row's numbers against the store: frequency, then gain and phase of each slot.
void ExpectRowsAreTheStore(const Csv& csv, const std::vector<int>& curveSlots, int maxX) {
    // Exactly one row for each column 0..maxX, so a 601-row file matches maxX 600.
    ASSERT_EQ(csv.rows.size(), std::size_t(maxX + 1));
    const double p1 = double(Model::p1), p2 = double(Model::p2);
    int full = 0, fields = 0;
    for (int c = 0; c <= maxX; ++c) {
        const auto& row = csv.rows[c];
        ASSERT_EQ(row.size(), 1 + 2 * curveSlots.size()) << "row of column " << c;
        // The frequency is expected first, then a gain and a phase for each slot in the order
        // given. Each is converted to double, so the written text must round-trip to that exact
        // double.
        std::vector<double> expected = {double(Model::xF(c, maxX))};
        for (const int s : curveSlots) {
            expected.push_back(double(Model::Rows().curves[s].gain[c]));
            expected.push_back(double(Model::Rows().curves[s].phase[c]));
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto v = Number(row[i]);
            ASSERT_TRUE(v) << "column " << c << ", field " << i << ": \"" << row[i] << "\"";
            // Exact equality, not a tolerance: a value written with too few digits, or with a
            // comma, fails here or at the Number check above.
            EXPECT_EQ(*v, expected[i]) << "column " << c << ", field " << i << ": " << row[i];
            const int digits = SignificantDigits(row[i]);
            EXPECT_LE(digits, 17) << row[i];
            // Counts the fields that need all 17 significant digits, for the share checked after
            // the loop.
            full += digits == 17;
            ++fields;
        }
        // The axis is logarithmic from p1 at column 0 to p2 at the last.
        const double f = p1 * std::pow(p2 / p1, double(c) / maxX);
        EXPECT_NEAR(*Number(row[0]), f, f * 1e-12) << "column " << c;
    }
    // Trailing zeros are left out; the others carry all 17 digits.
    EXPECT_GT(full, fields * 8 / 10) << full << " of " << fields << " fields have 17 significant digits";
}

// ---------------------------------------------------------------------------
// SVG read back

struct Polyline {
    // RGB without alpha, so it compares directly with colours masked to 24 bits. It is 0 when no
    // stroke is found on the element or its ancestors.
    QRgb stroke = 0;
    std::vector<QPointF> points; // in the view box's coordinates
};

// error stays empty when the XML parsed to the end. images counts `image` elements, which the
// tests expect to be absent.
struct Svg {
    QString title, desc;
    QRectF viewBox;
    std::vector<Polyline> lines;
    int images = 0;
    QString error;
};

// An empty attribute gives the identity. Only `matrix(a b c d e f)` is understood, with spaces or
// commas between the numbers. Any other form adds a test failure and also yields the identity, so
// the points that follow are left unmapped.
QTransform Matrix(const QString& attr) {
    if (attr.isEmpty()) return {};
    const qsizetype open = attr.indexOf('('), close = attr.indexOf(')');
    const QStringList v = attr.mid(open + 1, close - open - 1).split(QRegularExpression("[ ,]+"), Qt::SkipEmptyParts);
    if (!attr.startsWith("matrix") || v.size() != 6) {
        ADD_FAILURE() << "transform not understood: " << attr.toStdString();
        return {};
    }
    // SVG's matrix(a,b,c,d,e,f) maps x' = a·x + c·y + e and y' = b·x + d·y + f. Those map onto
    // QTransform's m11, m12, m21, m22, dx and dy in the same order.
    return QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(), v[5].toDouble());
}

// Keeps one stack level per open element. Each level holds the transform accumulated from the root
// and the stroke colour inherited down the tree. A polyline's points are therefore mapped into the
// view box's coordinates before they are stored.
Svg ReadSvg(const QByteArray& bytes) {
    Svg svg;
    QXmlStreamReader xml(bytes);
    struct Level {
        QTransform transform;
        QString stroke;
    };
    // The bottom level, with the identity and no stroke, is never popped by the root's end tag,
    // because the root pushes a level of its own.
    std::vector<Level> levels = {{}};
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            levels.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        Level level = levels.back();
        // With Qt's row-vector convention, A * B applies A first. The element's own transform is
        // therefore applied before its ancestors', as SVG nesting requires.
        level.transform = Matrix(a.value("transform").toString()) * level.transform;
        // The stroke is inherited from the parent level unless the element sets its own.
        if (a.hasAttribute("stroke")) level.stroke = a.value("stroke").toString();
        levels.push_back(level);
        const auto name = xml.name();
        if (name == u"svg") {
            // Only a viewBox of four space-separated numbers is taken. Otherwise the rectangle
            // stays null and fails the size checks.
            const QStringList v = a.value("viewBox").toString().split(' ', Qt::SkipEmptyParts);
            if (v.size() == 4) svg.viewBox = QRectF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
        } else if (name == u"title") {
            svg.title = xml.readElementText();
            // The matching EndElement never comes through readNext after readElementText, so the
            // level pushed for this element has to be removed here.
            levels.pop_back(); // readElementText consumed the end
        } else if (name == u"desc") {
            svg.desc = xml.readElementText();
            levels.pop_back();
        } else if (name == u"image") {
            ++svg.images;
        } else if (name == u"polyline") {
            Polyline line;
            // QColor parses names such as "#rrggbb". The mask drops the alpha byte that rgb()
            // sets.
            line.stroke = QColor(level.stroke).rgb() & 0xffffff;
            for (const QString& pair : a.value("points").toString().split(' ', Qt::SkipEmptyParts)) {
                const QStringList xy = pair.split(',');
                bool okX = false, okY = false;
                const QPointF p(xy.value(0).toDouble(&okX), xy.value(1).toDouble(&okY));
                // A malformed pair adds a failure and stops this line. The points already read are
                // kept, so the line's count no longer matches a curve's.
                if (xy.size() != 2 || !okX || !okY) {
                    ADD_FAILURE() << "point not understood: " << pair.toStdString();
                    break;
                }
                line.points.push_back(level.transform.map(p));
            }
            svg.lines.push_back(line);
        }
    }
    if (xml.hasError()) svg.error = xml.errorString();
    return svg;
}

// The curves among the polylines: one point a column. The frame's lines have two.
std::vector<Polyline> Curves(const Svg& svg, int maxX) {
    // A curve has one point per column, for example 601 points when maxX is 600. Frame lines with
    // two points, and any line of another length, are left out.
    std::vector<Polyline> out;
    for (const Polyline& line : svg.lines)
        if (line.points.size() == std::size_t(maxX + 1)) out.push_back(line);
    return out;
}

// The polyline whose points are the columns 0..maxX at the rows given.
bool Through(const Polyline& line, const Sweep::memo_points& rows, int maxX) {
    // Matches exactly: point c must be (c, rows[c]), with no tolerance. It holds only if the
    // writer puts each curve's pixel rows into the SVG unscaled.
    if (line.points.size() != std::size_t(maxX + 1)) return false;
    for (int c = 0; c <= maxX; ++c)
        if (line.points[c] != QPointF(c, rows[c])) return false;
    return true;
}


// The decimal separator of the C library and of Qt set to the comma, as a
// French desktop has it, while the guard lives.
class FrenchNumbers {
public:
    // setlocale with nullptr only reads the current C locale's name. That name is copied into a
    // std::string because the returned buffer may be overwritten by the next setlocale call. The
    // candidate names are tried in order and the first one installed wins; German ones are
    // accepted because they also use a decimal comma.
    FrenchNumbers() : qt(QLocale()), c(std::setlocale(LC_ALL, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, name)) {
                cComma = std::localeconv()->decimal_point == std::string(",");
                break;
            }
    }
    // Restores both locales, so later tests in the same process format numbers as before.
    ~FrenchNumbers() {
        std::setlocale(LC_ALL, c.c_str());
        QLocale::setDefault(qt);
    }
    bool cComma = false; // only where such a locale is installed

private:
    QLocale qt;
    std::string c;
};

// write returns nullopt on success, or the message that is shown to the user on failure.
struct Writer {
    const char* name; // also the suffix
    std::function<std::optional<QString>(const QString&)> write;
};

// The plot pictures are the magnitude window's.
std::vector<Writer> Writers(TFL_module* magnitude) {
    // The PNG and SVG writers capture the window pointer and picture it. The CSV and netlist
    // writers ignore the window and take their data from the model alone.
    const std::vector<Writer> all = {
        {"png", [magnitude](const QString& p) { return Export::WritePng(*magnitude, p); }},
        {"svg", [magnitude](const QString& p) { return Export::WriteSvg(*magnitude, p); }},
        {"csv", [](const QString& p) { return Export::WriteCsv(p); }},
        {"cir", [](const QString& p) { return Export::WriteNetlist(p); }},
    };
    return all;
}

class Exports : public ProgramPlotFixture {
protected:
    // Settle lets the magnitude window finish painting before any test grabs or exports it. dir is
    // checked after the base SetUp so a failure there is reported first.
    void SetUp() override {
        ProgramPlotFixture::SetUp();
        Settle(FL_module);
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

} // namespace

// ---------------------------------------------------------------------------
// The picture

TEST_F(Exports, PngIsTheWindowPicture) {
    // The phase window is never shown, so its export must not depend on the window being on
    // screen.
    struct Case {
        const char* window;
        PlotWindow* w;
    } cases[] = {{"magnitude", FL_module}, {"phase, never shown", FL_phase}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // What lies over the plot is part of the picture.
        c.w->SetStatusText(QString::fromUtf8("Barre d'état sur le tracé"));
        // The first five characters make the file name: "magni.png" and "phase.png".
        const QString file = dir.filePath(QString(c.window).left(5) + ".png");
        const auto failure = Export::WritePng(*c.w, file);
        // gtest evaluates the streamed message only when the assertion fails, so failure is
        // dereferenced only when it holds a message.
        ASSERT_FALSE(failure) << failure->toStdString();
        const QImage written(file, "PNG");
        ASSERT_FALSE(written.isNull());
        const QImage shown = Rgb(Plot::WindowImage(c.w));
        EXPECT_EQ(written.size(), QSize(c.w->ClientWidth(), c.w->ClientHeight()));
        // Not one pixel of the written PNG may differ from the window's own grab, the status bar
        // included.
        EXPECT_EQ(Differences(Rgb(written), shown), 0);
        // The plot's own image lacks the status bar. A nonzero difference proves that WindowImage,
        // and so the PNG, holds what lies over the plot.
        EXPECT_GT(Differences(shown, Rgb(c.w->Image())), 0) << "the status bar is not in the picture";
    }
}

TEST_F(Exports, SvgDrawsTheCurveAsVectorsThroughThePictureRows) {
    // "<", "&", quotes, "---" and accented letters must all be escaped in the written XML for the
    // title to read back equal to the caption.
    const QString caption = QString::fromUtf8("Magnitude --- Ampli <A&B> \"été\"");
    FL_module->setWindowTitle(caption);
    const QString file = dir.filePath("magnitude.svg");
    // Active while the SVG is written, so any coordinate written with the locale's comma fails the
    // point parsing in ReadSvg.
    FrenchNumbers french;
    const auto failure = Export::WriteSvg(*FL_module, file);
    ASSERT_FALSE(failure) << failure->toStdString();
    const QByteArray bytes = Contents(file);

    // Qt's SVG renderer checks the file independently of the hand-written reader below.
    QSvgRenderer renderer(bytes);
    EXPECT_TRUE(renderer.isValid());
    const Svg svg = ReadSvg(bytes);
    ASSERT_EQ(svg.error, "");
    const int maxX = FL_module->maxX;
    EXPECT_EQ(svg.viewBox, QRectF(0, 0, FL_module->ClientWidth(), FL_module->ClientHeight()));
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, FL_module->ClientWidth(), FL_module->ClientHeight()));
    EXPECT_EQ(svg.title, caption);
    EXPECT_TRUE(svg.desc.startsWith(QString::fromUtf8("Diagramme de Bode de 10 Hz à 40000 Hz"))) << svg.desc.toStdString();
    EXPECT_EQ(svg.images, 0) << "a bitmap in place of vectors";

    // More than ten polylines in all shows that the frame and grid are drawn as vectors, besides
    // the one curve.
    EXPECT_GT(svg.lines.size(), 10u) << "the frame's lines are not vectors";
    const std::vector<Polyline> curves = Curves(svg, maxX);
    ASSERT_EQ(curves.size(), 1u);
    const Polyline& curve = curves[0];
    EXPECT_EQ(curve.stroke, theme[1]);
    // Each point of the vectors lies on a pixel of the curve in the window
    // picture, wherever nothing covers the plot there.
    const QImage picture = Rgb(Plot::WindowImage(FL_module));
    // Rows from the status bar's top edge down are hidden in the window picture, so points there
    // cannot be checked against it.
    const int covered = FL_module->StatusBar1->geometry().top();
    int checked = 0;
    for (int c = 0; c <= maxX; ++c) {
        const QPointF p = curve.points[c];
        ASSERT_EQ(p.x(), c);
        const int row = int(p.y());
        // An SVG point that is not on a whole pixel row would have no single pixel to compare
        // against.
        ASSERT_EQ(p.y(), row) << "column " << c;
        if (c >= picture.width() || row < 0 || row >= covered) continue;
        ++checked;
        EXPECT_EQ(picture.pixel(c, row) & 0xffffff, theme[1]) << "column " << c << ", row " << row;
    }
    // For maxX 600, more than 450 columns must have been checked against the picture, so most of
    // the curve is compared.
    EXPECT_GT(checked, maxX * 3 / 4);
}

// ---------------------------------------------------------------------------
// The values

TEST_F(Exports, CsvHoldsTheStoreWithAPointWhateverTheLocale) {
    FrenchNumbers french;
    // Qt's default locale must now use the comma, or the test would prove nothing about locale
    // independence.
    ASSERT_EQ(QLocale().decimalPoint(), ",");
    // Without a comma locale for the C library, only Qt's number formatting is put to the test.
    if (!french.cComma) std::printf("[  NOTE    ] no French locale for the C library here: only Qt's has the comma\n");
    const QString file = dir.filePath("valeurs.csv");
    auto failure = Export::WriteCsv(file);
    ASSERT_FALSE(failure) << failure->toStdString();
    Csv csv = ReadCsv(Contents(file));
    EXPECT_EQ(csv.header, (std::vector<std::string>{"frequence_hz", "gain_db", "phase_rad"}));
    ExpectRowsAreTheStore(csv, {1}, FL_module->maxX);

    // A change the window has not painted yet is in the values already: the
    // store follows the model, not the paints.
    const std::vector<std::string> before = csv.rows[100];
    Model::Change mid;
    mid.circuit = Model::Circuit();
    mid.circuit->midPc = 50;
    mid.parts = UserCircuit::Mid;
    // Setting the mid control to 50 percent changes the curve, and Apply must accept the change
    // before the export is taken.
    ASSERT_TRUE(Model::Apply(mid).applied);
    FL_module->Invalidate();
    // The window is marked for painting but not painted yet, so the values written next can only
    // come from the model's store.
    ASSERT_TRUE(FL_module->NeedsPaint());
    failure = Export::WriteCsv(file);
    ASSERT_FALSE(failure) << failure->toStdString();
    csv = ReadCsv(Contents(file));
    EXPECT_NE(csv.rows.at(100), before);
    ExpectRowsAreTheStore(csv, {1}, FL_module->maxX);

    // A narrower window has fewer columns.
    FL_module->SetClientSize(300, 400);
    failure = Export::WriteCsv(file);
    ASSERT_FALSE(failure) << failure->toStdString();
    ExpectRowsAreTheStore(ReadCsv(Contents(file)), {1}, 300);
}

// The values read back as a measurement are the store, to the last bit: set
// beside the curve they came from, they differ by 0 at every column. For a
// family, the first curve (slot 1) is the one read.
TEST_F(Exports, CsvReadBackAsAMeasurementIsTheStore) {
    FrenchNumbers french;
    for (const bool family : {false, true}) {
        SCOPED_TRACE(family ? "family" : "one curve");
        // Showing the bass family turns on Model::multic, which the next line checks for both
        // passes.
        if (family) FL_module->ShowFamily(Family::Pot::bass);
        ASSERT_EQ(Model::multic, family);
        const QString file = dir.filePath("valeurs.csv");
        const auto failure = Export::WriteCsv(file);
        ASSERT_FALSE(failure) << failure->toStdString();
        Measured::Curve m;
        // Read throws Unreadable on a file it cannot take. FAIL() then ends the test with the
        // reason it gives.
        try {
            m = Measured::Read(Contents(file).toStdString());
        } catch (const Measured::Unreadable& e) {
            FAIL() << e.what();
        }
        EXPECT_TRUE(m.exported);
        const int maxX = FL_module->maxX;
        ASSERT_EQ(m.freq.size(), std::size_t(maxX + 1));
        ASSERT_EQ(m.phase.size(), m.freq.size());
        std::vector<double> freqs, gains;
        for (int c = 0; c <= maxX; ++c) {
            freqs.push_back(double(Model::xF(c, maxX)));
            gains.push_back(double(Model::Rows().curves[1].gain[c]));
            // The file holds radians while Measured::Curve holds degrees, so the store's phase is
            // converted here. 1e-9 allows for the rounding in that conversion.
            EXPECT_NEAR(m.phase[c], double(Model::Rows().curves[1].phase[c]) * 180 / M_PI, 1e-9) << "column " << c;
        }
        // Frequencies and gains must come back bit for bit, which requires that the CSV writes
        // round-trip digits.
        EXPECT_EQ(m.freq, freqs);
        EXPECT_EQ(m.gain, gains);
        // Identical gains give a best offset of exactly 0.0, and Compare with offset 0 then gives
        // a difference of 0 at every column.
        EXPECT_EQ(Measured::OffsetLeastSquares(m, freqs, gains), 0.0);
        const Measured::Compared cmp = Measured::Compare(m, 0, freqs, gains);
        for (int c = 0; c <= maxX; ++c) EXPECT_EQ(cmp.difference[c], 0.0) << "column " << c;
    }
}

// A label of the values' header is quoted only where a reader would split or
// end it, its quotes doubled.
TEST(ExportFields, QuotedOnlyWhereNeeded) {
    // AppendField writes the comma before the field. It quotes the field only for a quote, comma,
    // LF or CR, and doubles the quotes inside. An empty field is just the comma, as the last case
    // shows.
    const struct {
        const char* field;
        const char* written;
    } cases[] = {
        {"Pot basses à 9", ",Pot basses à 9"},
        {"Pot \"basses\", 9", ",\"Pot \"\"basses\"\", 9\""},
        {"a,b", ",\"a,b\""},
        {"two\nlines", ",\"two\nlines\""},
        {"cr\r", ",\"cr\r\""},
        {"", ","},
    };
    for (const auto& c : cases) {
        std::string out;
        Export::AppendField(out, c.field);
        EXPECT_EQ(out, c.written) << "field " << c.field;
    }
}

TEST_F(Exports, FamilyGivesElevenCurvesInCsvAndSvg) {
    FL_module->ShowFamily(Family::Pot::bass);
    // Curve 4 becomes the current curve, which later decides the drawing order and the filled
    // legend cell.
    FL_module->SelectCurve(4);
    ASSERT_TRUE(Model::multic);
    ASSERT_EQ(Model::IdC, 4);
    const int maxX = FL_module->maxX;
    // At a quarter of the width, slot 1 and slot 11 must differ, or all eleven curves would be
    // identical and the checks below would prove nothing.
    ASSERT_NE(Model::Rows().curves[1].gain[maxX / 4], Model::Rows().curves[11].gain[maxX / 4]) << "the family was not computed";

    const QString csvFile = dir.filePath("famille.csv");
    auto failure = Export::WriteCsv(csvFile);
    ASSERT_FALSE(failure) << failure->toStdString();
    const Csv csv = ReadCsv(Contents(csvFile));
    std::vector<std::string> header = {"frequence_hz"};
    std::vector<int> curveSlots;
    for (int s = 1; s <= 11; ++s) {
        // Slots count down the pot position: slot 1 is labelled "Pot basses à 10" and slot 11 "Pot
        // basses à 0".
        const std::string label = "Pot basses à " + std::to_string(11 - s);
        header.push_back("gain_db " + label);
        header.push_back("phase_rad " + label);
        curveSlots.push_back(s);
    }
    EXPECT_EQ(csv.header, header);
    ExpectRowsAreTheStore(csv, curveSlots, maxX);

    const QString svgFile = dir.filePath("famille.svg");
    failure = Export::WriteSvg(*FL_module, svgFile);
    ASSERT_FALSE(failure) << failure->toStdString();
    const Svg svg = ReadSvg(Contents(svgFile));
    ASSERT_EQ(svg.error, "");
    const std::vector<Polyline> curves = Curves(svg, maxX);
    ASSERT_EQ(curves.size(), 11u);
    for (int s = 1; s <= 11; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        int found = 0;
        for (const Polyline& line : curves)
            if (Through(line, Model::Rows().curves[s].magRows, maxX)) {
                ++found;
                EXPECT_EQ(line.stroke, theme[s]);
            }
        EXPECT_EQ(found, 1);
    }
    // The current curve last, on top of the others, as on the screen.
    EXPECT_TRUE(Through(curves.back(), Model::Rows().curves[4].magRows, maxX));

    // Both pictures name the curves, as the legend of a key does: the labels
    // as text in the SVG, and in the PNG the current label's cell filled with
    // its curve's colour.
    const QString svgText = QString::fromUtf8(Contents(svgFile));
    for (const char* label : {"Pot basses à 10", "Pot basses à 7", "Pot basses à 0"})
        EXPECT_TRUE(svgText.contains(QString::fromUtf8(label))) << label;
    const QString pngFile = dir.filePath("famille.png");
    failure = Export::WritePng(*FL_module, pngFile);
    ASSERT_FALSE(failure) << failure->toStdString();
    const QImage png = Rgb(QImage(pngFile, "PNG"));
    const QPoint legend = Scene::LegendPlace(FL_module->maxY);
    // Legend cells are 21 pixels apart and the fourth label lies 3 × 21 = 63 rows below the first,
    // plus 1 to land inside the cell. A legend at y = 10 puts the check at row 74.
    const int y = legend.y() + 3 * 21 + 1; // the fourth label
    EXPECT_EQ(png.pixel(legend.x(), y) & 0xffffff, theme[4]);
    // The cell above is the third label's, which is not the current curve, so it keeps the
    // background colour.
    EXPECT_EQ(png.pixel(legend.x(), y - 21) & 0xffffff, theme[fond]);
}

// ---------------------------------------------------------------------------
// Failures

using ExportsBeforeARange = ProgramFixture;

// ProgramFixture has no plot range yet, so every writer must refuse with "Rien n'est tracé" and
// leave no file behind.
TEST_F(ExportsBeforeARange, NothingIsWrittenAndTheMenuSaysWhy) {
    QTemporaryDir dir;
    for (const Writer& w : Writers(FL_module)) {
        SCOPED_TRACE(w.name);
        const QString file = dir.filePath(QString("rien.") + w.name);
        const auto failure = w.write(file);
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->contains(QString::fromUtf8("Rien n'est tracé"))) << failure->toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    for (QAction* item : {FL_module->Exporterlimage1, FL_module->Exporterlesvaleurs1, FL_module->Exporterlecircuit1}) {
        SCOPED_TRACE(item->text().toStdString());
        int dialogs = 0;
        // Counts every file dialog that opens and rejects it, so a dialog shown by mistake cannot
        // block the test.
        const auto watch = OnModal<QFileDialog>([&](QFileDialog* d) {
            ++dialogs;
            d->reject();
        });
        // Message boxes are accepted and their text kept, so the one box expected per menu item
        // can be read.
        const auto boxes = AcceptModals();
        item->trigger();
        EXPECT_EQ(dialogs, 0) << "a name asked for nothing to write";
        EXPECT_EQ(boxes->seen, 1);
        EXPECT_TRUE(boxes->text.contains(QString::fromUtf8("Rien n'est tracé"))) << boxes->text.toStdString();
    }
}

// A write the system refuses half-way (here a file size limit, as a full disk
// would) leaves the older file whole, no partial file, and a French reason.
TEST_F(Exports, AFailedWriteLeavesTheOlderFileAndSaysWhyInFrench) {
    for (const Writer& w : Writers(FL_module)) {
        SCOPED_TRACE(w.name);
        const QString path = dir.filePath(QString("ancien.") + w.name);
        const QByteArray old(100, 'o');
        Put(path, old);
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        // The current limit is saved so that it can be restored right after the write.
        rlimit kept {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // test process.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = kept;
        // A 200-byte limit lets the 100-byte old file stand, while each export, being larger,
        // fails partway through.
        small.rlim_cur = 200;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::optional<QString> failure = w.write(path);
        ::setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, signal);
        ASSERT_TRUE(failure) << "a file of " << Contents(path).size() << " bytes put in place";
        EXPECT_TRUE(failure->endsWith(QString::fromUtf8(" : fichier trop gros"))) << failure->toStdString();
        EXPECT_EQ(Contents(path), old);
        // An unchanged directory listing means no partial or temporary file was left next to the
        // old one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    }
}

// A named pipe or a device under the chosen name is no file to replace: the
// export says so and leaves it as it was.
TEST_F(Exports, PipesAndDevicesAreNotReplaced) {
    for (const Writer& w : Writers(FL_module)) {
        SCOPED_TRACE(w.name);
        const QString pipe = dir.filePath(QString("tube.") + w.name);
        // A named pipe under the export's own name. Opening it for writing could block, so the
        // writer must refuse it without writing.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString device = dir.filePath(QString("zero.") + w.name);
        // A symbolic link to a device. The export must neither write through it nor replace the
        // link with a file.
        ASSERT_TRUE(QFile::link("/dev/zero", device));
        for (const QString& path : {pipe, device}) {
            const std::optional<QString> failure = w.write(path);
            ASSERT_TRUE(failure);
            EXPECT_TRUE(failure->contains("fichier ordinaire")) << failure->toStdString();
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        // The pipe and the link both remain what they were after each writer refused them.
        EXPECT_TRUE(QFileInfo(device).isSymLink());
    }
}

TEST_F(Exports, BadPathsGiveAMessageAndLeaveTheFolderAsItWas) {
    const QByteArray old = "ancien contenu\n";
    const QString folder = dir.filePath("dossier");
    ASSERT_TRUE(QDir().mkpath(folder));
    Put(dir.filePath("fichier"), "pas un dossier");
    // With ".XXXXXX" after it, the name of a temporary file beside this one
    // is longer than a folder entry may be.
    const QString longName = QString(250, 'n');
    const QString readOnly = dir.filePath("lecture-seule");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    for (const Writer& w : Writers(FL_module)) Put(readOnly + "/existant." + w.name, old);
    // Read and search permissions only, so no new entry can be made in the folder, for those the
    // permissions bind.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Gives write permission back when the test ends, whatever happens, so QTemporaryDir can
    // delete the folder's files.
    const auto writable = qScopeGuard([&] { QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    // Root writes in a folder whatever its permissions say.
    bool ownerOnlyReads = false;
    {
        QFile probe(readOnly + "/essai");
        // A user for whom permissions do not bind, such as root, can create the probe. The
        // read-only cases are then skipped, since they could not fail.
        ownerOnlyReads = !probe.open(QIODevice::WriteOnly);
        if (!ownerOnlyReads) probe.remove();
    }

    struct Case {
        const char* what;
        QString path;      // without its suffix
        bool existing;     // the path holds a file of content `old` before
        bool needsNoRoot;  // fails only where permissions bind
    } cases[] = {
        {"a folder", folder, false, false},
        {"in a missing folder", dir.filePath("absent/courbe"), false, false},
        {"under a file", dir.filePath("fichier/courbe"), false, false},
        {"a name too long", dir.filePath(QString(300, 'x')), false, false},
        {"in a read-only folder", readOnly + "/nouveau", false, true},
        {"an existing file in a read-only folder", readOnly + "/existant", true, true},
    };
    int skipped = 0;
    for (const Case& c : cases) {
        if (c.needsNoRoot && !ownerOnlyReads) {
            ++skipped;
            continue;
        }
        for (const Writer& w : Writers(FL_module)) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.name);
            // The folder itself keeps its name: the writers are given it as is.
            const QString path = c.path == folder ? folder : c.path + "." + w.name;
            // Files in the read-only folder were put before its write permission was removed, so
            // only an existing file elsewhere is created here.
            const bool ours = c.existing && !path.startsWith(readOnly);
            if (ours) Put(path, old);
            const QString parent = QFileInfo(path).absolutePath();
            // Listed before the write, so that any temporary file left beside the target shows up
            // in the comparison below.
            const QStringList before = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

            const auto failure = w.write(path);
            ASSERT_TRUE(failure) << "written";
            EXPECT_TRUE(failure->startsWith(QString::fromUtf8("Impossible d'écrire le fichier ") + path + " : "))
                << failure->toStdString();
            // The message must carry a reason after the path and the separator, not stop at the
            // colon.
            EXPECT_GT(failure->size(), QString("Impossible d'écrire le fichier  : ").size() + path.size())
                << "no reason given";
            if (c.existing)
                EXPECT_EQ(Contents(path), old);
            else if (path == folder)
                EXPECT_TRUE(QFileInfo(folder).isDir() && QDir(folder).isEmpty());
            else
                EXPECT_FALSE(QFileInfo::exists(path));
            // No temporary file left behind.
            EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
            if (ours) QFile::remove(path);
        }
    }
    if (skipped) std::printf("[  NOTE    ] %d read-only folder cases skipped: this user writes in them anyway\n", skipped);

    // A name as long as the system allows leaves no room to name the partial
    // file after it: the file is written all the same, and replaced whole.
    for (const Writer& w : Writers(FL_module)) {
        SCOPED_TRACE(std::string("the longest name, ") + w.name);
        const QString path = dir.filePath(longName) + "." + w.name;
        Put(path, old);
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const auto failure = w.write(path);
        EXPECT_FALSE(failure) << failure->toStdString();
        EXPECT_NE(Contents(path), old);
        // The same listing after the write: the file was replaced in place and nothing else was
        // added.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
        QFile::remove(path);
    }
}

// ---------------------------------------------------------------------------
// The menu items through their dialog

TEST_F(Exports, MenuItemsAskANameAndWriteTheFile) {
    const QStringList netlists = {QString::fromUtf8("Circuit SPICE, balayage par décades (*.cir)"),
                                  QString::fromUtf8("Circuit ngspice, une analyse par colonne du tracé (*.cir)")};
    struct Case {
        const char* what;
        QAction* item;
        QString caption;
        QStringList filters;
        // The Down key is pressed this many times in the dialog's type list, starting from the
        // first filter.
        int filter;         // index chosen in the dialog's list
        QString typed;      // after the folder
        QString written;    // file expected, "" for none
        QString message;    // start of the message box's text, "" for none
    } cases[] = {
        {"image, PNG by default", FL_module->Exporterlimage1, "Exporter l'image", {"Image PNG (*.png)", "Image SVG (*.svg)"}, 0,
         "courbe", "courbe.png", ""},
        {"image, SVG chosen", FL_module->Exporterlimage1, "Exporter l'image", {"Image PNG (*.png)", "Image SVG (*.svg)"}, 1,
         "courbe", "courbe.svg", ""},
        {"image, suffix typed", FL_module->Exporterlimage1, "Exporter l'image", {"Image PNG (*.png)", "Image SVG (*.svg)"}, 0,
         "dessin.svg", "dessin.svg", ""},
        {"image, unknown suffix", FL_module->Exporterlimage1, "Exporter l'image", {"Image PNG (*.png)", "Image SVG (*.svg)"}, 0,
         "dessin.jpg", "", "Le nom "},
        {"values", FL_module->Exporterlesvaleurs1, "Exporter les valeurs", {"Valeurs CSV (*.csv)"}, 0, "valeurs",
         "valeurs.csv", ""},
        {"circuit, swept by decades by default", FL_module->Exporterlecircuit1, "Exporter le circuit", netlists, 0,
         "ampli", "ampli.cir", ""},
        {"circuit, one analysis per column chosen", FL_module->Exporterlecircuit1, "Exporter le circuit", netlists, 1,
         "ampli", "ampli.cir", ""},
        {"circuit, in a missing folder", FL_module->Exporterlecircuit1, "Exporter le circuit", netlists, 0,
         "absent/ampli", "", "Impossible d'écrire le fichier "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so the file list afterwards shows only what that case wrote.
        QTemporaryDir here;
        QString caption;
        QStringList filters;
        const auto watch = OnModal<QFileDialog>([&](QFileDialog* d) {
            // Typed keys reach a dialog not yet on screen; Return does not.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            caption = d->windowTitle();
            filters = d->nameFilters();
            if (c.filter > 0) {
                // The widget names are those of Qt's own non-native file dialog. The test fails
                // outright if they are not found.
                auto* types = d->findChild<QComboBox*>("fileTypeCombo");
                ASSERT_TRUE(types) << "Qt's file dialog has changed its parts";
                types->setFocus();
                for (int i = 0; i < c.filter; ++i) QTest::keyClick(types, Qt::Key_Down);
            }
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "Qt's file dialog has changed its parts";
            name->setFocus();
            TypeInto(name, here.filePath(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
            // A dialog still open after Return did not accept the name. It is rejected so that the
            // menu action returns and the test can go on.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog did not take the name";
                d->reject();
            }
        });
        const auto boxes = AcceptModals();
        // Opens the save menu and picks the item as a user would, which shows the file dialog.
        Click(FL_module, FL_module->Sauvegarder1, c.item);
        EXPECT_EQ(watch->seen, 1);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(filters, c.filters);
        if (c.message.isEmpty())
            EXPECT_EQ(boxes->seen, 0) << boxes->text.toStdString();
        else {
            EXPECT_EQ(boxes->seen, 1);
            EXPECT_TRUE(boxes->text.startsWith(c.message)) << boxes->text.toStdString();
        }
        const QStringList files = QDir(here.path()).entryList(QDir::Files | QDir::Hidden);
        // An unknown suffix or a missing folder must leave the folder empty; otherwise exactly the
        // expected file must be there.
        EXPECT_EQ(files, c.written.isEmpty() ? QStringList() : QStringList{c.written});
        if (c.written.isEmpty()) continue;
        const QByteArray bytes = Contents(here.filePath(c.written));
        if (c.written.endsWith(".png")) {
            EXPECT_EQ(Differences(Rgb(QImage::fromData(bytes, "PNG")), Rgb(Plot::WindowImage(FL_module))), 0);
        } else if (c.written.endsWith(".svg")) {
            const Svg svg = ReadSvg(bytes);
            EXPECT_EQ(svg.error, "");
            const std::vector<Polyline> curves = Curves(svg, FL_module->maxX);
            ASSERT_EQ(curves.size(), 1u);
            EXPECT_TRUE(Through(curves[0], Model::Rows().curves[1].magRows, FL_module->maxX));
        } else if (c.written.endsWith(".csv")) {
            ExpectRowsAreTheStore(ReadCsv(bytes), {1}, FL_module->maxX);
        } else {
            // The circuit as the schematic gives it; the type chosen says which analysis.
            const std::string netlist =
                Netlist::Text(Model::Circuit(), Model::p1, Model::p2, FL_module->maxX,
                              c.filter == 1 ? Netlist::Analysis::Columns : Netlist::Analysis::Decades);
            // Only the decade sweep holds an ".ac dec " line.
            EXPECT_EQ(netlist.find(".ac dec ") != std::string::npos, c.filter == 0);
            EXPECT_FALSE(netlist.empty());
            EXPECT_EQ(bytes.toStdString(), netlist);
        }
    }
}

TEST_F(Exports, CancelledDialogWritesNothing) {
    for (QAction* item : {FL_module->Exporterlimage1, FL_module->Exporterlesvaleurs1, FL_module->Exporterlecircuit1}) {
        SCOPED_TRACE(item->text().toStdString());
        QTemporaryDir here;
        const auto watch = OnModal<QFileDialog>([&](QFileDialog* d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            // A name is typed before Escape, so a writer that used the typed name despite the
            // cancel would leave a file behind.
            if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText(here.filePath("annule"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        const auto boxes = AcceptModals();
        Click(FL_module, FL_module->Sauvegarder1, item);
        EXPECT_EQ(watch->seen, 1);
        EXPECT_EQ(boxes->seen, 0) << boxes->text.toStdString();
        EXPECT_TRUE(QDir(here.path()).isEmpty());
    }
}

// The suffix is added before the dialog asks whether to replace a file: the
// question names the file that is then written over.
TEST_F(Exports, ReplacingAFileIsAskedWithTheSuffixAdded) {
    const QString file = dir.filePath("courbe.csv");
    Put(file, "ancien contenu\n");
    QString question;
    // Answers the replace question with Yes and keeps its text, so the file name it quotes can be
    // checked.
    const auto answer = OnModal<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    const auto watch = OnModal<QFileDialog>([&](QFileDialog* d) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name) << "Qt's file dialog has changed its parts";
        name->setFocus();
        // Typed without a suffix. The question must already name "courbe.csv", and the old content
        // must then be overwritten by the values.
        TypeInto(name, dir.filePath("courbe"));
        QTest::keyClick(name, Qt::Key_Return);
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog did not take the name";
            d->reject();
        }
    });
    Click(FL_module, FL_module->Sauvegarder1, FL_module->Exporterlesvaleurs1);
    EXPECT_EQ(answer->seen, 1);
    EXPECT_TRUE(question.contains("courbe.csv")) << question.toStdString();
    ExpectRowsAreTheStore(ReadCsv(Contents(file)), {1}, FL_module->maxX);
}

TEST_F(Exports, ACircuitNoSimulatorReadsGivesAMessageAndNoFile) {
    // Computable, but a subnormal R26 is below what a netlist may carry.
    Model::Change change;
    change.circuit = Model::Circuit();
    // 1e-310 lies below the smallest normal double, about 2.2e-308. Apply still accepts it, but
    // WriteNetlist must refuse with a message naming SPICE.
    change.circuit->R26 = 1e-310L;
    ASSERT_TRUE(Model::Apply(change).applied);
    const QString path = dir.filePath("circuit.cir");
    const std::optional<QString> message = Export::WriteNetlist(path);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->contains("SPICE")) << message->toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // No file of any name, temporary ones included, may remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}
