// The schematic's boxes for the stage around the network (source resistance,
// load resistance and capacitance) and its choice of each pot's law, driven
// through the real controls: what they apply, what they refuse, and that the
// curve follows.
#include "SchemaFixture.h"

#include "Controls.h"
#include "FastXmit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QStyleOptionComboBox>

namespace {

using namespace SchemaTest;

// The new controls where they open, clear of the old ones, with their texts.
TEST_F(Schematic, SourceLoadAndLawControlsAsTheyOpen) {
    TFSchema& s = *FSchema;
    EXPECT_EQ(s.GroupSourceCharge->title(), "Source et charge");
    EXPECT_EQ(s.EditRSource->text(), "0");
    EXPECT_EQ(s.EditRCharge->text(), "∞");
    EXPECT_EQ(s.EditCCharge->text(), "0");
    // Below the drawing and the buttons, inside the window.
    EXPECT_GE(s.GroupSourceCharge->y(), s.BtTracC->geometry().bottom());
    EXPECT_LE(s.GroupSourceCharge->geometry().bottom(), s.height());
    for (QLineEdit* box : {s.EditRSource, s.EditRCharge, s.EditCCharge}) {
        const QPoint centre = box->mapTo(&s, box->rect().center());
        EXPECT_EQ(s.childAt(centre), box);
    }
    const QStringList laws = {"linéaire", "log 10 %", "log 15 %", "log 20 %", "log inverse"};
    const struct {
        QComboBox* box;
        int index;
        QLabel* caption;
    } combos[] = {{s.ComboLoiA, 0, s.Label3}, {s.ComboLoiB, 1, s.Label4}, {s.ComboLoiM, 1, s.Label5}};
    for (const auto& c : combos) {
        ASSERT_EQ(c.box->count(), laws.size());
        for (int i = 0; i < laws.size(); ++i) EXPECT_EQ(c.box->itemText(i), laws[i]);
        EXPECT_EQ(c.box->currentIndex(), c.index);
        EXPECT_FALSE(c.box->toolTip().isEmpty());
        EXPECT_EQ(s.childAt(c.box->geometry().center()), c.box);
        EXPECT_LE(c.box->geometry().right(), s.width());
    }
    // The old controls keep their places and stay on top where they were.
    for (QWidget* old : std::initializer_list<QWidget*>{s.EditRa, s.EditRB, s.EditRM, s.Label3, s.Label4, s.Label5,
                                                         s.Label7, s.EditR1, s.EditPcM, s.BtTracC, s.BtCache})
        for (QWidget* fresh : std::initializer_list<QWidget*>{s.ComboLoiA, s.ComboLoiB, s.ComboLoiM,
                                                               s.GroupSourceCharge})
            EXPECT_FALSE(old->geometry().intersects(fresh->geometry()))
                << old->metaObject()->className() << " under " << fresh->metaObject()->className();
}

// "Tracé" reads the stage's boxes in the user's notation and puts them in the
// model; the curve is the reference solve of the loaded circuit.
TEST_F(Schematic, TraceAppliesTheSourceAndTheLoad) {
    TFSchema& s = *FSchema;
    Type(s.EditRSource, "38k");
    Type(s.EditRCharge, "1M");
    Type(s.EditCCharge, "220p");
    EXPECT_FALSE(::Model::Circuit().loadR) << "typing alone applies nothing";
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
    const UserCircuit::Circuit& c = ::Model::Circuit();
    EXPECT_EQ(c.sourceR, 38000);
    ASSERT_TRUE(c.loadR);
    EXPECT_EQ(*c.loadR, 1e6L);
    EXPECT_EQ(c.loadC, 220e-12L);
    EXPECT_EQ(Network::Now().Rs, 38000);
    EXPECT_EQ(Network::Now().RL, 1e6L);
    EXPECT_EQ(Network::Now().CL, 220e-12L);
    const DirectSolve::Circuit parts = Expected(100000, 0, 250000, 100, 250000, 15000, 100, 100000);
    const DirectSolve::Surroundings stage{38000, 1e6L, 220e-12L};
    const int maxX = FL_module->maxX;
    for (int col : {2, maxX / 3, maxX - 3}) {
        const long double f = Model::xF(col, maxX);
        const long double gain =
            20 * std::log10(std::abs(DirectSolve::LoadedWiperVoltage(parts, stage, 2 * std::numbers::pi_v<long double> * f)));
        EXPECT_NEAR(static_cast<double>(Model::Rows().curves[1].gain[col]), static_cast<double>(gain), 1e-7) << "column " << col;
    }
    // Emptied, and as "aucune", the load box is no load resistor.
    for (const char* none : {"", "aucune", " ∞ "}) {
        Type(s.EditRCharge, QString::fromUtf8(none));
        QTest::mouseClick(s.BtTracC, Qt::LeftButton);
        EXPECT_FALSE(::Model::Circuit().loadR) << none;
        EXPECT_EQ(Network::Now().RL, Network::NoLoad) << none;
    }
}

// With the boxes as they open, "Tracé" gives the network as it starts, the
// same values to the bit: no source resistance and no load.
TEST_F(Schematic, TheStageBoxesAtTheirTextsChangeNothing) {
    const Network::Values before = Network::Now();
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    EXPECT_EQ(Network::Now(), before);
    EXPECT_FALSE(Network::Now().Loaded());
    EXPECT_EQ(::Model::Circuit(), UserCircuit::Circuit{});
}

// Each box refuses what it cannot take, with the message style of the other
// boxes, and nothing is applied.
TEST_F(Schematic, TheStageBoxesRefuse) {
    expectMessages = true;
    const struct {
        QLineEdit* TFSchema::*box;
        const char* text;
        const char* message; // the start of it
    } cases[] = {
        {&TFSchema::EditRSource, "abc", "R source : 'abc' n'est pas"},
        {&TFSchema::EditRSource, "-1k", "La résistance R source ne peut pas être négative"},
        {&TFSchema::EditRCharge, "0", "La résistance de charge doit être supérieure à 0"},
        {&TFSchema::EditRCharge, "-47k", "La résistance de charge doit être supérieure à 0"},
        {&TFSchema::EditRCharge, "1e400", "R charge : '1e400'"},
        {&TFSchema::EditCCharge, "-1n", "La capacité de charge C charge ne peut pas être négative"},
        {&TFSchema::EditCCharge, "22 n", "C charge : '22 n'"},
    };
    for (const auto& c : cases) {
        SetUp();
        messages.texts.clear();
        SCOPED_TRACE(c.text);
        Type(FSchema->EditR26, "10000"); // a good box beside the bad one
        Type(FSchema->*c.box, QString::fromUtf8(c.text));
        const Network::Values before = Network::Now();
        QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].startsWith(QString::fromUtf8(c.message))) << messages.texts[0].toStdString();
        EXPECT_EQ(Network::Now(), before);
        EXPECT_EQ((FSchema->*c.box)->text(), QString::fromUtf8(c.text));
    }
}

// A stage the doubles cannot carry through the computation is refused by the
// model, as an overflow, and the circuit stays as it was.
TEST_F(Schematic, AStageThatOverflowsIsRefused) {
    expectMessages = true;
    Type(FSchema->EditRSource, "1e300");
    Type(FSchema->EditRCharge, "1e-300");
    const Network::Values before = Network::Now();
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(Network::Now(), before);
}

// Choosing a law applies it at once to the pot as it stands, and the caption
// beside the pot follows; the families take the same law.
TEST_F(Schematic, ChoosingALawMovesThePotsLeg) {
    TFSchema& s = *FSchema;
    s.ScrollBarB->setValue(70); // setting 30
    s.ScrollBarM->setValue(50);
    s.ScrollBarA->setValue(75); // setting 25
    const struct {
        QComboBox* box;
        int index;
        QLabel* caption;
        const char* shown;
        std::function<long double()> leg;
        long double expected;
    } cases[] = {
        {s.ComboLoiB, 0, s.Label4, "LIN", [] { return Network::R6; }, 0.30L * 250000 + 15000},
        {s.ComboLoiB, 3, s.Label4, "LOG", [] { return Network::R6; }, 0.12L * 250000 + 15000},
        {s.ComboLoiB, 4, s.Label4, "INV", [] { return Network::R6; }, (1 - 0.46L) * 250000 + 15000},
        {s.ComboLoiM, 2, s.Label5, "LOG", [] { return Network::R5; }, 0.15L * 100000},
        {s.ComboLoiM, 1, s.Label5, "LOG", [] { return Network::R5; }, 0.10L * 100000},
        {s.ComboLoiA, 1, s.Label3, "LOG", [] { return Network::Ra2; }, 0.05L * 250000},
        {s.ComboLoiA, 0, s.Label3, "LIN", [] { return Network::Ra2; }, 0.25L * 250000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->toolTip().toStdString() + " " + std::to_string(c.index));
        MarkCanvas(FL_module);
        c.box->setCurrentIndex(c.index);
        emit c.box->activated(c.index); // as a choice in the list makes it
        ExpectClose(c.leg(), c.expected, "the pot's leg");
        EXPECT_EQ(c.caption->text(), c.shown);
        EXPECT_TRUE(Repainted(FL_module));
    }
    EXPECT_EQ(::Model::Circuit().bassTaper, Controls::Taper::revlog);
    EXPECT_EQ(::Model::Circuit().midTaper, Controls::Taper::log10);
    // The scroll bar goes on under the law chosen.
    s.ScrollBarB->setValue(50);
    ExpectClose(Network::R6, 0.90L * 250000 + 15000, "bass at 5, reverse law");
    // "Tracé" keeps the laws the boxes show.
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
    EXPECT_EQ(::Model::Circuit().bassTaper, Controls::Taper::revlog);
    ExpectClose(Network::R6, 0.90L * 250000 + 15000, "after Tracé");
}

// A new confirmation of the range brings the circuit back as it starts: the
// laws and the stage's boxes follow.
TEST_F(Schematic, ConfirmationBringsTheLawsAndTheStageBack) {
    TFSchema& s = *FSchema;
    s.ComboLoiB->setCurrentIndex(4);
    emit s.ComboLoiB->activated(4);
    Type(s.EditRSource, "1k");
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
    ASSERT_EQ(::Model::Circuit().sourceR, 1000);
    FC_trans->BTbornesClick();
    EXPECT_EQ(::Model::Circuit(), UserCircuit::Circuit{});
    EXPECT_EQ(s.ComboLoiB->currentIndex(), 1);
    EXPECT_EQ(s.Label4->text(), "LOG");
    EXPECT_EQ(s.EditRSource->text(), "0");
}

// Where the stored drawing puts the output's terminal and its "Sortie" label,
// in the window's pixels (the drawing lies at the top-left corner).
const QRect drawnTerminal(287, 66, 9, 9);
const QRect drawnSortie(262, 55, 37, 13);

// Whether the drawing has ink (anything darker than its cream paper) in r.
bool Inked(const QImage& drawing, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(drawing.pixel(x, y)) < 160) return true;
    return false;
}

// The treble law list stands clear of the output it would hide, every law
// list shows its longest law whole, and none lies over another control.
TEST_F(Schematic, LawListsClearTheOutputAndShowTheirLongestLaw) {
    TFSchema& s = *FSchema;
    const QImage drawing = Shown();
    // The rectangles are where the drawing has them, or the test says nothing.
    ASSERT_TRUE(Inked(drawing, drawnTerminal));
    ASSERT_TRUE(Inked(drawing, drawnSortie));
    // Touching counts: a frame against the letters reads as one.
    const QRect around = s.ComboLoiA->geometry().adjusted(-2, -2, 2, 2);
    EXPECT_FALSE(around.intersects(drawnSortie)) << "law list on \"Sortie\"";
    EXPECT_FALSE(around.intersects(drawnTerminal)) << "law list on the output terminal";
    for (QComboBox* box : {s.ComboLoiA, s.ComboLoiB, s.ComboLoiM}) {
        SCOPED_TRACE(box->toolTip().toStdString());
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = false;
        opt.frame = true;
        opt.subControls = QStyle::SC_All;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->itemText(i)))
                << box->itemText(i).toStdString();
        EXPECT_LE(box->geometry().right(), s.width() - 1);
        for (QWidget* other : s.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == box || other == s.ImageSchem || !other->isVisible()) continue;
            EXPECT_FALSE(box->geometry().intersects(other->geometry()))
                << "under " << other->metaObject()->className() << " at " << other->x() << "," << other->y();
        }
    }
}

} // namespace
