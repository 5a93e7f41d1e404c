#pragma once
// Editor of the title block: the block is composed in an input zone of its
// own and copied onto the magnitude plot when the editor is confirmed. The
// editor keeps its content for the next opening.
#include "SceneOfPlot.h"

#include <QColor>
#include <QFont>
#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
namespace Plot {
class PictureControl;
class RadioGroup;
class UpDown;
} // namespace Plot

class TFLegend : public QMainWindow {
    Q_OBJECT
public:
    explicit TFLegend(QWidget* parent = nullptr);
    ~TFLegend() override;

    QTextEdit* Memo1; // the input zone
    QAction* Police1;
    QAction* Couleurdufond1;
    QPushButton* BitBtn1;
    Plot::RadioGroup* RadioGroup1;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* EditL;
    Plot::UpDown* UpDownL;
    QLabel* Label2;
    QLineEdit* EditH;
    Plot::UpDown* UpDownH;
    QLabel* StaticText1;

    // What the font and colour dialogs open on: their own last choice.
    QFont dialogFont;
    QColor dialogColour = Qt::black;

    void FormCreate();
    void EditLChange();
    void EditHChange();
    void Police1Click();
    void Couleurdufond1Click();
    void RadioGroup1Click();
    void BitBtn1Click();

    // The input zone's justification.
    Qt::Alignment Justification() const;
    // The input zone's settings, which the OK gives the block.
    Scene::TitleBlockSettings Settings() const;

signals:
    // OK: the block's text and the settings it is laid out with, for the magnitude plot.
    void confirmed(const QString& text, const Scene::TitleBlockSettings& settings);
};


namespace UnLegend {

// Opens the picture dialog over `parent` and loads the chosen file into
// `target`; a file that cannot be read is reported and the picture keeps what
// it had.
void ChargerImage(QWidget* parent, Plot::PictureControl* target);

} // namespace UnLegend
