#include "Description.h"

#include <QFile>
#include <QStringDecoder>

namespace Description {

namespace {
QString titre;
} // namespace

const QString& Titre = titre;

void ReadTitre(const QString& dir, bool read) { titre = read ? Read(dir) : QString(); }

namespace {
// A settings file of one line or a few: anything larger is not ours.
constexpr qint64 mostBytes = 64 * 1024;

QString Decode(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    // Files written by older editors are in the Western code page, not UTF-8.
    if (utf8.hasError()) s = QString::fromLatin1(bytes);
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView Trimmed(QByteArrayView v) {
    while (!v.isEmpty() && IsBlank(v.front())) v = v.sliced(1);
    while (!v.isEmpty() && (IsBlank(v.back()) || v.back() == '\r')) v.chop(1);
    return v;
}
} // namespace

QString Parse(const QByteArray& text) {
    if (text.size() > mostBytes || text.contains('\0')) return {};
    QByteArrayView rest(text);
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3); // the mark some editors put first
    bool inSection = false;
    while (!rest.isEmpty()) {
        // A lone carriage return ends a line too, as old editors write them: it
        // must not reach a window caption.
        qsizetype end = rest.indexOf('\n');
        const qsizetype cr = rest.indexOf('\r');
        if (cr >= 0 && (end < 0 || cr < end)) end = cr;
        const QByteArrayView line = Trimmed(end < 0 ? rest : rest.first(end));
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.isEmpty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            inSection = close > 0 && Trimmed(line.sliced(1, close - 1)).compare("Description", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        if (Trimmed(line.first(eq)).compare("desc", Qt::CaseInsensitive) != 0) continue;
        // As written: commas, quotes and all; control characters are no text
        // for a caption and become blanks.
        QString value = Decode(Trimmed(line.sliced(eq + 1)));
        for (QChar& c : value)
            if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
        return value;
    }
    return {};
}

QString Read(const QString& dir) {
    QFile f(dir + "/Titre.ini");
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (f.size() > mostBytes) return {};
    return Parse(f.read(mostBytes + 1));
}

} // namespace Description
