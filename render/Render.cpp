#include "Render.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace Render {

namespace {

void DrawTitleBlock(QPainter& p, const TitleBlock& b) {
    if (b.rect.isEmpty()) return;
    p.save();
    // From the block's corner, then the paper's, as the editor draws itself:
    // a vector picture keeps the coordinates the editor's own drawing gave.
    p.translate(b.rect.topLeft());
    const QRect outline(QPoint(0, 0), b.rect.size());
    p.setClipRect(outline, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(b.frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline.adjusted(0, 0, -1, -1));
    p.translate(1, 1);
    const QRect paper(QPoint(0, 0), outline.size() - QSize(2, 2));
    p.setClipRect(paper, Qt::IntersectClip);
    p.fillRect(paper, b.paper);
    // Laid out as an editor of the paper's width lays it out: the lines
    // break at words, a word wider than the block anywhere, and what runs
    // below the paper is cut.
    QTextDocument doc;
    doc.setDefaultFont(b.font);
    QTextOption o;
    o.setAlignment(b.alignment);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(o);
    doc.setPlainText(b.text);
    doc.setTextWidth(paper.width());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, b.ink);
    ctx.clip = paper;
    doc.documentLayout()->draw(&p, ctx);
    p.restore();
}

void DrawPicture(QPainter& p, const Picture& picture) {
    if (picture.image.isNull()) return; // an empty place shows what lies under it
    p.save();
    p.translate(picture.at);
    p.drawImage(0, 0, picture.image);
    p.restore();
}

void DrawStatus(QPainter& p, const StatusStrip& s, QSize size) {
    p.save();
    // From the strip's corner, as a status bar draws: a vector picture keeps
    // the text where the bar's own drawing put it.
    p.translate(0, size.height() - s.height);
    const QRect strip(0, 0, size.width(), s.height);
    p.setClipRect(strip, Qt::IntersectClip);
    p.fillRect(strip, s.paper);
    p.setFont(s.font);
    p.setPen(s.ink);
    // The margins of a status bar's message.
    p.drawText(QRect(6, 0, strip.width() - 18, strip.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               s.text);
    p.restore();
}

} // namespace

void RenderOverlays(QPainter& p, const PlotScene& scene) {
    if (scene.titleBlock) DrawTitleBlock(p, *scene.titleBlock);
    for (const Picture& picture : scene.pictures) DrawPicture(p, picture);
    if (scene.status) DrawStatus(p, *scene.status, scene.size);
}

} // namespace Render
