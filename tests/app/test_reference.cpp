// The reference curve under the live curves, and the fit of both plots to
// every curve shown.
#include "CircuitFile.h"
#include "CircuitFiles.h"
#include "Export.h"
#include "FrameTicks.h"
#include "Model.h"
#include "ProgramFixture.h"
#include "PlotLook.h"
#include "TFSchema.h"
#include "UserCircuit.h"
#include "WindowImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Plot;

namespace {

class Reference : public ProgramPlotFixture {
protected:
    // An item of "&Légende", clicked as the user does.
    void Pick(QAction* item) { Click(FL_module, FL_module->Lgende1, item); }

    // The circuit shown, with the treble pot's setting changed: the live
    // curve moves off the reference over most of the range.
    static void SetTreble(int pc) {
        UserCircuit::Circuit c = Model::Circuit();
        c.treblePc = pc;
        Model::Change change;
        change.circuit = c;
        ASSERT_TRUE(Model::Apply(change).applied);
    }
    static void SetMid(int pc) {
        UserCircuit::Circuit c = Model::Circuit();
        c.midPc = pc;
        Model::Change change;
        change.circuit = c;
        ASSERT_TRUE(Model::Apply(change).applied);
    }

    static QImage Screen(Plot::PlotWindow* w) {
        w->Repaint();
        Settle(w);
        return w->Image().copy();
    }

    // Columns whose dash is drawn, where the reference's row lies on the plot
    // above the status bar and at least 4 rows from every live curve's row.
    // `drawn`: the dashes' columns, else the gaps' (their inner columns).
    static std::vector<int> ClearColumns(Plot::PlotWindow* w, std::size_t i, bool drawn = true) {
        std::vector<int> columns;
        const int bottom = w->StatusBar1->y();
        const auto on = [](int c) { return (c / referenceDash) % 2 == 0; };
        for (int c = 1; c < w->maxX; ++c) {
            if (drawn ? !on(c) || !on(c + 1) : on(c - 1) || on(c) || on(c + 1)) continue;
            const int row = w->ReferenceRows(i)[c];
            if (row < 40 || row >= bottom - 2) continue;
            bool clear = true;
            for (int slot : Family::DrawingOrder(Model::multic, Model::IdC))
                for (int d = -2; d <= 2 && clear; ++d) {
                    const int k = std::clamp(c + d, 0, w->maxX);
                    clear = std::abs(w->Rows(slot)[k] - row) >= 4;
                }
            if (clear) columns.push_back(c);
        }
        return columns;
    }

    // The reference's colour at its row in every clear column.
    static void ExpectReferenceDrawn(Plot::PlotWindow* w, const QImage& image) {
        ASSERT_EQ(Model::Rows().reference.size(), 1u);
        const std::vector<int> columns = ClearColumns(w, 0);
        ASSERT_GT(columns.size(), 50u) << "the live curve should lie off the reference";
        int missing = 0;
        for (const int c : columns)
            if (At(image, c, w->ReferenceRows(0)[c]) != referenceColour) ++missing;
        EXPECT_EQ(missing, 0) << "of " << columns.size();
    }

    static int CountColour(const QImage& image, Colour colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += At(image, x, y) == colour;
        return n;
    }

    // Every row of every curve shown (reference included) in the window, above its status bar.
    static int RowsHidden(Plot::PlotWindow* w) {
        const int bottom = w->StatusBar1->y();
        int outside = 0;
        for (int slot : Family::DrawingOrder(Model::multic, Model::IdC))
            for (int c = 0; c <= w->maxX; ++c) outside += w->Rows(slot)[c] < 0 || w->Rows(slot)[c] >= bottom;
        for (std::size_t i = 0; i < Model::Rows().reference.size(); ++i)
            for (int c = 0; c <= w->maxX; ++c)
                outside += w->ReferenceRows(i)[c] < 0 || w->ReferenceRows(i)[c] >= bottom;
        return outside;
    }

    void ExpectEveryRowShown(Plot::PlotWindow* w, const std::string& what) {
        ASSERT_GT(w->StatusBar1->y(), 100);
        EXPECT_EQ(RowsHidden(w), 0) << what << " in " << w->windowTitle().toStdString();
    }
    // The gain span of the curves in the store.
    long double Span() {
        long double lo = HUGE_VALL, hi = -HUGE_VALL;
        for (int slot : Family::DrawingOrder(Model::multic, Model::IdC))
            for (int c = 0; c <= FL_module->maxX; ++c) {
                lo = std::min(lo, Model::Rows().curves[slot].gain[c]);
                hi = std::max(hi, Model::Rows().curves[slot].gain[c]);
            }
        for (const Model::CurveRows& r : Model::Rows().reference)
            for (int c = 0; c <= FL_module->maxX; ++c) {
                lo = std::min(lo, r.gain[c]);
                hi = std::max(hi, r.gain[c]);
            }
        return hi - lo;
    }
};

} // namespace

TEST_F(Reference, ItemsSitInTheLegendMenuAndNothingIsKeptAtFirst) {
    const QList<QAction*> items = FL_module->Lgende1->actions();
    QStringList texts;
    // Read as the user reads them, without their access keys.
    for (QAction* a : items) texts << QString(a->text()).remove('&');
    const qsizetype at = texts.indexOf(QString::fromUtf8("Garder comme référence"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(texts.mid(at, 6), (QStringList{QString::fromUtf8("Garder comme référence"),
                                             QString::fromUtf8("Comparer avec un circuit…"),
                                             QString::fromUtf8("Effacer la référence"), QString(),
                                             QString::fromUtf8("Ajuster les échelles"),
                                             QString::fromUtf8("Ajuster à chaque changement")}));
    EXPECT_TRUE(FL_module->Ajusterchaquechangement1->isCheckable());
    EXPECT_FALSE(FL_module->Ajusterchaquechangement1->isChecked());
    EXPECT_FALSE(Model::FitAlways());
    EXPECT_FALSE(Model::HasReference());
    EXPECT_TRUE(Model::Rows().reference.empty());
    EXPECT_EQ(CountColour(Screen(FL_module), referenceColour), 0);
    // Nothing to clear until a reference is kept.
    Click(FL_module, FL_module->Lgende1->menuAction());
    EXPECT_FALSE(FL_module->Effacerreference1->isEnabled());
    FL_module->Lgende1->close();
    Pick(FL_module->Garderreference1);
    Click(FL_module, FL_module->Lgende1->menuAction());
    EXPECT_TRUE(FL_module->Effacerreference1->isEnabled());
    FL_module->Lgende1->close();
}

TEST_F(Reference, KeptCurveLiesUnderTheLiveOneThenShowsDashedWhereTheyPart) {
    const QImage before = Screen(FL_module);
    Pick(FL_module->Garderreference1);
    ASSERT_TRUE(Model::HasReference());
    // On the live curve, the reference is wholly under it: the picture is the same.
    EXPECT_EQ(Screen(FL_module), before);
    EXPECT_EQ(CountColour(Screen(FL_module), referenceColour), 0);

    SetTreble(0);
    ExpectReferenceDrawn(FL_module, Screen(FL_module));
    // The dashes: a column of the gap shows no reference colour at the reference's row.
    const QImage screen = Screen(FL_module);
    const std::vector<int> gaps = ClearColumns(FL_module, 0, false);
    ASSERT_GT(gaps.size(), 30u);
    int gapsDrawn = 0;
    for (const int c : gaps) gapsDrawn += At(screen, c, FL_module->ReferenceRows(0)[c]) == referenceColour;
    EXPECT_EQ(gapsDrawn, 0) << "of " << gaps.size();

    ShowPhase();
    ExpectReferenceDrawn(FL_phase, Screen(FL_phase));
}

TEST_F(Reference, EveryThemeShowsItInItsOwnColour) {
    for (const Theme* t : {&Thstd, &Thimp, &Thfla}) {
        // A colour of its own: no theme gives it to a background, a frame, a text or a curve.
        for (int i = 0; i <= 12; ++i) EXPECT_NE((*t)[i], referenceColour) << i;
        // Distinct from the background by at least a fifth of the scale on some channel.
        const Colour b = (*t)[fond];
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((b >> shift) & 0xff) - int((referenceColour >> shift) & 0xff)));
        EXPECT_GE(most, 51);
    }
    Pick(FL_module->Garderreference1);
    SetTreble(0);
    for (QAction* theme : {FL_module->Fondgrisstandard1, FL_module->Fondblancimpression1, FL_module->Fondnoir1}) {
        SCOPED_TRACE(theme->text().toStdString());
        theme->trigger();
        ExpectReferenceDrawn(FL_module, Screen(FL_module));
    }
}

TEST_F(Reference, FollowsRangeScaleAndOrigin) {
    Pick(FL_module->Garderreference1);
    const UserCircuit::Circuit kept = Model::Circuit();
    SetTreble(0);
    // A new range: the reference is computed again on it.
    Model::Change range;
    range.range = Model::Range{100, 5000};
    ASSERT_TRUE(Model::Apply(range).applied);
    ExpectReferenceDrawn(FL_module, Screen(FL_module));
    // A new origin and scale.
    Model::View v = FL_module->view;
    v.origin += 37;
    v.unitY *= 1.5L;
    FL_module->ProposeView(v);
    ExpectReferenceDrawn(FL_module, Screen(FL_module));
    // Back on the kept circuit, the live curve is the reference again, column by column.
    Model::Change back;
    back.circuit = kept;
    ASSERT_TRUE(Model::Apply(back).applied);
    const std::vector<Model::CurveRows>& r = Model::Rows().reference;
    ASSERT_EQ(r.size(), 1u);
    for (int c = 0; c <= FL_module->maxX; ++c) {
        ASSERT_NEAR(static_cast<double>(r[0].gain[c]), static_cast<double>(Model::Rows().curves[1].gain[c]), 1e-9) << c;
        ASSERT_EQ(r[0].magRows[c], Model::Rows().curves[1].magRows[c]) << c;
        ASSERT_EQ(r[0].phRows[c], Model::Rows().curves[1].phRows[c]) << c;
    }
}

TEST_F(Reference, ReadoutGivesTheDifferenceInDecibels) {
    Pick(FL_module->Garderreference1);
    SetTreble(0);
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    for (const int c : {300, 500, 700}) {
        ClickAt(FL_module, {c, 100});
        const long double d = Model::Rows().curves[1].gain[c] - Model::Rows().reference[0].gain[c];
        EXPECT_GT(std::fabs(d), 0.01L);
        // The whole message fits the status bar of the window's first size.
        EXPECT_LE(QFontMetrics(FL_module->StatusBar1->font()).horizontalAdvance(Status(FL_module)),
                  FL_module->StatusBar1->width() - 12);
        EXPECT_TRUE(Status(FL_module).endsWith(QString::fromStdString("// Écart / réf. = " + Decimals(d, 7, 3) + " dB")))
            << Status(FL_module).toStdString();
    }
    // Without a reference the readout is as before.
    Pick(FL_module->Effacerreference1);
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    ClickAt(FL_module, {400, 100});
    EXPECT_EQ(Status(FL_module).toStdString(),
              ReadoutMessage(Model::xF(400, FL_module->maxX), Model::Rows().curves[1].gain[400], Model::Rows().curves[1].phase[400]));
}

TEST_F(Reference, ClearedItLeavesThePlotAsWithout) {
    SetTreble(0);
    const QImage without = Screen(FL_module);
    SetTreble(100);
    Pick(FL_module->Garderreference1);
    SetTreble(0);
    ASSERT_GT(CountColour(Screen(FL_module), referenceColour), 100);
    Pick(FL_module->Effacerreference1);
    EXPECT_FALSE(Model::HasReference());
    EXPECT_TRUE(Model::Rows().reference.empty());
    EXPECT_EQ(Screen(FL_module), without);
}

TEST_F(Reference, EveryPictureShowsAndNamesIt) {
    Pick(FL_module->Garderreference1);
    SetTreble(0);
    // The window's picture: the clipboard's, the printer's and the PNG export's.
    const QImage picture = WindowImage(FL_module);
    ExpectReferenceDrawn(FL_module, picture);
    // The legend names it, in its colour, where a family's legend goes.
    const QRect legend(Scene::LegendPlace(FL_module->maxY), QSize(80, 16));
    int named = 0;
    for (int y = legend.top(); y <= legend.bottom(); ++y)
        for (int x = legend.left(); x <= legend.right(); ++x) {
            const QColor p = QColor::fromRgb(picture.pixel(x, y));
            const QColor r = ToQColor(referenceColour);
            named += std::abs(p.red() - r.red()) < 24 && std::abs(p.green() - r.green()) < 24 &&
                     std::abs(p.blue() - r.blue()) < 24;
        }
    EXPECT_GT(named, 10);
    const QByteArray svg = Export::SvgDocument(*FL_module);
    EXPECT_TRUE(svg.contains(QString::fromUtf8("Référence").toUtf8()));
    EXPECT_TRUE(svg.contains("#807060"));
    // Without it, none of this.
    Pick(FL_module->Effacerreference1);
    EXPECT_FALSE(Export::SvgDocument(*FL_module).contains("#807060"));
    EXPECT_EQ(CountColour(WindowImage(FL_module), referenceColour), 0);
}

TEST_F(Reference, CsvAddsItsColumns) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.csv");
    ASSERT_FALSE(Export::WriteCsv(path));
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readLine().trimmed(), "frequence_hz,gain_db,phase_rad");
    plain.close();

    Pick(FL_module->Garderreference1);
    SetTreble(0);
    ASSERT_FALSE(Export::WriteCsv(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int differing = 0;
    EXPECT_EQ(QString::fromUtf8(f.readLine().trimmed()),
              QString::fromUtf8("frequence_hz,gain_db,phase_rad,gain_db référence,phase_rad référence"));
    for (int c = 0; c <= FL_module->maxX; ++c) {
        const QList<QByteArray> cells = f.readLine().trimmed().split(',');
        ASSERT_EQ(cells.size(), 5) << c;
        EXPECT_DOUBLE_EQ(cells[3].toDouble(), static_cast<double>(Model::Rows().reference[0].gain[c])) << c;
        EXPECT_DOUBLE_EQ(cells[4].toDouble(), static_cast<double>(Model::Rows().reference[0].phase[c])) << c;
        differing += cells[1] != cells[3];
    }
    EXPECT_GT(differing, FL_module->maxX / 2);
}

TEST_F(Reference, ACircuitFileIsTheReferenceOverTheRangeInForce) {
    QTemporaryDir dir;
    CircuitFile::Texts t = CircuitFile::Defaults();
    t.text[CircuitFile::Treble] = "0";
    t.text[CircuitFile::From] = "1000"; // the file's range is not the plot's
    t.text[CircuitFile::To] = "2000";
    const QString path = dir.filePath("autre.tonestack");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(CircuitFile::Write(t)));
    }
    const long double p1 = Model::p1, p2 = Model::p2;
    ASSERT_FALSE(CircuitFiles::CompareWith(*FSchema, path));
    EXPECT_EQ(Model::p1, p1);
    EXPECT_EQ(Model::p2, p2);
    ExpectReferenceDrawn(FL_module, Screen(FL_module));
    // The same circuit made live gives the reference's gains.
    SetTreble(0);
    for (int c = 0; c <= FL_module->maxX; c += 7)
        EXPECT_NEAR(static_cast<double>(Model::Rows().reference[0].gain[c]), static_cast<double>(Model::Rows().curves[1].gain[c]), 1e-9);

    // A file that is not a circuit changes nothing.
    Pick(FL_module->Effacerreference1);
    const QString bad = dir.filePath("x.tonestack");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pas un circuit\n");
    }
    const auto refusal = CircuitFiles::CompareWith(*FSchema, bad);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains("n'est pas un circuit")) << refusal->toStdString();
    EXPECT_FALSE(Model::HasReference());
}

// Spans above 30 dB, where the fit of a confirmation keeps only the top 12 dB.
TEST_F(Reference, FitShowsEveryColumnOfEveryCurveAboveTheStatusBar) {
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"middle pot at 0", [] { SetMid(0); }},
        {"bass pot family, middle at 0", [this] {
             SetMid(0);
             FL_module->Potentiometredesbasses1->trigger();
         }},
        {"middle pot family", [this] { FL_module->Potentiometredesmediums1->trigger(); }},
        {"treble pot family, middle at 0, with a reference", [this] {
             SetMid(0);
             Pick(FL_module->Garderreference1);
             SetMid(100);
             FL_module->Potentiometredesaigus1->trigger();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        k.set();
        QApplication::processEvents();
        ASSERT_GT(Span(), 30) << "a span the confirmation's fit cuts";
        // Asked again, the confirmation's fit leaves rows out: the case tells.
        FL_module->ArchiveVAL();
        EXPECT_GT(RowsHidden(FL_module) + RowsHidden(FL_phase), 0);
        Pick(FL_module->Ajusterechelles1);
        ExpectEveryRowShown(FL_module, k.name);
        ExpectEveryRowShown(FL_phase, k.name);
        // The top row of the highest curve is at the top of the fitted rows.
        int top = 1 << 30;
        for (int slot : Family::DrawingOrder(Model::multic, Model::IdC))
            for (int c = 0; c <= FL_module->maxX; ++c) top = std::min(top, Model::Rows().curves[slot].magRows[c]);
        for (std::size_t i = 0; i < Model::Rows().reference.size(); ++i)
            for (int c = 0; c <= FL_module->maxX; ++c) top = std::min(top, Model::Rows().reference[i].magRows[c]);
        EXPECT_NEAR(top, Model::FitTop, 1);
    }
}

TEST_F(Reference, FitAfterEveryChangeOnlyWhenAsked) {
    SetMid(0);
    FL_module->ArchiveVAL();
    const int hidden = RowsHidden(FL_module);
    ASSERT_GT(hidden, 0);
    // Off: a change keeps the axes.
    const Model::View before = FL_module->view;
    SetTreble(50);
    EXPECT_EQ(FL_module->view.unitY, before.unitY);
    EXPECT_EQ(FL_module->view.origin, before.origin);

    Pick(FL_module->Ajusterchaquechangement1);
    ASSERT_TRUE(FL_module->Ajusterchaquechangement1->isChecked());
    ASSERT_TRUE(Model::FitAlways());
    ExpectEveryRowShown(FL_module, "on checking");
    for (const int pc : {0, 30, 100}) {
        SetTreble(pc);
        ExpectEveryRowShown(FL_module, "treble " + std::to_string(pc));
    }
    FL_module->Potentiometredesbasses1->trigger();
    ExpectEveryRowShown(FL_module, "bass family");
    ExpectEveryRowShown(FL_phase, "bass family");
    // A move of the origin is the user's: it stays.
    Model::View v = FL_module->view;
    v.origin += 50;
    FL_module->ProposeView(v);
    EXPECT_EQ(FL_module->view.origin, v.origin);

    Pick(FL_module->Ajusterchaquechangement1);
    EXPECT_FALSE(Model::FitAlways());
}

namespace {

// The cells of the frame's labels, the frequencies' and the graduations', as
// the picture draws them.
std::vector<QRect> AxisLabelCells(const Render::PlotLayer& layer) {
    std::vector<QRect> cells;
    for (const Render::FrameMark& m : layer.frame->marks)
        if (m.label) {
            QFont f = layer.frame->font;
            if (m.bold) f.setBold(true);
            const QFontMetrics fm(f);
            cells.emplace_back(m.from, QSize(fm.horizontalAdvance(m.text), fm.height()));
        }
    return cells;
}

// The cells of the legend's entries, the reference's last.
std::vector<QRect> EntryCells(const Render::Legend& legend) {
    std::vector<QString> texts;
    for (const Render::Legend::Label& l : legend.labels) texts.push_back(l.text);
    if (legend.reference) texts.push_back(legend.referenceLabel);
    const QFontMetrics fm(legend.font);
    std::vector<QRect> cells;
    for (std::size_t i = 0; i < texts.size(); ++i)
        cells.emplace_back(legend.at + QPoint(0, static_cast<int>(i) * legend.step),
                           QSize(fm.horizontalAdvance(texts[i]), fm.height()));
    return cells;
}

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

} // namespace

TEST_F(Reference, AFamilysLegendStaysInsideTheFrameClearOfTheAxesLabelsAtEveryHeight) {
    PickFamily(FL_module->Potentiometredesbasses1);
    ASSERT_TRUE(Model::multic);
    Pick(FL_module->Garderreference1);
    ASSERT_EQ(Model::Rows().reference.size(), 11u);
    // The phase plot takes the size the magnitude plot is given.
    const auto check = [this](Plot::PlotWindow* w, int height, bool named) {
        FL_module->SetClientSize(800, height);
        QApplication::processEvents();
        w->Repaint();
        Settle(w);
        ASSERT_EQ(w->maxY, height);
        const Render::PlotScene scene = Plot::SceneOf(*w);
        ASSERT_TRUE(scene.plot && scene.plot->frame && scene.plot->legend);
        const Render::Legend& legend = *scene.plot->legend;
        // Every curve and the reference named, but on a plot too low for
        // any font, where what does not fit is left out.
        if (named) {
            EXPECT_EQ(legend.labels.size(), 11u);
            EXPECT_TRUE(legend.reference);
        } else {
            EXPECT_LT(legend.labels.size() + legend.reference, 12u);
            EXPECT_GT(legend.labels.size(), 0u);
        }
        const std::vector<QRect> labels = AxisLabelCells(*scene.plot);
        const QRect frame(0, 0, w->maxX + 1, FrequencyLabelRow(w->maxY));
        for (const QRect& entry : EntryCells(legend)) {
            EXPECT_TRUE(frame.contains(entry)) << Text(entry) << " outside the frame " << Text(frame);
            for (const QRect& label : labels)
                EXPECT_FALSE(entry.intersects(label)) << "entry " << Text(entry) << " on label " << Text(label);
        }
        // The pixels of every label are those of the plot without the
        // legend: in the picture, and on the screen after a key.
        Render::PlotScene bare = scene;
        bare.plot->legend.reset();
        const QImage picture = Scene::PictureOf(scene), without = Scene::PictureOf(bare);
        const QImage plain = w->Image().copy();
        QTest::keyClick(w, Qt::Key_L);
        const QImage keyed = w->Image().copy();
        ASSERT_EQ(keyed.size(), picture.size());
        int hidden = 0, hiddenOnScreen = 0;
        for (const QRect& label : labels)
            for (int y = std::max(label.top(), 0); y <= std::min(label.bottom(), picture.height() - 1); ++y)
                for (int x = std::max(label.left(), 0); x <= std::min(label.right(), picture.width() - 1); ++x) {
                    hidden += picture.pixel(x, y) != without.pixel(x, y);
                    hiddenOnScreen += keyed.pixel(x, y) != plain.pixel(x, y);
                }
        EXPECT_EQ(hidden, 0);
        EXPECT_EQ(hiddenOnScreen, 0);
    };
    const struct {
        int height;
        bool named; // every entry fits
    } heights[] = {{488, true}, {360, true}, {250, true}, {180, true}, {540, true}, {100, false}};
    for (const auto& h : heights) {
        SCOPED_TRACE("magnitude plot " + std::to_string(h.height) + " rows high");
        check(FL_module, h.height, h.named);
    }
    ShowPhase();
    for (const auto& h : heights) {
        SCOPED_TRACE("phase plot " + std::to_string(h.height) + " rows high");
        check(FL_phase, h.height, h.named);
    }
}

TEST_F(Reference, AFamilyKeptIsNamedByItsPotAndASingleCurveAsBefore) {
    struct Case {
        const char* name;
        std::function<QAction*()> family; // none: the single curve
        const char* label;
    } cases[] = {
        {"bass", [this] { return FL_module->Potentiometredesbasses1; }, "Référence : basses 0 à 10"},
        {"treble", [this] { return FL_module->Potentiometredesaigus1; }, "Référence : aigus 0 à 10"},
        {"middle", [this] { return FL_module->Potentiometredesmediums1; }, "Référence : médiums 0 à 10"},
        {"single curve", nullptr, "Référence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.family) PickFamily(c.family());
        Pick(FL_module->Garderreference1);
        ASSERT_EQ(Model::Rows().reference.size(), c.family ? 11u : 1u);
        // Shown beside the single curve, where the reference alone is named.
        PickFamily(FL_module->Courbeseule1);
        const QString svg = QString::fromUtf8(Export::SvgDocument(*FL_module));
        EXPECT_TRUE(svg.contains(QString::fromUtf8(c.label))) << c.label;
        // Each kept in place of the one before: a single curve's forgets the pot.
        if (!c.family) EXPECT_FALSE(svg.contains(QString::fromUtf8("Référence :")));
    }
}

TEST_F(Reference, ReadoutNamesTheCurveOfAFamilyKeptItMeasuresAgainst) {
    PickFamily(FL_module->Potentiometredesbasses1);
    Pick(FL_module->Garderreference1);
    SetTreble(0);
    // The current curve in slot 7, the bass pot at 4, stepped to with the arrow key.
    for (int i = 0; i < 6; ++i) QTest::keyClick(FL_module, Qt::Key_Down);
    ASSERT_EQ(Model::IdC, 7);
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    const int c = 400;
    ClickAt(FL_module, {c, 100});
    const long double d = Model::Rows().curves[7].gain[c] - Model::Rows().reference[6].gain[c];
    EXPECT_GT(std::fabs(d), 0.01L);
    EXPECT_TRUE(Status(FL_module).endsWith(
        QString::fromStdString("// Écart / réf. (basses 4) = " + Decimals(d, 7, 3) + " dB")))
        << Status(FL_module).toStdString();
}
