#include "Description.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Marks that reorder or hide text: in a caption they would make it lie about
// what it says.
bool Bidirectional(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A text with a UTF-16 byte-order mark, as UTF-8 without it; other texts as they are.
QByteArray FromUtf16(const QByteArray& text) {
    const bool le = text.startsWith("\xFF\xFE"), be = text.startsWith("\xFE\xFF");
    if (!le && !be) return text;
    if (text.size() % 2 != 0) return QByteArray(1, '\0');
    QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    const QString decoded = utf16(QByteArrayView(text).sliced(2));
    // A stray half of a pair or an odd last byte is no settings file.
    if (utf16.hasError()) return QByteArray(1, '\0');
    return decoded.toUtf8();
}

QByteArrayView Trimmed(QByteArrayView v) {
    while (!v.isEmpty() && IsBlank(v.front())) v = v.sliced(1);
    while (!v.isEmpty() && (IsBlank(v.back()) || v.back() == '\r')) v.chop(1);
    return v;
}
} // namespace

QString Parse(const QByteArray& raw) {
    if (raw.size() > mostBytes) return {};
    const QByteArray text = FromUtf16(raw);
    if (text.contains('\0')) return {};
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
            if (c.category() == QChar::Other_Control || Bidirectional(c.unicode())) c = QLatin1Char(' ');
        return value;
    }
    return {};
}

QString Read(const QString& dir) {
    // Opened without waiting (a named pipe would hold the start-up until
    // someone wrote to it), then taken only if what was opened is a regular
    // file of a settings file's size.
    const QByteArray path = QFile::encodeName(dir + "/Titre.ini");
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    QByteArray text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= mostBytes) {
        text.resize(mostBytes + 1);
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, static_cast<size_t>(text.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    return Parse(text);
}

QString ForCaption(const QString& description) {
    // A window caption takes "[*]" for the place of its modified mark; doubled,
    // it shows as written.
    QString s = description;
    return s.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

} // namespace Description
