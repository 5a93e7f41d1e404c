// The schematic window's refusals, its reset by the range window, and the
// switch pictures.
#include "SchemaFixture.h"

namespace {

using namespace SchemaTest;

// --- refused values ----------------------------------------------------------------------

QString Own(const char* before, const char* after) { return before + QLocale::system().decimalPoint() + after; }

// One refused text: the box it is typed into, held as a pointer to member so that it can be
// applied to the new window each fresh SetUp builds, the text itself, the action that makes the
// window read it, and the message expected from it.
struct BadText {
    QLineEdit* TFSchema::*box;
    QString text;
    // The four actions that read the boxes. Each case names one, so a refusal is checked on the
    // path of the Tracé button, of each scroll bar's arrow and of the switch.
    enum Via { Trace, BassArrow, MidArrow, SwitchClose } via;
    QString message; // exact, or the start of it when ending with "*"
};

// Performs one action the way a user would. The arrows are clicked on their add-line part, so a
// bar steps once. The switch goes to item 1, the item that the picture tests below pair with the
// closed drawing.
void Act(TFSchema* FSchema, BadText::Via via) {
    switch (via) {
    case BadText::Trace: QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton); break;
    case BadText::BassArrow: Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine); break;
    case BadText::MidArrow: Click(FSchema->ScrollBarM, QStyle::SC_ScrollBarAddLine); break;
    case BadText::SwitchClose: ClickSwitch(FSchema, 1); break;
    }
}

// A refused text as the messages quote it: on one line, cut after 40 characters.
QString Quoted(const QString& t) { return t.size() > 40 ? t.left(40) + QString::fromUtf8("…") : t; }
// The most a box holds: a longer paste is cut to it.
constexpr int longest = 32767;
// The name a refusal gives its box: the message box hides the window.
QString BoxName(QLineEdit* TFSchema::*box) {
    // The messages name EditR1 as "R6", and the pots by their long names. A box left out of this
    // table fails the test and gets an empty name, so its expected message cannot match either.
    const std::pair<QLineEdit* TFSchema::*, const char*> names[] = {
        {&TFSchema::EditR1, "R6"},   {&TFSchema::EditR21, "R21"}, {&TFSchema::EditR26, "R26"},
        {&TFSchema::EditC2, "C2"},   {&TFSchema::EditC3, "C3"},   {&TFSchema::EditC4, "C4"},
        {&TFSchema::EditRa, "Potentiomètre AIGUS"}, {&TFSchema::EditRB, "Potentiomètre GRAVES"},
        {&TFSchema::EditRM, "Potentiomètre MEDIUMS"}};
    for (auto [b, name] : names)
        if (b == box) return QString::fromUtf8(name);
    ADD_FAILURE() << "a box without a name";
    return {};
}
// The exact text of a refusal for something that is not a number. The text goes through Quoted, so
// a pasted box of 32767 characters appears as 40 characters and an ellipsis.
QString NotAFloat(QLineEdit* TFSchema::*box, const QString& t) {
    return BoxName(box) + " : '" + Quoted(t) + "' n'est pas une valeur en virgule flottante correcte";
}
// The exact text of a refusal for a number that parses but lies outside what the computation
// accepts. The limits are quoted in French notation, with a decimal comma.
QString OutOfRange(QLineEdit* TFSchema::*box, const QString& t) {
    return BoxName(box) + " : '" + Quoted(t) +
           QString::fromUtf8("' est hors de la plage des nombres que le calcul accepte : 0, ou de 2,3e-308 à 1,7e308 "
                             "en valeur absolue.");
}

// First builds every case, then runs each one on a fresh window and checks that the window and the
// model come out unchanged.
TEST_F(Schematic, BadTextsAreRefusedAndChangeNothing) {
    // Message boxes are part of what is checked here. The fixture collects their texts in
    // messages.texts.
    expectMessages = true;
    std::vector<BadText> cases;
    // Texts that are no number, in a box of every kind.
    for (const QString& t : {QString(""), QString("abc"), QString("1e"), QString("e5"), QString("--1"),
                             QString("1 000"), QString("0x10"), QString("inf"), QString("nan"), QString("   "),
                             QString(longest, 'x'), QString("1,2.5"), QString("1.000,5"), QString("2,5,0"),
                             Own("1", "2") + QLocale::system().decimalPoint() + "3"}) {
        // Each non-number is typed into three boxes, each of a different kind and read by a
        // different action. Empty and blank texts count as no number in these boxes, unlike the
        // stage's load box, which takes them as no load.
        cases.push_back({&TFSchema::EditC3, t, BadText::Trace, NotAFloat(&TFSchema::EditC3, t)});
        cases.push_back({&TFSchema::EditR26, t, BadText::BassArrow, NotAFloat(&TFSchema::EditR26, t)});
        cases.push_back({&TFSchema::EditRM, t, BadText::MidArrow, NotAFloat(&TFSchema::EditRM, t)});
    }
    // The remaining boxes get a single bad text through Tracé, so that each box's name in the
    // message is checked at least once.
    for (auto box : {&TFSchema::EditR1, &TFSchema::EditC2, &TFSchema::EditC4, &TFSchema::EditRa, &TFSchema::EditRB,
                     &TFSchema::EditR26, &TFSchema::EditRM})
        cases.push_back({box, "x1", BadText::Trace, NotAFloat(box, "x1")});
    // Engineers' spellings gone wrong: a prefix twice, alone, apart from its
    // number, a unit without a number, two decimal points.
    const std::pair<QLineEdit* TFSchema::*, BadText::Via> boxes[] = {
        {&TFSchema::EditC2, BadText::Trace}, {&TFSchema::EditRB, BadText::BassArrow},
        {&TFSchema::EditRM, BadText::MidArrow}, {&TFSchema::EditR21, BadText::SwitchClose}};
    // A unit prefix may stand for the decimal point ("4k7"), but only once, attached to its
    // number, and never after a decimal point or an exponent.
    for (const QString& t : {QString("4k7k"), QString("k"), QString("4kk"), QString("22 n"), QString("nF"),
                             QString::fromUtf8("Ω"), QString("ohm"), Own("4", "7k3"), QString("1e3k7"),
                             QString("4k7e3"), QString("1P")})
        for (auto [box, via] : boxes) cases.push_back({box, t, via, NotAFloat(box, t)});
    // "1e308k" is a well-formed spelling, but the prefix carries it past the largest double: 1e308
    // × 1000 = 1e311. So it is refused as out of range, not as a malformed number.
    for (auto [box, via] : boxes) cases.push_back({box, "1e308k", via, OutOfRange(box, "1e308k")});
    // Numbers beyond what the network's doubles hold, in a box of every kind.
    for (const QString& t : {QString("1e400"), QString("1e-400"), QString("-1e99999"), QString(longest, '7')}) {
        // A string of 32767 sevens is a valid number spelling far beyond 1e308, so it joins the
        // out-of-range texts and not the malformed ones.
        cases.push_back({&TFSchema::EditR21, t, BadText::SwitchClose, OutOfRange(&TFSchema::EditR21, t)});
        cases.push_back({&TFSchema::EditRB, t, BadText::BassArrow, OutOfRange(&TFSchema::EditRB, t)});
        cases.push_back({&TFSchema::EditC2, t, BadText::Trace, OutOfRange(&TFSchema::EditC2, t)});
        cases.push_back({&TFSchema::EditR26, t, BadText::BassArrow, OutOfRange(&TFSchema::EditR26, t)});
        cases.push_back({&TFSchema::EditRM, t, BadText::MidArrow, OutOfRange(&TFSchema::EditRM, t)});
        cases.push_back({&TFSchema::EditRa, t, BadText::Trace, OutOfRange(&TFSchema::EditRa, t)});
    }
    // Each a number the doubles hold, together beyond what the computation can take.
    const QString overflow = QString::fromUtf8("Avec ces valeurs le calcul déborde : à *");
    // Each of these values fits in a double, yet the computation overflows with it. Only the start
    // of the message is fixed, hence the "*".
    cases.push_back({&TFSchema::EditR1, "1e308", BadText::Trace, overflow});
    cases.push_back({&TFSchema::EditC2, "1e-300", BadText::Trace, overflow});
    // Own gives 1.7e308 with the session's own decimal point. It is still a double, but too big
    // for the computation.
    cases.push_back({&TFSchema::EditRB, Own("1", "7e308"), BadText::BassArrow, overflow});
    // Three more malformed spellings, so that each action's path also meets a refusal that is not
    // about range.
    cases.push_back({&TFSchema::EditRB, "12kk", BadText::BassArrow, NotAFloat(&TFSchema::EditRB, "12kk")});
    cases.push_back({&TFSchema::EditR21, "1..5", BadText::SwitchClose, NotAFloat(&TFSchema::EditR21, "1..5")});
    cases.push_back({&TFSchema::EditR1, "?", BadText::SwitchClose, NotAFloat(&TFSchema::EditR1, "?")});
    // Values that are numbers but no component.
    for (const char* t : {"0", "-0", "-1e-9"}) {
        // "0", "-0" and "-1e-9" are all numbers, but a capacitor has to be above zero. This
        // includes negative zero.
        cases.push_back({&TFSchema::EditC2, t, BadText::Trace, "La capacité C2 doit être supérieure à 0*"});
        cases.push_back({&TFSchema::EditC4, t, BadText::Trace, "La capacité C4 doit être supérieure à 0*"});
    }
    // A negative resistance is refused. Zero is not refused: the notation test below applies R6 at
    // "0".
    cases.push_back({&TFSchema::EditR1, "-1", BadText::Trace, "La résistance R6 ne peut pas être négative*"});
    // R26 is refused both from the bass arrow and from Tracé, so both paths must check it.
    cases.push_back({&TFSchema::EditR26, "-15000", BadText::BassArrow, "La résistance R26 ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditR26, "-1", BadText::Trace, "La résistance R26 ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditR21, "-1", BadText::SwitchClose, "La résistance R21 ne peut pas être négative*"});
    // The pots' total values get their own wording, naming the pot rather than the box.
    cases.push_back({&TFSchema::EditRa, "-250000", BadText::Trace,
                     "La valeur totale du potentiomètre AIGUS ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditRB, "-1", BadText::BassArrow,
                     "La valeur totale du potentiomètre GRAVES ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditRM, "-1", BadText::MidArrow,
                     "La valeur totale du potentiomètre MEDIUMS ne peut pas être négative*"});

    // SetUp runs again for each case, so every case starts from the window and model as they open.
    // The list of messages is cleared after SetUp.
    for (const BadText& c : cases) {
        SetUp();
        messages.texts.clear();
        TFSchema& s = *FSchema;
        SCOPED_TRACE(("box with '" + Quoted(c.text) + "', expecting " + c.message).toStdString());
        // Good new values in every other box, so that a handler that applied
        // what it read before the bad box would show it.
        for (auto [box, good] : {std::pair{&TFSchema::EditR1, "68000"}, {&TFSchema::EditC2, "300e-12"},
                                 {&TFSchema::EditC3, "47e-9"}, {&TFSchema::EditRa, "500000"},
                                 {&TFSchema::EditRB, "1000000"}, {&TFSchema::EditR26, "10000"},
                                 {&TFSchema::EditRM, "250000"}, {&TFSchema::EditR21, "33000"}})
            if (box != c.box) Type(s.*box, good);
        // The bad text is typed last, after good values went into every other box.
        Type(s.*c.box, c.text);
        // Snapshots of the model, the picture and the three step boxes, and a mark on the plot's
        // canvas. They show afterwards that nothing was partly applied or redrawn.
        const Written model = Written::Now();
        const QImage picture = Shown();
        const QStringList steps = {s.EditPcA->text(), s.EditPcB->text(), s.EditPcM->text()};
        MarkCanvas(FL_module);

        Act(FSchema, c.via);

        // Exactly one message: the refusal. There is not one per changed box, and no second
        // message from a handler that went on.
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(" | ").toStdString();
        // A trailing "*" turns the check into a prefix match. chopped(1) drops the star before
        // comparing.
        if (c.message.endsWith('*'))
            EXPECT_TRUE(messages.texts[0].startsWith(c.message.chopped(1))) << messages.texts[0].toStdString();
        else
            EXPECT_EQ(messages.texts[0], c.message);
        EXPECT_EQ(Written::Now(), model);
        EXPECT_EQ((QStringList{s.EditPcA->text(), s.EditPcB->text(), s.EditPcM->text()}), steps);
        EXPECT_EQ(Shown(), picture);
        EXPECT_FALSE(Repainted(FL_module));
        EXPECT_EQ((s.*c.box)->text(), c.text) << "the refused text stays for the user to mend";
    }
}

// Three bad boxes: Tracé names only C3, the first one it reaches. The bass arrow, with the same
// boxes, then names R26 rather than C3 or the mid pot.
TEST_F(Schematic, TheFirstRefusedBoxIsNamed) {
    expectMessages = true;
    Type(FSchema->EditC3, "0");
    Type(FSchema->EditRM, "x");
    Type(FSchema->EditR26, "-1");
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    ASSERT_EQ(messages.texts.size(), 1) << "one box per refusal";
    EXPECT_TRUE(messages.texts[0].startsWith("La capacité C3")) << messages.texts[0].toStdString();
    Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts[1].startsWith("La résistance R26")) << messages.texts[1].toStdString();
}

// The refusal opens its box from inside the arrow's mouse press; the box takes
// the release. A bar left pressed would go on stepping by itself, applying the
// boxes once they are mended.
TEST_F(Schematic, RefusalLetsGoOfThePressedScrollBar) {
    // Run once for each arrow, together with the box its handler reads.
    expectMessages = true;
    for (auto [bar, box] : {std::pair{&TFSchema::ScrollBarB, &TFSchema::EditR26},
                            std::pair{&TFSchema::ScrollBarM, &TFSchema::EditRM}}) {
        // A fresh window for each bar, so the second bar's check does not start from the first
        // bar's state.
        SetUp();
        messages.texts.clear();
        QScrollBar* b = FSchema->*bar;
        Type(FSchema->*box, "abc");
        const Written model = Written::Now();
        // Only a press: the refusal's message opens from inside this press handler, before any
        // release.
        QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, Centre(b, QStyle::SC_ScrollBarAddLine));
        // The bar itself has moved one step, from 0 to 10, while the model keeps its values.
        EXPECT_EQ(b->value(), 10);
        ASSERT_EQ(messages.texts.size(), 1);
        Type(FSchema->*box, "10000"); // mended while the mouse is still down elsewhere
        // A bar still held down would now step to 20 and, with the box mended, apply it without a
        // message.
        QTest::qWait(900);            // past the bar's auto-repeat delay
        EXPECT_EQ(b->value(), 10) << "the bar went on stepping after the refusal";
        EXPECT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(Written::Now(), model);
        // The release after the wait must not add a step either.
        QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, Centre(b, QStyle::SC_ScrollBarAddLine));
        EXPECT_EQ(b->value(), 10);
    }
}

// With R6 and R21 both at 0, closing the switch is refused. Tracé, reading the same pair, is
// refused as well.
TEST_F(Schematic, BothSwitchResistorsAtZeroAreRefused) {
    expectMessages = true;
    Type(FSchema->EditR1, "0");
    Type(FSchema->EditR21, "0");
    const Written model = Written::Now();
    MarkCanvas(FL_module);
    ClickSwitch(1);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("R6 et R21 ne peuvent pas valoir 0")) << messages.texts[0].toStdString();
    // The radio keeps the user's choice even though the circuit refused it.
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 1); // the radio shows where the user put it
    // The pair stays refused whatever action reads it, so a second message comes and the model
    // still does not move.
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(Written::Now(), model);
    EXPECT_FALSE(Repainted(FL_module));
    // One of them 0 is a short across the other: allowed.
    Type(FSchema->EditR21, "1000");
    // Both results fit the two resistors acting in parallel: 100000 with 100000 gives 50000 in the
    // picture tests, and 0 with 1000 gives 0.
    ClickSwitch(1);
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(Network::R1, 0);
}

// Plain decimal spellings: the session's decimal point, a comma or a full stop whatever the
// session's is, surrounding blanks, signs and exponents.
TEST_F(Schematic, TextsInTheUsersNotation) {
    struct Good {
        QLineEdit* TFSchema::*box;
        QString text;
        const long double* target;
        long double value;
    };
    const std::vector<Good> cases = {
        {&TFSchema::EditC2, Own("2", "5e-10"), &Network::C2, 2.5e-10L},
        {&TFSchema::EditC3, "  1E-7 ", &Network::C3, 1e-7L},
        {&TFSchema::EditC4, Own("", "047e-6"), &Network::C4, 4.7e-8L},
        // Either separator, whatever the session's.
        {&TFSchema::EditC4, "0,047e-6", &Network::C4, 4.7e-8L},
        {&TFSchema::EditC4, "0.047e-6", &Network::C4, 4.7e-8L},
        {&TFSchema::EditR1, "82,5", &Network::R1, 82.5L},
        {&TFSchema::EditR1, "82.5", &Network::R1, 82.5L},
        {&TFSchema::EditR1, "+1e+5", &Network::R1, 100000},
        {&TFSchema::EditR1, Own("82", "5"), &Network::R1, 82.5L},
        {&TFSchema::EditR1, "0", &Network::R1, 0},
        {&TFSchema::EditRa, "0", &::Model::Circuit().treblePot, 0},
        {&TFSchema::EditRa, "1e12", &::Model::Circuit().treblePot, 1e12L},
    };
    for (const Good& c : cases) {
        SetUp();
        Type(FSchema->*c.box, c.text);
        QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
        // Compared with a tolerance, unlike the engineers' spellings below, which must match to
        // the bit.
        ExpectClose(*c.target, c.value, c.text.toStdString().c_str());
    }
}

// Values typed as engineers write them reach the network as exactly the
// number they stand for, and the box goes on showing what was typed.
TEST_F(Schematic, TextsInEngineersNotation) {
    // Each case runs on a fresh window, then checks both the value that reached its target and the
    // text left in the box.
    struct Good {
        QLineEdit* TFSchema::*box;
        QString text;
        const long double* target;
        long double value;
    };
    const std::vector<Good> cases = {
        {&TFSchema::EditC2, "250pF", &Network::C2, 250e-12L},
        {&TFSchema::EditC2, "22n", &Network::C2, 22e-9L},
        {&TFSchema::EditC3, "100nF", &Network::C3, 100e-9L},
        {&TFSchema::EditC3, Own("0", "1u"), &Network::C3, 0.1e-6L},
        {&TFSchema::EditC3, "0,047u", &Network::C3, 0.047e-6L},
        {&TFSchema::EditC3, "0.047u", &Network::C3, 0.047e-6L},
        {&TFSchema::EditC3, QString::fromUtf8("1µ"), &Network::C3, 1e-6L},
        {&TFSchema::EditC3, QString::fromUtf8("1μ"), &Network::C3, 1e-6L},
        {&TFSchema::EditC4, "4n7", &Network::C4, 4.7e-9L},
        {&TFSchema::EditC4, " 6p8F ", &Network::C4, 6.8e-12L},
        {&TFSchema::EditR1, "4k7", &Network::R1, 4.7e3L},
        {&TFSchema::EditR1, "2M2", &Network::R1, 2.2e6L},
        {&TFSchema::EditR1, QString::fromUtf8("47kΩ"), &Network::R1, 47e3L},
        {&TFSchema::EditR1, "82R", &Network::R1, 82},
        {&TFSchema::EditR1, "1meg", &Network::R1, 1e6L},
        {&TFSchema::EditR1, Own("3", "3k"), &Network::R1, 3.3e3L},
        {&TFSchema::EditRa, "1MEG", &::Model::Circuit().treblePot, 1e6L},
        {&TFSchema::EditRa, "500kohm", &::Model::Circuit().treblePot, 500e3L},
        {&TFSchema::EditRM, "250k", &::Model::Circuit().midPot, 250e3L},
        {&TFSchema::EditRB, "1M", &::Model::Circuit().bassPot, 1e6L},
        {&TFSchema::EditR26, "10k", &::Model::Circuit().R26, 10e3L},
    };
    for (const Good& c : cases) {
        SetUp();
        SCOPED_TRACE(("'" + c.text + "'").toStdString());
        Type(FSchema->*c.box, c.text);
        QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
        // Exact equality: "4k7" must reach the very long double that the literal 4.7e3L gives.
        EXPECT_EQ(*c.target, c.value);
        // The box is not rewritten into plain notation after it has been applied.
        EXPECT_EQ((FSchema->*c.box)->text(), c.text);
    }
}

// Calls the parser directly with an explicit decimal point. Both separators are always taken, but
// a mix of them, or a separator repeated, is refused.
TEST(SchematicNumbers, TakeEitherDecimalSeparatorWhateverTheGivenOne) {
    struct Case {
        const char* text;
        const char* point;
        std::optional<long double> value;
    };
    const Case cases[] = {
        {"2,5", ",", 2.5L},          {"2.5", ",", 2.5L},         {"2.5", ".", 2.5L},
        {"2,5", ".", 2.5L},          {"250e-12", ",", 250e-12L}, {",5E3", ",", 500},
        {"1,2.5", ",", std::nullopt}, {"1.2,5", ".", std::nullopt}, {"1.000,5", ",", std::nullopt},
        {"5,", ",", 5},              {"-3,25e+2", ",", -325},    {" 7 ", ",", 7},
        {"1e308", ".", 1e308L},      {"1e4000", ".", std::nullopt}, {"1e-400", ",", std::nullopt},
        {"1e5000", ".", std::nullopt}, {"1,2,3", ",", std::nullopt},
        {"", ".", std::nullopt},     {"+", ".", std::nullopt},   {"1e+", ".", std::nullopt},
        // Engineers' spellings.
        {"4,7k", ",", 4.7e3L},       {"4.7k", ",", 4.7e3L},      {"4k7", ",", 4.7e3L},
        {"0,047u", ".", 0.047e-6L},  {"0.047u", ",", 0.047e-6L}, {"0,047.u", ",", std::nullopt},
        {"4k7", ".", 4.7e3L},        {" 0,1u ", ",", 0.1e-6L},    {"250pF", ",", 250e-12L},
        {"1e308k", ".", std::nullopt}, {"22 n", ",", std::nullopt}, {"4,7k3", ",", std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty result means refused. "5," gives 5, ",5E3" gives 500, and "4,7k3" is refused
        // because it has a comma and a prefix as two decimal points.
        const auto v = UnSchema::ToFloat(c.text, c.point);
        // ASSERT rather than EXPECT, so that an empty result is never dereferenced below.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "'" << c.text << "' with '" << c.point << "'";
        if (v) {
            EXPECT_EQ(*v, *c.value) << "'" << c.text << "' with '" << c.point << "'";
        }
    }
}

// --- the range confirmation puts the window back ------------------------------------------

void Disturb(TFSchema* FSchema) {
    // Moves boxes, bars and the switch away from how they open, then clicks Tracé, so that both
    // the controls and the model differ from the start.
    TFSchema& s = *FSchema;
    Type(s.EditRB, "470000");
    Type(s.EditR1, "33000");
    Type(s.EditC2, "1e-9");
    Type(s.EditR26, "1000");
    s.ScrollBarA->setValue(70);
    s.ScrollBarB->setValue(30);
    s.ScrollBarM->setValue(90);
    ClickSwitch(FSchema, 1);
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
}

// The window exactly as it opens: bars at 0, every box at its first text, the switch open and the
// stored picture shown.
void ExpectInitialControls(TFSchema* FSchema) {
    TFSchema& s = *FSchema;
    for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) EXPECT_EQ(bar->value(), 0);
    const std::pair<QLineEdit*, const char*> texts[] = {
        {s.EditRa, "250000"}, {s.EditPcA, "10"},     {s.EditRB, "250000"},  {s.EditPcB, "10"},
        {s.EditRM, "100000"}, {s.EditR1, "100000"},  {s.EditR21, "100000"}, {s.EditC2, "250e-12"},
        {s.EditC3, "100e-9"}, {s.EditC4, "47e-9"},   {s.EditR26, "15000"},  {s.EditPcM, "10"}};
    for (auto [box, text] : texts) EXPECT_EQ(box->text(), text);
    EXPECT_EQ(s.RadioGroupSw->ItemIndex(), 0);
    EXPECT_EQ(Shown(FSchema), Picture(SchematicPictures::kStoredPicture));
}

TEST_F(Schematic, RangeConfirmationPutsTheWindowBack) {
    Disturb(FSchema);
    // R6 at its starting value is 265000 = 250000 + 15000. Disturb has to have changed it, or the
    // reset below proves nothing.
    ASSERT_NE(Network::R6, 265000);
    FC_trans->BTbornesClick();
    ExpectInitialControls(FSchema);
    EXPECT_EQ(Network::R1, 100000);
    EXPECT_EQ(Network::R6, 265000);
    EXPECT_EQ(Network::C2, 2.5e-10L);
    // The next move starts from the initial texts, with the switch open.
    Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine);
    // One arrow step takes the bass bar from 0 to 10, which is setting 90 in the curve below. With
    // the default bass law R6 = 0.82 × 250000 + 15000 = 220000.
    ExpectClose(Network::R6, 0.82L * 250000 + 15000, "R6 after the first move");
    EXPECT_EQ(Network::R1, 100000);
    // The curve is that of the starting parts with the bass at 90, so the texts Disturb typed were
    // not read again.
    ExpectMagnitudeCurve(Expected(100000, 0, 250000, 90, 250000, 15000, 100, 100000));
}

TEST_F(Schematic, ResetControlsLeavesModelAndPlotsAlone) {
    Disturb(FSchema);
    const Written model = Written::Now();
    MarkCanvas(FL_module);
    // The reset must put the bass bar back without emitting valueChanged, which would otherwise
    // run its handler.
    QSignalSpy moved(FSchema->ScrollBarB, &QScrollBar::valueChanged);
    FSchema->ResetControls();
    ExpectInitialControls(FSchema);
    EXPECT_EQ(Written::Now(), model);
    EXPECT_FALSE(Repainted(FL_module));
    EXPECT_EQ(moved.count(), 0);
}

// --- pictures ------------------------------------------------------------------------------

class InTempDir : public Schematic {
protected:
    // The working folder becomes one empty temporary folder, and the program's folder another.
    // Picture lookup then sees only what each test puts there.
    void SetUp() override {
        Schematic::SetUp();
        ASSERT_TRUE(cwd.isValid());
        ASSERT_TRUE(programDir.isValid());
        // The previous working folder is kept so that TearDown can go back to it before the
        // temporary folders are removed.
        kept = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(cwd.path()));
        FSchema->SetProgramDir(programDir.path());
    }
    void TearDown() override {
        // The previous folder is restored before the base teardown.
        QDir::setCurrent(kept);
        Schematic::TearDown();
    }
    // Each folder is deleted with its contents when the fixture is destroyed.
    QTemporaryDir cwd, programDir;
    QString kept;
};

// With neither folder holding images, both positions of the switch resolve to ":/" paths, which
// are Qt resources.
TEST_F(InTempDir, WithoutPictureFilesTheStoredDrawingsFollowTheSwitch) {
    // Started from a folder without images/, the program's own folder holding
    // none either: the switch still changes the circuit, and the drawing with it.
    for (bool closed : {false, true})
        ASSERT_TRUE(SchematicPictures::locate(closed, FSchema->ProgramDir()).startsWith(":/")) << closed;
    const QImage closedDrawing = Picture(SourceRoot() + "/images/Morvalis_son.bmp");
    const QImage openDrawing = Picture(SourceRoot() + "/images/Morvalis_soff.bmp");
    // The two drawings must differ, or the picture checks below could pass with the switch
    // ignored.
    ASSERT_NE(closedDrawing, openDrawing);
    MarkCanvas(FL_module);
    ClickSwitch(1);
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 1);
    // Closing halves R1: 100000 with R21's 100000 gives 50000.
    EXPECT_EQ(Network::R1, 50000);
    EXPECT_EQ(Shown(), closedDrawing);
    EXPECT_TRUE(Repainted(FL_module));
    ClickSwitch(0);
    EXPECT_EQ(Network::R1, 100000);
    EXPECT_EQ(Shown(), openDrawing);
}

TEST_F(InTempDir, UnreadablePictureIsReportedAndChangesNothing) {
    // A file that is found but is no picture is named, not passed over for
    // the stored drawing: the user put it there.
    expectMessages = true;
    // The fake file begins like a bitmap, so it is found under its name, but it does not load as a
    // picture.
    ASSERT_TRUE(QDir(cwd.path()).mkpath("images"));
    QFile damaged(cwd.path() + "/images/Morvalis_son.bmp");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    ASSERT_EQ(damaged.write("BM not a bitmap"), 15);
    damaged.close();
    const Written model = Written::Now();
    const QImage picture = Shown();
    MarkCanvas(FL_module);
    ClickSwitch(1);
    ASSERT_EQ(messages.texts.size(), 1);
    // The message quotes the path relative to the working folder, as it was looked up.
    EXPECT_EQ(messages.texts[0], "Impossible d'ouvrir le fichier images/Morvalis_son.bmp");
    // The radio stays where the user put it, but the model and the picture do not follow.
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 1);
    EXPECT_EQ(Written::Now(), model);
    EXPECT_EQ(Shown(), picture);
    EXPECT_FALSE(Repainted(FL_module));
}

TEST_F(InTempDir, PicturesComeFromTheCurrentFolderFirstThenBesideTheProgram) {
    // Beside the program only: found there.
    ASSERT_TRUE(QDir(programDir.path()).mkpath("images"));
    // Only the closed drawing is placed beside the program, so the open one still comes from the
    // resources.
    ASSERT_TRUE(QFile::copy(SourceRoot() + "/images/Morvalis_son.bmp", programDir.path() + "/images/Morvalis_son.bmp"));
    ClickSwitch(1);
    EXPECT_EQ(Shown(), Picture(SourceRoot() + "/images/Morvalis_son.bmp"));
    EXPECT_EQ(Network::R1, 50000);

    // A picture of its own in the current folder wins.
    ASSERT_TRUE(QDir(cwd.path()).mkpath("images"));
    // A plain green picture, unlike either stored drawing, so the comparison shows that the
    // current folder's file was the one used.
    QImage own(299, 350, QImage::Format_RGB32);
    own.fill(QColor(10, 200, 30));
    ASSERT_TRUE(own.save(cwd.path() + "/images/Morvalis_soff.bmp", "BMP"));
    ClickSwitch(0);
    EXPECT_EQ(Shown(), own);
    EXPECT_EQ(Network::R1, 100000);
}

} // namespace
