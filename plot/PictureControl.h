#pragma once
// A picture lying over the plot: it takes the size of its picture, and a left
// press drags it at once. Where the button is let go decides: on the plot's
// surface the picture's top-left corner lands there; over a picture the drop
// is taken and nothing moves; anywhere else (the title block, the status bar,
// outside the window) nothing is dropped.
#include <QImage>
#include <QWidget>

namespace Plot {

class PictureControl : public QWidget {
    Q_OBJECT
public:
    PictureControl(QWidget* surface, QPoint place, QSize emptySize);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture; }

    // What a release at `global` (screen pixels) does to `dragged`, a child of
    // `surface`: true when it was dropped on the surface and moved.
    static bool Drop(QWidget* dragged, QWidget* surface, QPoint global);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QWidget* surface;
    QImage picture;
    bool dragging = false;
    Qt::CursorShape cursorBefore = Qt::ArrowCursor;
};

} // namespace Plot
