// The readout's text is the model's: it follows every change of the curves
// and the reference, in the status bar and in every picture taken of the
// window, and its phase is the one each window stands for.
#include "CircuitFile.h"
#include "CliProcess.h"
#include "DialogDriver.h"
#include "Model.h"
#include "ModalHelper.h"
#include "ProgramFixture.h"
#include "TFSchema.h"
#include "Typing.h"
#include "UnComplex_Log.h"
#include "UserCircuit.h"
#include "WindowImage.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

using namespace Plot;

namespace {

class ReadoutFollowsTheModel : public ProgramPlotFixture {
protected:
    void SetCircuit(const std::function<void(UserCircuit::Circuit&)>& set) {
        UserCircuit::Circuit c = Model::Circuit();
        set(c);
        Model::Change change;
        change.circuit = c;
        ASSERT_TRUE(Model::Apply(change).applied);
        QApplication::processEvents();
    }

    // "Afficher les valeurs", a click at column c, the mode ended by a double click.
    QString ReadAt(int c) {
        Click(FL_module, FL_module->Afficherlesvaleurs1);
        ClickAt(FL_module, {c, 100});
        const QString shown = Status(FL_module);
        QTest::mouseDClick(FL_module->Canvas(), Qt::LeftButton, {}, QPoint(c, 100));
        QApplication::processEvents();
        return shown;
    }

    // "Sauvegarder" > "Exporter l'image", the name typed in the dialog.
    QByteArray ExportImage(const QString& path) {
        const auto watch = OnModal<QFileDialog>([&](QFileDialog* d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "Qt's file dialog has changed its parts";
            name->setFocus();
            TypeInto(name, path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const auto boxes = AcceptModals();
        Click(FL_module, FL_module->Sauvegarder1, FL_module->Exporterlimage1);
        EXPECT_EQ(watch->seen, 1);
        EXPECT_EQ(boxes->seen, 0) << boxes->text.toStdString();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    // The text runs of an SVG that hold a readout, one a line.
    static QString SvgReadouts(const QByteArray& svg) {
        QString text;
        static const QRegularExpression run(">([^<>]*F=[^<>]*)</text>");
        for (auto m = run.globalMatch(QString::fromUtf8(svg)); m.hasNext();) text += m.next().captured(1) + "\n";
        return text;
    }
};

// The number after "Écart / réf. = ", or nothing.
std::optional<QString> Difference(const QString& status) {
    static const QRegularExpression d(QString::fromUtf8("Écart / réf\\. = *(\\S+)"));
    const auto m = d.match(status);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

} // namespace

TEST_F(ReadoutFollowsTheModel, StatusAndPicturesAfterTheReferenceOrTheCurvesChange) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Another circuit in a file, for "Comparer avec un circuit…".
    const QString other = dir.filePath("autre.tonestack");
    {
        CircuitFile::Texts t = CircuitFile::Defaults();
        t.text[CircuitFile::Treble] = "5";
        t.text[CircuitFile::Mid] = "2";
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(CircuitFile::Write(t)));
    }
    struct Case {
        const char* what;
        std::function<void()> before; // the reference kept, the circuit set
        std::function<void()> change; // through the menus, after the readout
        bool differenceAfter;         // the readout still compares with a reference
    };
    const Case cases[] = {
        {"Effacer la référence",
         [this] {
             Click(FL_module, FL_module->Lgende1, FL_module->Garderreference1);
             SetCircuit([](UserCircuit::Circuit& c) { c.treblePc = 0; });
         },
         [this] { Click(FL_module, FL_module->Lgende1, FL_module->Effacerreference1); }, false},
        {"Comparer avec un circuit",
         [this] {
             Click(FL_module, FL_module->Lgende1, FL_module->Garderreference1);
             SetCircuit([](UserCircuit::Circuit& c) { c.treblePc = 0; });
         },
         [&] {
             const auto watch = OnModal<QFileDialog>([&](QFileDialog* d) {
                 ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
                 auto* name = d->findChild<QLineEdit*>("fileNameEdit");
                 ASSERT_TRUE(name) << "Qt's file dialog has changed its parts";
                 name->setFocus();
                 TypeInto(name, other);
                 QTest::keyClick(name, Qt::Key_Return);
             });
             Click(FL_module, FL_module->Lgende1, FL_module->Comparercircuit1);
             EXPECT_EQ(watch->seen, 1);
         },
         true},
        {"famille des médiums",
         [this] {
             SetCircuit([this](UserCircuit::Circuit& c) { c.midPc = 0; });
             Click(FL_module, FL_module->Lgende1, FL_module->Garderreference1);
         },
         [this] { PickFamily(FL_module->Potentiometredesmediums1); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        Settle(FL_module);
        k.before();
        const int c = FL_module->xgraph(1000);
        const QString stale = ReadAt(c);
        ASSERT_TRUE(Difference(stale)) << stale.toStdString();

        k.change();
        QApplication::processEvents();
        const QString now = Status(FL_module);
        const QString png = dir.filePath(QString("apres-%1.png").arg(&k - cases));
        const QString svg = dir.filePath(QString("apres-%1.svg").arg(&k - cases));
        const QImage exported = QImage::fromData(ExportImage(png), "PNG").convertToFormat(QImage::Format_RGB32);
        const QString svgText = SvgReadouts(ExportImage(svg));
        ASSERT_FALSE(exported.isNull());

        // What a fresh readout at the same column says of the model as it now stands.
        const QString fresh = ReadAt(c);
        ASSERT_NE(fresh.toStdString(), stale.toStdString()) << "the change should change the values at " << c;
        EXPECT_EQ(Difference(fresh).has_value(), k.differenceAfter) << fresh.toStdString();
        EXPECT_EQ(now.toStdString(), fresh.toStdString()) << "status after the change";
        // The pictures say the same: the PNG is the window's picture after the
        // fresh readout, the SVG writes its numbers.
        EXPECT_TRUE(exported == WindowImage(FL_module).convertToFormat(QImage::Format_RGB32))
            << "the PNG is not the picture of the fresh readout";
        ASSERT_TRUE(svgText.contains(QString::fromUtf8("T(jw)"))) << "no status text in the SVG";
        const QStringList numbers = fresh.split(QRegularExpression("[^-0-9.]+"), Qt::SkipEmptyParts);
        for (const QString& n : numbers) {
            if (n.size() > 2) {
                EXPECT_TRUE(svgText.contains(n)) << n.toStdString() << " not in " << svgText.toStdString();
            }
        }
        const QString staleDifference = QString::fromUtf8("= ") + *Difference(stale);
        if (k.differenceAfter) {
            EXPECT_FALSE(svgText.contains(staleDifference)) << svgText.toStdString();
        } else {
            EXPECT_FALSE(svgText.contains(QString::fromUtf8("Écart"))) << svgText.toStdString();
        }
    }
}

// The magnitude window reads out the phase as the network gives it; the
// phase window the phase as its plot draws it, a turn lower where the plot
// lowers it.
TEST_F(ReadoutFollowsTheModel, EachWindowGivesItsOwnPhase) {
    ASSERT_EQ(FL_module->maxX, 800);
    // The middle pot at 0, ten clicks in the trough of its bar.
    for (int i = 0; i < 10; ++i) QTest::keyClick(FSchema->ScrollBarM, Qt::Key_PageDown);
    QApplication::processEvents();
    ASSERT_EQ(Model::Circuit().midPc, 0);
    const int c = 600;
    // Column 600 of 800 as the command-line tool computes it.
    const CliOutcome cli =
        RunCli(TONESTACK_CLI, {"response", "--mid", "0", "--columns", QString::number(FL_module->maxX)});
    ASSERT_EQ(cli.status, 0) << cli.err.toStdString();
    double frequency = 0, computed = NAN;
    for (const QString& line : cli.out.split('\n')) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.size() == 4 && f[0] == QString::number(c)) {
            frequency = f[1].toDouble();
            computed = f[3].toDouble();
        }
    }
    ASSERT_FALSE(std::isnan(computed)) << cli.out.toStdString();

    struct Case {
        const char* window;
        PlotWindow* w;
        QAction* item;
    } cases[] = {{"magnitude", FL_module, FL_module->Afficherlesvaleurs1},
                 {"phase", FL_phase, FL_phase->Afficherlesvaleurs1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.window);
        if (k.w == FL_phase) ShowPhase();
        Click(k.w, k.item);
        ClickAt(k.w, {c, 100});
        static const QRegularExpression read(
            QString::fromUtf8("F= *(\\S+) Hz .* Phase = *(\\S+) Rad ou *(\\S+) °"));
        const auto m = read.match(Status(k.w));
        ASSERT_TRUE(m.hasMatch()) << Status(k.w).toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), frequency, 0.5); // shown to the hertz above 100 Hz
        const double rad = m.captured(2).toDouble(), deg = m.captured(3).toDouble();
        EXPECT_NEAR(deg, rad * 180 / M_PI, 0.06);
        if (k.w == FL_module) {
            EXPECT_NEAR(rad, computed, 0.0006) << Status(k.w).toStdString();
        } else {
            // The phase the plot's row stands for, in radians from the origin.
            const long double perRadian =
                Model::Radians() ? FL_phase->gr_uniteY : FL_phase->gr_uniteY * UnComplex_Log::DegreesPerRadian;
            const double drawn = double((FL_phase->yorig - Model::Rows().curves[1].phRows[c]) / perRadian);
            EXPECT_NEAR(rad, drawn, 1 / double(perRadian) + 0.0006) << Status(k.w).toStdString();
            // A whole number of turns from the computed phase.
            const double turns = (rad - computed) / (2 * M_PI);
            EXPECT_NEAR(turns, std::round(turns), 0.001);
            EXPECT_NE(std::round(turns), 0) << "the plot should draw this column a turn lower";
        }
    }
}
