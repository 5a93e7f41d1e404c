// The windows' language: French by default whatever the system's locale,
// English when asked, with no French text left over in any window, menu or
// dialog that a user can reach.
#include "Application.h"
#include "Model.h"
#include "PlotWindowsFixture.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFC_trans.h"
#include "TFL_mag_phase.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFLegend.h"
#include "TFSchema.h"
#include "TFSelFreq.h"
#include "TFmode.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>

// What a failure shows of a text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A text as the eye reads it: no accelerator mark, no padding.
QString Seen(QString text) { return text.remove('&').trimmed(); }

// Every text that a widget and what it holds show: titles, labels, buttons,
// menu entries, list entries, tooltips and the status line.
void Gather(QWidget* root, std::set<QString>& texts) {
    auto add = [&texts](const QString& t) {
        if (!Seen(t).isEmpty()) texts.insert(Seen(t));
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w->isWindow()) add(w->windowTitle());
        add(w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
        if (auto* m = qobject_cast<QMenu*>(w)) add(m->title());
        if (auto* s = qobject_cast<QStatusBar*>(w)) add(s->currentMessage());
        if (auto* box = qobject_cast<QMessageBox*>(w)) add(box->text());
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        add(a->text());
        if (a->menu()) add(a->menu()->title());
    }
}

// The French texts of the translation file whose English differs: none of
// them may be seen in an English window.
std::map<QString, QString> Translations() {
    QFile file(TONESTACK_TS);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << TONESTACK_TS;
    QXmlStreamReader xml(&file);
    std::map<QString, QString> english;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"source") source = xml.readElementText();
        if (xml.name() == u"translation") english[source] = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return english;
}

// Every window of a program started in `language` (empty: as remembered),
// with every menu entry tried that does not print or quit, and every modal
// dialog and message box that opens on the way read, then closed.
class LanguageTest : public testing::Test, public PlotNames {
protected:
    void TearDown() override {
        Forget();
        program.reset();
        Application::UseLanguage("fr");
        Model::Reset();
    }

    void Start(const QString& language) {
        Forget();
        program.reset();
        Model::Reset();
        Application::UseLanguage(language);
        program = std::make_unique<Application::Program>();
        Name(program->Plots());
    }

    QList<QWidget*> Windows() const {
        return {program->Range(),     FL_module,           FL_phase,
                FAgdB,                FAgArg,              Fmode,
                FSelFreq,             program->Merged(),   program->TitleBlock(),
                program->Schema()};
    }

    // The texts of a whole walk through the windows.
    std::set<QString> Walk() {
        std::set<QString> texts;
        const auto snapshot = [&] {
            for (QWidget* w : Windows()) Gather(w, texts);
        };
        // Whatever modal opens is read and closed: the walk never waits on it.
        QTimer modals;
        modals.setInterval(5);
        QObject::connect(&modals, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            Gather(modal, texts);
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* b = box->escapeButton() ? box->escapeButton() : box->buttons().value(0))
                    b->click();
                else
                    box->reject();
            } else if (auto* d = qobject_cast<QDialog*>(modal)) {
                d->done(QDialog::Rejected); // some dialogs refuse reject(): Escape is not a way out
            } else {
                modal->close();
            }
        });
        modals.start();

        snapshot();
        program->Range()->show();
        QTest::mouseClick(program->Range()->BTbornes, Qt::LeftButton);
        snapshot();
        const std::set<QAction*> skipped = {FL_module->Quitter1, FL_module->Impression1,
                                            FL_module->Configurerlimpression1, program->Merged()->Iprimer1,
                                            program->Merged()->Configurerlimprimante1};
        for (Plot::PlotWindow* plot : std::initializer_list<Plot::PlotWindow*>{FL_module, FL_phase}) {
            plot->show();
            QList<QAction*> entries = plot->menuBar()->actions();
            for (int i = 0; i < entries.size(); ++i) {
                QAction* a = entries[i];
                if (a->menu()) {
                    entries += a->menu()->actions();
                    continue;
                }
                if (a->isSeparator() || skipped.count(a)) continue;
                plot->show();
                if (qEnvironmentVariableIsSet("LANGUAGE_WALK_TRACE")) qInfo() << a->text();
                a->trigger();
                QCoreApplication::processEvents();
                snapshot();
            }
        }
        // The schematic's own menu, and a value it refuses.
        TFSchema* schema = program->Schema();
        schema->show();
        snapshot();
        schema->EditC2->setText("abc");
        QTest::mouseClick(schema->BtTracC, Qt::LeftButton);
        QCoreApplication::processEvents();
        // A range refused in the range window.
        program->Range()->show();
        program->Range()->Edit1->setText("50000");
        QTest::mouseClick(program->Range()->BTbornes, Qt::LeftButton);
        QCoreApplication::processEvents();
        snapshot();
        return texts;
    }

    std::unique_ptr<Application::Program> program;
};

TEST_F(LanguageTest, EnglishLeavesNoFrenchTextInAnyWindowOrDialog) {
    const std::map<QString, QString> english = Translations();
    ASSERT_GT(english.size(), 150u);
    for (const auto& [french, translation] : english)
        EXPECT_FALSE(translation.isEmpty()) << "no English for " << french.toStdString();

    Start("en");
    ASSERT_EQ(Application::Language(), "en");
    const std::set<QString> seen = Walk();
    // The walk reached the dialogs and the refusal, not just the main windows.
    for (const char* reached : {"Frequency range", "Change the frequency range", "Redefine the dB scale",
                                "Edit the title block", "Choose the mode", "Magnitude and phase",
                                "TREBLE", "Error", "Language: français"})
        EXPECT_TRUE(seen.count(reached)) << reached << " never seen";
    for (const auto& [french, translation] : english) {
        if (Seen(french) == Seen(translation)) continue;
        EXPECT_FALSE(seen.count(Seen(french))) << "left in French: " << french.toStdString();
    }
}

// The texts the two languages share are the ones no language owns: values,
// units, part names; any other is a French text that was not translated.
TEST_F(LanguageTest, TextsTheSameInBothLanguagesOwnNoLanguage) {
    Start("fr");
    const std::set<QString> french = Walk();
    Start("en");
    const std::set<QString> english = Walk();
    const std::set<QString> neutral = {"OK",       "Hz",       "%",       "R6 =",     "R21 =",    "R21=",
                                       "LIN",      "LOG",      "log 10 %", "log 15 %", "log 20 %", "R source",
                                       "Radians",  "Magnitude", "Standard", "Circuits (*.tonestack)", "Bitmaps (*.bmp)"};
    int shared = 0;
    for (const QString& t : french) {
        if (!english.count(t)) continue;
        ++shared;
        const bool aNumber = [&t] {
            bool ok = false;
            QString(t).replace(',', '.').toDouble(&ok);
            return ok;
        }();
        // A folder that a file dialog shows is the user's, not the program's.
        const bool aFolder = t.startsWith('/');
        EXPECT_TRUE(neutral.count(t) || aNumber || aFolder) << "the same in English: " << t.toStdString();
    }
    EXPECT_LT(shared, static_cast<int>(french.size()) / 3);
}

// French by default, whatever the system's locale, and exactly the texts of
// a program that never heard of English.
TEST_F(LanguageTest, FrenchIsTheDefaultWhateverTheLocale) {
    QSettings("tonestack", "tonestack").remove("language");
    Start("fr");
    const std::set<QString> french = Walk();
    ASSERT_TRUE(french.count("Plage de fréquences"));
    ASSERT_TRUE(french.count("Langue : English"));

    // The walk went through the menu entry that remembers English.
    QSettings("tonestack", "tonestack").remove("language");
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Start("");
    QLocale::setDefault(before);
    EXPECT_EQ(Application::Language(), "fr");
    EXPECT_EQ(Walk(), french);
}

// The menu entry remembers the other language for the next start; --lang
// passes over what is remembered.
TEST_F(LanguageTest, TheMenuRemembersTheOtherLanguageForTheNextStart) {
    QSettings("tonestack", "tonestack").remove("language");
    Start("");
    QAction* entry = FL_module->Couleurs1->actions().last();
    ASSERT_EQ(entry->text(), "Langue : English");
    QString said;
    QTimer modals;
    modals.setInterval(5);
    QObject::connect(&modals, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            box->accept();
        }
    });
    modals.start();
    entry->trigger();
    EXPECT_EQ(said, QString::fromUtf8("Les fenêtres seront en anglais au prochain démarrage."));
    EXPECT_EQ(FL_module->windowTitle().isEmpty(), false);

    Start("");
    EXPECT_EQ(Application::Language(), "en");
    entry = FL_module->Couleurs1->actions().last();
    EXPECT_EQ(entry->text(), QString::fromUtf8("Language: français"));
    Start("fr");
    EXPECT_EQ(Application::Language(), "fr");
    EXPECT_EQ(FL_module->Couleurs1->title(), "Couleurs");

    Start("");
    entry = FL_module->Couleurs1->actions().last();
    entry->trigger();
    EXPECT_EQ(said, "The windows will be in French from the next start.");
    Start("");
    EXPECT_EQ(Application::Language(), "fr");
}

// --lang is taken out of the arguments, whatever its place; an unknown
// language is refused with one line.
TEST(LanguageArgument, TakenOutOfTheArgumentsOrRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string language;
        std::vector<std::string> left;
        bool refused;
    };
    const Case cases[] = {
        {{}, "", {}, false},
        {{"--lang", "en"}, "en", {}, false},
        {{"--lang=fr"}, "fr", {}, false},
        {{"Titre", "--lang", "en"}, "en", {"Titre"}, false},
        {{"--lang", "en", "circuit.tonestack"}, "en", {"circuit.tonestack"}, false},
        {{"--lang", "xx"}, "", {}, true},
        {{"--lang=EN"}, "", {}, true},
        {{"--lang"}, "", {}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {"tonestack"};
        all.insert(all.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(all.size());
        const Application::LanguageArgument got = Application::TakeLanguage(argc, argv.data());
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(!got.error.empty(), c.refused) << shown;
        if (c.refused) {
            EXPECT_EQ(got.error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(got.language, c.language) << shown;
        ASSERT_EQ(argc, static_cast<int>(c.left.size()) + 1) << shown;
        for (std::size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(argv[i + 1], c.left[i]);
        EXPECT_EQ(argv[argc], nullptr);
    }
}

} // namespace
