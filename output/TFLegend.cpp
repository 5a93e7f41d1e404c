/*
 * A title block editor window and a picture loader. The input zone is the only state that counts:
 * the menu, the radio group and the two size boxes set its font, background, justification and
 * size. Settings reads all of these back from the zone, and OK hands them on with the text through
 * confirmed. dialogFont and dialogColour only remember what the dialogs chose last.
 * UnLegend::ChargerImage reads a chosen picture in the background into a picture control, counting
 * the readings still running so the busy cursor stays until the last one ends.
 */
#include "TFLegend.h"

#include "AppCursor.h"
#include "NumberText.h"
#include "PictureControl.h"
#include "Pictures.h"
#include "Reading.h"
#include "PlotLook.h"
#include "RadioGroup.h"
#include "SceneOfPlot.h"
#include "TFL_module.h"
#include "TypedText.h"
#include "UpDown.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>

#include <memory>
#include <utility>

namespace {

// Only the document's default option changes, so every paragraph without its own alignment follows
// it; in plain text that is the whole zone.
void SetJustification(QTextEdit* zone, Qt::Alignment a) {
    QTextOption o = zone->document()->defaultTextOption();
    o.setAlignment(a);
    zone->document()->setDefaultTextOption(o);
}

// A size box's text as a size: a whole number above 0, anything else ignored.
std::optional<int> Size(const QLineEdit* box) {
    // "0", "-5" or "abc" all give nothing, and the handlers then leave the zone's size as it is.
    const auto v = NumberText::ReadInt(box->text().toStdString());
    if (!v || *v <= 0) return std::nullopt;
    // No screen shows a larger box, and Qt's widgets stop at this size.
    return std::min(*v, QWIDGETSIZE_MAX);
}

} // namespace

TFLegend::TFLegend(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(tr("Editer le cartouche"));
    setFont(Plot::PlotFont());
    // Outer bounds of about 658 x 369 at 268, 217.
    move(268, 217);
    resize(650, 335);
    menuBar()->setFont(Plot::PlotFont());
    Police1 = menuBar()->addAction(tr("&Police"), this, &TFLegend::Police1Click);
    Couleurdufond1 = menuBar()->addAction(tr("&Couleur du fond"), this, &TFLegend::Couleurdufond1Click);

    auto* client = new QWidget(this);
    setCentralWidget(client);

    // The input zone opens on the settings a block has when nobody changed them.
    const Scene::TitleBlockSettings unchanged = Scene::DefaultTitleBlockSettings();
    Memo1 = new QTextEdit(client);
    Memo1->setAcceptRichText(false);
    // The zone's size is the block's size: Settings returns Memo1->size() as it stands.
    Memo1->setGeometry(QRect(QPoint(40, 48), unchanged.size));
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setFont(unchanged.font);
    SetJustification(Memo1, unchanged.alignment);
    {
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Base, unchanged.paper);
        Memo1->setPalette(pal);
    }

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", client);
    BitBtn1->setGeometry(268, 272, 121, 29);
    connect(BitBtn1, &QPushButton::clicked, this, &TFLegend::BitBtn1Click);

    RadioGroup1 = new Plot::RadioGroup(3, client);
    RadioGroup1->setTitle(tr("Justification du texte"));
    RadioGroup1->setGeometry(396, 20, 237, 65);
    RadioGroup1->SetColumns(3);
    // The items' order is the order of the cases in RadioGroup1Click: 0 left, 1 centred, 2 right.
    const char* items[] = {"Standard", QT_TRANSLATE_NOOP("TFLegend", "Centré"), QT_TRANSLATE_NOOP("TFLegend", "Droite")};
    for (int i = 0; i < 3; ++i) RadioGroup1->Item(i)->setText(tr(items[i]));
    RadioGroup1->SetItemIndex(0);
    connect(RadioGroup1, &Plot::RadioGroup::itemClicked, this, &TFLegend::RadioGroup1Click);

    GroupBox1 = new QGroupBox(tr("Modifier les dimensions"), client);
    GroupBox1->setGeometry(396, 100, 237, 121);
    Label1 = new QLabel(tr("Largeur"), GroupBox1);
    Label1->move(61, 32);
    EditL = new QLineEdit(GroupBox1);
    EditL->setGeometry(112, 28, 37, 21);
    // The range starts at 0, but Size rejects 0, so a box showing 0 leaves the zone's width
    // unchanged.
    UpDownL = new Plot::UpDown(EditL, 0, 1000, 1, unchanged.size.width(), GroupBox1);
    UpDownL->setGeometry(149, 28, 16, 21);
    Label2 = new QLabel(tr("Hauteur"), GroupBox1);
    Label2->move(63, 80);
    EditH = new QLineEdit(GroupBox1);
    EditH->setGeometry(112, 76, 37, 21);
    UpDownH = new Plot::UpDown(EditH, 0, 1000, 1, unchanged.size.height(), GroupBox1);
    UpDownH->setGeometry(149, 76, 16, 21);

    StaticText1 = new QLabel(tr("Zone de saisie "), client);
    StaticText1->setGeometry(40, 24, 76, 17);
    Plot::FitWidth(StaticText1, StaticText1->width());

    // Until the font dialog's first choice, it opens on the plot font rather than the zone's own
    // font.
    dialogFont = Plot::PlotFont();
    FormCreate();
    // Connected only after FormCreate, so filling the boxes does not run the resize handlers.
    connect(EditL, &QLineEdit::textChanged, this, &TFLegend::EditLChange);
    connect(EditH, &QLineEdit::textChanged, this, &TFLegend::EditHChange);
}

TFLegend::~TFLegend() = default;

void TFLegend::FormCreate() {
    Memo1->resize(Scene::DefaultTitleBlockSettings().size);
    // The boxes are filled from the size the zone actually took, not from the default settings.
    EditL->setText(QString::number(Memo1->width()));
    EditH->setText(QString::number(Memo1->height()));
}

void TFLegend::EditLChange() {
    if (const auto w = Size(EditL)) Memo1->resize(*w, Memo1->height());
}

void TFLegend::EditHChange() {
    if (const auto h = Size(EditH)) Memo1->resize(Memo1->width(), *h);
}

void TFLegend::Police1Click() {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, dialogFont, this);
    // A cancelled dialog leaves ok false, and both the zone and the remembered font stay as they
    // were.
    if (!ok) return;
    dialogFont = f;
    Memo1->setFont(f);
}

void TFLegend::Couleurdufond1Click() {
    const QColor c = QColorDialog::getColor(dialogColour, this);
    // A cancelled colour dialog returns an invalid colour, which changes nothing.
    if (!c.isValid()) return;
    dialogColour = c;
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, c);
    Memo1->setPalette(pal);
}

void TFLegend::RadioGroup1Click() {
    switch (RadioGroup1->ItemIndex()) {
    case 0: SetJustification(Memo1, Qt::AlignLeft); break;
    case 1: SetJustification(Memo1, Qt::AlignHCenter); break;
    case 2: SetJustification(Memo1, Qt::AlignRight); break;
    // With no item selected, the justification stays as it was.
    default: break;
    }
}

Qt::Alignment TFLegend::Justification() const {
    return Memo1->document()->defaultTextOption().alignment();
}

Scene::TitleBlockSettings TFLegend::Settings() const {
    // The fields follow the order of TitleBlockSettings's members: font, alignment, size,
    // background.
    return {Memo1->font(), Justification(), Memo1->size(), Memo1->palette().color(QPalette::Base)};
}

void TFLegend::BitBtn1Click() {
    // Hidden before the signal is sent, but not cleared: the text and the settings wait for the
    // next opening.
    hide();
    emit confirmed(Memo1->toPlainText(), Settings());
}

namespace UnLegend {

namespace {
// The picture dialog's folder: the last picture's, at first the program's images.
QString pictureFolder;
// Pictures being read: the busy cursor stays while there is one.
int readingsPending = 0;

void ReadingEnded() {
    // The arrow comes back only when the last reading ends and the cursor is still the busy one;
    // any other shape set meanwhile is kept.
    if (--readingsPending == 0 && Plot::AppCursorShape() == Qt::BusyCursor) Plot::SetAppCursor(Qt::ArrowCursor);
}
} // namespace

void ChargerImage(QWidget* parent, Plot::PictureControl* target) {
    // The arrow is shown during the dialog, even while an earlier reading is pending.
    Plot::SetAppCursor(Qt::ArrowCursor);
    if (pictureFolder.isEmpty()) {
        // Where the schematic's own pictures are: under the current folder, else beside the program.
        const QString here = QDir::current().filePath("images");
        // Chosen on the first call only; after that the folder follows each file chosen.
        pictureFolder = QFileInfo(here).isDir() ? here : QCoreApplication::applicationDirPath() + "/images";
    }
    const QString path = QFileDialog::getOpenFileName(parent, QCoreApplication::translate("TFLegend", "Ouvrir"), pictureFolder,
                                                      Pictures::Filter());
    // A cancelled dialog loads nothing and keeps the folder.
    if (path.isEmpty()) return;
    pictureFolder = QFileInfo(path).absolutePath();
    // A second picture asked for the same place replaces the first one still
    // being read.
    for (Pictures::Reading* earlier : target->findChildren<Pictures::Reading*>(Qt::FindDirectChildrenOnly))
        delete earlier;
    // Read while the windows go on: a slow file costs the user a busy cursor,
    // never the program.
    auto* reading = new Pictures::Reading(path, 0, target);
    // Raised before the connections, so both ends of a reading find it counted.
    ++readingsPending;
    Plot::SetAppCursor(Qt::BusyCursor);
    // Counted down once, when it ends or when a newer reading replaces it.
    const auto ended = std::make_shared<bool>(false);
    // destroyed comes after finished (through deleteLater) and also when a newer reading deletes
    // this one. The shared flag makes only the first of these count down: finished sets it and
    // decrements, and the later destroyed does nothing.
    const auto end = [ended] {
        if (!std::exchange(*ended, true)) ReadingEnded();
    };
    QObject::connect(reading, &QObject::destroyed, end);
    QObject::connect(reading, &Pictures::Reading::finished, target, [target, reading, end](const Pictures::Loaded& p) {
        end();
        reading->deleteLater();
        // On failure the picture keeps what it had.
        if (!p.Good()) {
            // A failure without a message of its own gets the general one.
            TypedText::ShowError(p.error.isEmpty() ? QCoreApplication::translate("TFLegend", "Image incorrecte") : p.error);
            return;
        }
        target->SetPicture(p.image);
    });
}

} // namespace UnLegend
