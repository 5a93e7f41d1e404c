#pragma once
// The range window: the first and main window, where the frequency range is
// typed and confirmed. Closing it ends the program.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFC_trans : public QDialog {
    Q_OBJECT
public:
    explicit TFC_trans(QWidget* parent = nullptr);
    ~TFC_trans() override;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label4;
    QPushButton* BTbornes;
    QPushButton* BTQuit;

    void BTbornesClick();
    void BTQuitClick();

    // The range confirmed by other means (a circuit file at start): its boxes
    // show the bounds they can hold, and the program is under way.
    void ShowConfirmed(long double from, long double to);

signals:
    // OK with a good range, before the model takes it, then once it has.
    void confirming();
    void confirmed();
    // "Quitter" or the close box: the program ends.
    void quitAsked();

protected:
    void closeEvent(QCloseEvent*) override;
    void reject() override; // Escape: there is no cancel button
};

