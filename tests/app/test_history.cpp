// Undo and redo of the user's changes from the keyboard of the real windows,
// the circuit file's name and unsaved mark in their titles, and the question
// asked before the program ends with unsaved changes.
#include "SchemaFixture.h"

#include "DialogDriver.h"
#include "TFSelFreq.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>

#include <set>

namespace {

using namespace SchemaTest;

// What the user sees of the circuit and the plots' contents, read from the
// model and the schematic's controls.
struct Seen {
    // The circuit as the model holds it; two snapshots differ when any of its values do.
    UserCircuit::Circuit circuit;
    // The frequency range's two bounds, printed by the operator below as "range p1..p2".
    long double p1 = 0, p2 = 0;
    bool family = false;
    // The family's pot as an int, or -1 when no family is shown, so two states without a family
    // compare equal whatever pot was picked last.
    int pot = -1;
    std::vector<Network::Values> reference;
    CircuitFile::Texts boxes;
    // The defaulted comparison takes every member, so a change counts only if it reaches one of
    // them: scales and colours are not among them.
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a readable message when two snapshots differ: the range, the family, the count
// of reference curves and each box's text, but not the circuit's values.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    os << "range " << static_cast<double>(s.p1) << ".." << static_cast<double>(s.p2) << ", family " << s.family
       << " pot " << s.pot << ", " << s.reference.size() << " reference curves, boxes:";
    for (const std::string& t : s.boxes.text) os << " [" << t << "]";
    return os;
}

// Read before a change, after it, and after each undo or redo, so that the three states can be
// compared whole.
Seen Now(const TFSchema& schema) {
    return {Model::Circuit(),      Model::p1, Model::p2, Model::FamilyShown(),
            Model::FamilyShown() ? static_cast<int>(Model::FamilyPot()) : -1,
            Model::Reference(),    schema.Shown()};
}

// Each test, and each case of the loops that call SetUp again, starts from the range confirmed and
// the three windows shown, with that confirmation as the first state of the history.
class History_ : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        FC_trans->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FC_trans));
        // The range window is confirmed before the magnitude window is awaited, and the schematic
        // is opened from the magnitude window only once that window is exposed.
        FC_trans->BTbornesClick();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_module));
        FSchema->SetProgramDir(SourceRoot());
        FL_module->SCHEMA1Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FSchema));
        QApplication::processEvents();
    }

    // The keys pressed in w, whose window is brought to the front first.
    static void Keys(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
        // The window is made active and awaited first, so the key reaches it as it would from the
        // user's keyboard.
        w->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
        QTest::keyClick(w, key, mods);
        QApplication::processEvents();
    }
    void Undo(QWidget* w) { Keys(w, Qt::Key_Z, Qt::ControlModifier); }
    // Redo has two shortcuts, Ctrl+Shift+Z and Ctrl+Y; the first test presses both.
    void Redo(QWidget* w) { Keys(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    void RedoY(QWidget* w) { Keys(w, Qt::Key_Y, Qt::ControlModifier); }

    // Typing alone is followed by a click on the trace button, as the user applies a value.
    void Trace(QLineEdit* box, const QString& text) {
        Type(box, text);
        QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The real file dialog, a name typed and Return pressed.
    static std::shared_ptr<DialogWatch> AnswerFile(const QString& path) {
        // The handler runs on the dialog once it is shown; the tests read the returned watch's
        // seen to learn whether it was asked at all. A failed ASSERT here leaves only the lambda.
        return OnModal<QFileDialog>([=](QFileDialog* d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            // Qt's own widget dialog names its file name box this way.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->setFocus();
            TypeInto(name, path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
    void SaveFromSchema(const QString& path) {
        const auto file = AnswerFile(path);
        // Any message box during the save is a failure, and is rejected so that it cannot hold the
        // test up.
        const auto unexpected = OnModal<QMessageBox>([](QMessageBox* box) {
            ADD_FAILURE() << box->text().toStdString();
            box->reject();
        });
        // The watches are set up before the trigger, because the dialog opens inside it.
        FSchema->Enregistrerlecircuit1->trigger();
        ASSERT_EQ(file->seen, 1);
        ASSERT_TRUE(QFile::exists(path));
    }
};

TEST_F(History_, EveryKindOfChangeUndoesAndRedoes) {
    struct Case {
        const char* what;
        std::function<void()> change;
        // Where Ctrl+Z is pressed, in the program each case starts afresh.
        std::function<QWidget*()> keys;
    };
    const Case cases[] = {
        {"a value typed", [this] { Trace(FSchema->EditC2, "470p"); }, [this] { return FSchema->EditC2; }},
        {"a pot's setting", [this] { Click(FSchema->ScrollBarA, QStyle::SC_ScrollBarAddLine); }, [this] { return FSchema; }},
        {"a pot's law",
         [this] {
             FSchema->ComboLoiB->setFocus();
             QTest::keyClick(FSchema->ComboLoiB, Qt::Key_Down);
         },
         [this] { return FSchema; }},
        {"the switch", [this] { ClickSwitch(FSchema, 1); }, [this] { return FL_module; }},
        {"the source and the load", [this] { Trace(FSchema->EditRCharge, "100k"); }, [this] { return FSchema->EditRSource; }},
        {"the range",
         [this] {
             FSelFreq->Edit1->setText("20");
             FSelFreq->Edit2->setText("20000");
             FSelFreq->BTbornesClick();
         },
         [this] { return FL_module; }},
        {"a family", [this] { FL_module->Potentiometredesbasses1->trigger(); }, [this] { return FL_module; }},
        {"the reference", [this] { FL_module->Garderreference1->trigger(); }, [this] { return FL_phase; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh program, each case would start from the history left by the one before,
        // and its undo would take back the wrong step.
        SetUp(); // a fresh program
        QWidget* const keys = c.keys();
        // The phase window is opened before the first snapshot, so its opening is not part of the
        // change.
        if (keys == FL_phase) {
            FL_module->Phase1Click();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_phase));
        }
        const Seen before = Now(*FSchema);
        c.change();
        QApplication::processEvents();
        const Seen after = Now(*FSchema);
        // A change that changed nothing would pass every undo and redo check below.
        ASSERT_NE(after, before) << "the change changed nothing";
        Undo(keys);
        EXPECT_EQ(Now(*FSchema), before) << "undone";
        Redo(keys);
        EXPECT_EQ(Now(*FSchema), after) << "redone";
        // Undone once more, so that Ctrl+Y is tried on its own.
        Undo(keys);
        RedoY(keys);
        EXPECT_EQ(Now(*FSchema), after) << "redone with Ctrl+Y";
    }
}

TEST_F(History_, StepsUndoOneByOneAndTheBoxesComeBackAsTyped) {
    const QString typed[] = {"4k7", "0,22u"};
    Trace(FSchema->EditR1, typed[0]);
    Trace(FSchema->EditC3, typed[1]);
    EXPECT_EQ(Model::Circuit().C3, 0.22e-6L);
    // One undo takes back only the last trace; the earlier box keeps the text as typed, not a
    // rewritten 4700.
    Undo(FSchema->EditR1);
    EXPECT_EQ(FSchema->EditC3->text(), "100e-9");
    EXPECT_EQ(FSchema->EditR1->text(), typed[0]);
    EXPECT_EQ(Model::Circuit().R6, 4700);
    Undo(FSchema->EditR1);
    EXPECT_EQ(FSchema->EditR1->text(), "100000");
    EXPECT_EQ(Model::Circuit().R6, 100000);
    // The confirmed range is the oldest state: an undo past it does nothing.
    Undo(FSchema->EditR1); // nothing left: the state after the range stays
    EXPECT_EQ(Model::Circuit().R6, 100000);
    EXPECT_TRUE(Model::RangeSet());
    // Redo pressed in the magnitude window replays steps made in the schematic: the history is one
    // for all the windows.
    Redo(FL_module);
    Redo(FL_module);
    EXPECT_EQ(FSchema->EditC3->text(), typed[1]);
    EXPECT_EQ(Model::Circuit().C3, 0.22e-6L);
    // Scales and colours are no steps: the undo passes over them.
    FL_module->Fondnoir1Click();
    FL_module->FitToCurves();
    QApplication::processEvents();
    Undo(FL_module);
    EXPECT_EQ(Model::Circuit().C3, 100e-9L);
}

TEST_F(History_, ADraggedPotUndoesInOneStep) {
    QScrollBar* bar = FSchema->ScrollBarB;
    // Drags the slider down three pixels a move and returns how many different settings the pot
    // went through.
    const auto drag = [bar](int moves) {
        std::set<int> settings;
        QPoint at = Centre(bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < moves; ++i) {
            at.ry() += 3;
            QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            // Back in the event loop between the steps, as a hand drags.
            QApplication::processEvents();
            // A set, so the count is of distinct settings, not of moves.
            settings.insert(Model::Circuit().bassPc);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        return settings.size();
    };
    // Several settings show the drag made several changes, which one undo must then take back
    // together.
    ASSERT_GE(drag(10), 3u) << "the drag should go through several settings";
    const int first = Model::Circuit().bassPc;
    const QString firstBox = FSchema->EditPcB->text();
    // Below 100 means the first drag did move the pot away from where it started.
    ASSERT_LT(first, 100);
    ASSERT_GE(drag(5), 2u);
    ASSERT_LT(Model::Circuit().bassPc, first);
    // Each drag is one step: the second gives back where the first left the pot.
    Undo(FSchema);
    EXPECT_EQ(Model::Circuit().bassPc, first);
    EXPECT_EQ(FSchema->EditPcB->text(), firstBox);
    // The pot's setting is the bar's maximum less its value: moving the bar down lowers the
    // setting.
    EXPECT_EQ(bar->maximum() - bar->value(), first);
    Undo(FSchema);
    EXPECT_EQ(Model::Circuit().bassPc, 100);
    EXPECT_EQ(bar->maximum() - bar->value(), 100);
    EXPECT_EQ(FSchema->EditPcB->text(), "10");
}

TEST_F(History_, TitlesNameTheFileAndMarkItsUnsavedChanges) {
    QWidget* const windows[] = {FL_module, FL_phase, FSchema};
    QStringList bare;
    for (QWidget* w : windows) bare << w->windowTitle();
    EXPECT_EQ(bare[0], "Magnitude de la transmittance");
    EXPECT_EQ(bare[1], "Phase de la transmittance");
    // Without a file a change marks nothing and the titles stay as they are.
    Trace(FSchema->EditC2, "470p");
    // Without a file there is nothing to name and nothing to mark, whatever changes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(windows[i]->windowTitle(), bare[i]);

    QTemporaryDir dir;
    const QString a = dir.filePath("premier.tonestack");
    SaveFromSchema(a);
    for (int i = 0; i < 3; ++i) {
        // "[*]" is Qt's placeholder, shown as the unsaved mark only while isWindowModified is
        // true.
        EXPECT_EQ(windows[i]->windowTitle(), bare[i] + " - premier.tonestack[*]");
        EXPECT_FALSE(windows[i]->isWindowModified()) << i;
    }
    Trace(FSchema->EditC4, "22n");
    for (QWidget* w : windows) EXPECT_TRUE(w->isWindowModified()) << w->windowTitle().toStdString();
    // Undoing back to the saved state clears the mark: the mark follows the distance from the
    // file, not whether a change happened.
    Undo(FSchema);
    for (QWidget* w : windows) EXPECT_FALSE(w->isWindowModified()) << "undone back to the file";
    Redo(FSchema);
    for (QWidget* w : windows) EXPECT_TRUE(w->isWindowModified()) << "redone";

    const QString b = dir.filePath("second.tonestack");
    SaveFromSchema(b);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(windows[i]->windowTitle(), bare[i] + " - second.tonestack[*]");
        EXPECT_FALSE(windows[i]->isWindowModified()) << "saved";
    }
}

TEST_F(History_, QuittingWithUnsavedChangesAsksFirst) {
    const QString question = QString::fromUtf8("Le circuit a été modifié. Enregistrer les modifications ?");
    const QString clipboard = "Voulez-vous copier l'image dans le presse-papier avant de quitter ?";
    struct Case {
        const char* answer;
        bool quits, writes;
    } cases[] = {{"Enregistrer", true, true}, {"Ne pas enregistrer", true, false}, {"Annuler", false, false}};
    const std::pair<const char*, std::function<void(TFL_module*)>> ways[] = {
        {"Quitter", [](TFL_module* m) { m->Quitter1->trigger(); }},
        {"close box", [](TFL_module* m) { m->close(); }},
    };
    for (const auto& [way, quit] : ways)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + ", " + c.answer);
            SetUp();
            QTemporaryDir dir;
            const QString path = dir.filePath("quitte.tonestack");
            Trace(FSchema->EditC2, "470p");
            QStringList texts;
            std::shared_ptr<DialogWatch> file = AnswerFile(path);
            // Answered in its turn: the circuit's question, then the clipboard's.
            const auto boxes = OnModal<QMessageBox>([&](QMessageBox* box) {
                texts.append(box->text());
                const QString answer = texts.size() == 1 ? QString(c.answer) : QString("&Non");
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == answer) return b->click();
                ADD_FAILURE() << "no button " << answer.toStdString() << " in: " << box->text().toStdString();
                box->reject();
            });
            quit(FL_module);
            QApplication::processEvents();
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts[0], question);
            // A cancelled quit stops after the first question, so the clipboard is never asked
            // about.
            EXPECT_EQ(texts, c.quits ? QStringList({question, clipboard}) : QStringList({question}));
            // The circuit has no file yet, so saving asks for a name through the file dialog.
            EXPECT_EQ(file->seen, c.writes ? 1 : 0) << "a name is asked for the circuit that has no file";
            EXPECT_EQ(QFile::exists(path), c.writes);
            if (c.writes) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_TRUE(f.readAll().contains("470p"));
            }
            EXPECT_EQ(FL_module->isVisible(), !c.quits);
            EXPECT_EQ(FC_trans->isVisible(), !c.quits);
            // "Quitter" closes every window; the close box ends the program through the main window.
            if (std::string(way) == "Quitter") {
                EXPECT_EQ(FSchema->isVisible(), !c.quits);
                EXPECT_EQ(FL_phase->fermer, c.quits);
            }
            // Quitting, whatever the answer, leaves the model's circuit as the user last made it.
            EXPECT_EQ(Model::Circuit().C2, 470e-12L) << "the circuit stays as it was";
        }
}

TEST_F(History_, AnOpenedFileNamesTheTitlesAndItsOpeningUndoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ouvert.tonestack");
    Trace(FSchema->EditC2, "470p");
    SaveFromSchema(path);
    // Started afresh after the save, so the opened file differs from the circuit it replaces.
    SetUp(); // a fresh program, on the default circuit
    const QString bare = FL_module->windowTitle();
    {
        const auto file = AnswerFile(path);
        FSchema->Ouvriruncircuit1->trigger();
        ASSERT_EQ(file->seen, 1);
    }
    QApplication::processEvents();
    ASSERT_EQ(Model::Circuit().C2, 470e-12L);
    EXPECT_EQ(FL_module->windowTitle(), bare + " - ouvert.tonestack[*]");
    EXPECT_FALSE(FL_module->isWindowModified());
    // The circuit before the file comes back, and differs from the file.
    Undo(FL_module);
    EXPECT_EQ(Model::Circuit().C2, 250e-12L);
    EXPECT_EQ(FSchema->EditC2->text(), "250e-12");
    EXPECT_TRUE(FL_module->isWindowModified());
    Redo(FL_module);
    EXPECT_EQ(FSchema->EditC2->text(), "470p");
    EXPECT_FALSE(FL_module->isWindowModified());
}

} // namespace
