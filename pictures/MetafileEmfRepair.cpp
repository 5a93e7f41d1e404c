#include "MetafileEmfRepair.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Metafile {

namespace {

constexpr std::uint32_t EmrExtTextOutA = 83;
constexpr std::uint32_t EmrExtTextOutW = 84;
constexpr std::uint32_t EmrCreateMonoBrush = 93;
constexpr std::uint32_t EmrCreateDibPatternBrushPt = 94;
constexpr std::uint32_t EtoGlyphIndex = 0x0010;

// Both pattern brushes: the record head, the brush's slot, its colour usage,
// then where the bitmap header and the bits are and their lengths.
constexpr std::int64_t BrushFixed = 32;

std::uint32_t U32(const QByteArray& b, std::int64_t at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
void PutU32(QByteArray& b, std::int64_t at, std::uint32_t v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

bool PatternBrush(std::uint32_t type) {
    return type == EmrCreateMonoBrush || type == EmrCreateDibPatternBrushPt;
}

// The size a pattern brush's record must have for the converter to read
// `bitsLength` bytes both from its bits and from its bitmap header on (it
// compares and copies that much from the header's start).
std::int64_t PaddedSize(const QByteArray& b, std::int64_t at, std::int64_t size, std::int64_t bitsLength) {
    const std::int64_t offBmi = U32(b, at + 16), offBits = U32(b, at + 24);
    return (std::max(size, std::max(offBmi, offBits) + bitsLength) + 3) & ~std::int64_t(3);
}

// The brush record as it is, its bits said to be `bitsLength` long, with
// zeros after it as far as the converter then reads. Its bitmap header and
// bits stay where they were.
QByteArray PaddedBrush(const QByteArray& b, std::int64_t at, std::int64_t size, std::int64_t bitsLength) {
    QByteArray out = b.mid(at, size);
    out.resize(static_cast<qsizetype>(PaddedSize(b, at, size, bitsLength)), '\0');
    PutU32(out, 4, static_cast<std::uint32_t>(out.size()));
    PutU32(out, 28, static_cast<std::uint32_t>(bitsLength));
    return out;
}

constexpr std::uint32_t EmrSelectObject = 37;
constexpr std::uint32_t EmrDeleteObject = 40;
constexpr std::uint32_t EmrExtCreateFontIndirectW = 82;

// What picks a font: its face, weight and slant, from the LOGFONT of a font
// record.
struct FontAsked {
    QString face;
    int weight = 400;
    bool italic = false;
    QString Key() const { return face + QLatin1Char('/') + QString::number(weight) + (italic ? "i" : ""); }
};

// Glyph numbers back to characters, for the font Qt itself finds for the
// record's face: every character of the basic plane the font maps, the
// lowest first. Empty without a GUI application, where no font can be looked
// up, and when that face is not installed.
class GlyphCharacters {
public:
    const QHash<quint32, char16_t>& Of(const FontAsked& asked) {
        const QString key = asked.Key();
        auto found = cache_.find(key);
        if (found != cache_.end()) return *found;
        QHash<quint32, char16_t>& map = cache_[key];
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return map;
        QFont font(asked.face);
        font.setWeight(static_cast<QFont::Weight>(std::clamp(asked.weight, 100, 900)));
        font.setItalic(asked.italic);
        font.setPixelSize(64);
        // Glyph numbers belong to one font: a substitute would draw other
        // characters, so without the face itself the text is left out.
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid() || asked.face.isEmpty() || raw.familyName().compare(asked.face, Qt::CaseInsensitive) != 0)
            return map;
        std::vector<QChar> characters;
        for (char32_t c = 0x20; c <= 0xFFFD; ++c)
            if (c < 0xD800 || c > 0xDFFF) characters.push_back(QChar(static_cast<char16_t>(c)));
        std::vector<quint32> glyphs(characters.size());
        int count = static_cast<int>(glyphs.size());
        if (!raw.glyphIndexesForChars(characters.data(), static_cast<int>(characters.size()), glyphs.data(), &count))
            return map;
        for (int i = 0; i < count && i < static_cast<int>(characters.size()); ++i)
            if (glyphs[i] != 0 && !map.contains(glyphs[i])) map.insert(glyphs[i], characters[i].unicode());
        return map;
    }

private:
    QHash<QString, QHash<quint32, char16_t>> cache_;
};

FontAsked FontOf(const QByteArray& b, std::int64_t at, std::int64_t size) {
    FontAsked asked;
    asked.weight = static_cast<int>(qFromLittleEndian<qint32>(b.constData() + at + 28));
    if (asked.weight <= 0) asked.weight = 400;
    asked.italic = b.at(static_cast<qsizetype>(at + 32)) != 0;
    const std::int64_t face = at + 40;
    for (std::int64_t i = 0; i < 32 && face + 2 * i + 2 <= at + size; ++i) {
        const char16_t c = qFromLittleEndian<quint16>(b.constData() + face + 2 * i);
        if (c == 0) break;
        asked.face += QChar(c);
    }
    return asked;
}

} // namespace

std::optional<QByteArray> ForConverter(const QByteArray& emf) {
    const std::int64_t length = emf.size();
    // First the largest pattern bitmap and how many there are, then what
    // giving them all that length adds.
    std::int64_t largest = 0, patterns = 0, added = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t at = 0; at + 8 <= length;) {
            const std::uint32_t type = U32(emf, at);
            const std::int64_t size = U32(emf, at + 4);
            if (size < 8 || size > length - at) break;
            if (PatternBrush(type) && size >= BrushFixed) {
                if (pass == 0) {
                    largest = std::max<std::int64_t>(largest, U32(emf, at + 28));
                    ++patterns;
                } else {
                    added += PaddedSize(emf, at, size, largest) - size;
                    if (added > MaxPatternBytes) return std::nullopt;
                }
            }
            at += size;
        }
    }

    QByteArray out;
    out.reserve(static_cast<qsizetype>(length + added));
    GlyphCharacters glyphCharacters;
    QHash<std::uint32_t, FontAsked> fonts; // by object slot
    FontAsked current;
    for (std::int64_t at = 0; at + 8 <= length;) {
        const std::uint32_t type = U32(emf, at);
        const std::int64_t size = U32(emf, at + 4);
        if (size < 8 || size > length - at) break;
        if (type == EmrExtCreateFontIndirectW && size >= 12 + 92) fonts.insert(U32(emf, at + 8), FontOf(emf, at, size));
        if (type == EmrDeleteObject && size >= 12) fonts.remove(U32(emf, at + 8));
        if (type == EmrSelectObject && size >= 12) {
            const std::uint32_t slot = U32(emf, at + 8);
            if (fonts.contains(slot)) current = fonts.value(slot);
            else if (slot >= 0x8000000A && slot <= 0x80000011) current = FontAsked(); // a stock font
        }
        if (PatternBrush(type) && size >= BrushFixed && patterns > 1) {
            out += PaddedBrush(emf, at, size, largest);
        } else if ((type == EmrExtTextOutA || type == EmrExtTextOutW) && size >= 56 &&
                   (U32(emf, at + 52) & EtoGlyphIndex)) {
            // The text record's own fields: the reference point, then the
            // number of characters, where they are, and the options. The
            // glyph numbers become the characters they draw, in place; with
            // no font to map them by, the text is left out.
            const std::int64_t start = out.size();
            out += emf.mid(at, size);
            PutU32(out, start + 52, U32(emf, at + 52) & ~EtoGlyphIndex);
            const QHash<quint32, char16_t>& characters = glyphCharacters.Of(current);
            const std::int64_t count = U32(emf, at + 44), string = U32(emf, at + 48);
            if (characters.isEmpty() || type != EmrExtTextOutW || string > size || count > (size - string) / 2) {
                PutU32(out, start + 44, 0);
            } else {
                for (std::int64_t i = 0; i < count; ++i) {
                    char* unit = out.data() + start + string + 2 * i;
                    qToLittleEndian<quint16>(characters.value(qFromLittleEndian<quint16>(unit), u'\uFFFD'), unit);
                }
            }
        } else {
            out += emf.mid(at, size);
        }
        at += size;
    }
    PutU32(out, 48, static_cast<std::uint32_t>(out.size())); // the header's file length
    return out;
}

namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_' || c == '.';
}

// Reads an element's start tag from `at` (on its '<'): its name and its
// attributes, `end` just past its '>' (or at the text's end), `empty` when
// it closes itself.
struct Tag {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> attributes; // value without its quotes
    qsizetype end = 0;
    bool empty = false;
};

Tag ReadTag(std::string_view s, qsizetype at) {
    Tag tag;
    const qsizetype n = static_cast<qsizetype>(s.size());
    qsizetype i = at + 1;
    const qsizetype nameStart = i;
    while (i < n && NameChar(s[i])) ++i;
    tag.name = s.substr(nameStart, i - nameStart);
    while (i < n) {
        while (i < n && Space(s[i])) ++i;
        if (i >= n) break;
        if (s[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '>') {
            tag.empty = true;
            tag.end = i + 2;
            return tag;
        }
        const qsizetype attrStart = i;
        while (i < n && NameChar(s[i])) ++i;
        if (i == attrStart) { // not an attribute: step over it
            ++i;
            continue;
        }
        const std::string_view name = s.substr(attrStart, i - attrStart);
        while (i < n && Space(s[i])) ++i;
        if (i < n && s[i] == '=') {
            ++i;
            while (i < n && Space(s[i])) ++i;
            if (i < n && (s[i] == '"' || s[i] == '\'')) {
                const char quote = s[i];
                const qsizetype valueStart = ++i;
                while (i < n && s[i] != quote) ++i;
                tag.attributes.emplace_back(name, s.substr(valueStart, i - valueStart));
                if (i < n) ++i;
                continue;
            }
        }
        tag.attributes.emplace_back(name, std::string_view());
    }
    tag.end = n;
    return tag;
}

double Number(const Tag& tag, std::string_view name) {
    for (const auto& [key, value] : tag.attributes)
        if (key == name) {
            bool ok = false;
            const double v = QByteArray(value.data(), static_cast<qsizetype>(value.size())).toDouble(&ok);
            return ok ? v : 0;
        }
    return 0;
}

QByteArray N(double v) {
    return QByteArray::number(v, 'f', 4);
}

// A <rect> or <ellipse> as path commands, a closed figure of its own.
QByteArray AsPathData(const Tag& tag) {
    if (tag.name == "rect") {
        double x = Number(tag, "x"), y = Number(tag, "y"), w = Number(tag, "width"), h = Number(tag, "height");
        if (w < 0) x += w, w = -w;
        if (h < 0) y += h, h = -h;
        const double rx = std::clamp(Number(tag, "rx"), 0.0, w / 2), ry = std::clamp(Number(tag, "ry"), 0.0, h / 2);
        if (rx <= 0 || ry <= 0)
            return " M " + N(x) + ' ' + N(y) + " H " + N(x + w) + " V " + N(y + h) + " H " + N(x) + " Z ";
        const QByteArray arc = " A " + N(rx) + ' ' + N(ry) + " 0 0 1 ";
        return " M " + N(x + rx) + ' ' + N(y) + " H " + N(x + w - rx) + arc + N(x + w) + ' ' + N(y + ry) + " V " +
               N(y + h - ry) + arc + N(x + w - rx) + ' ' + N(y + h) + " H " + N(x + rx) + arc + N(x) + ' ' +
               N(y + h - ry) + " V " + N(y + ry) + arc + N(x + rx) + ' ' + N(y) + " Z ";
    }
    if (tag.name == "ellipse") {
        const double cx = Number(tag, "cx"), cy = Number(tag, "cy");
        const double rx = std::abs(Number(tag, "rx")), ry = std::abs(Number(tag, "ry"));
        const QByteArray arc = " A " + N(rx) + ' ' + N(ry) + " 0 1 0 ";
        return " M " + N(cx - rx) + ' ' + N(cy) + arc + N(cx + rx) + ' ' + N(cy) + arc + N(cx - rx) + ' ' + N(cy) + " Z ";
    }
    return {};
}

// From `at` on an element's '<' inside a path's data: past the element,
// with its children and text, and the path commands it stands for.
qsizetype SkipElement(std::string_view s, qsizetype at, QByteArray& data) {
    const qsizetype n = static_cast<qsizetype>(s.size());
    int depth = 0;
    qsizetype i = at;
    while (i < n) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (s.substr(i, 9) == "<![CDATA[") {
            const size_t close = s.find("]]>", i + 9);
            i = close == std::string_view::npos ? n : static_cast<qsizetype>(close) + 3;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '/') {
            const size_t close = s.find('>', i);
            i = close == std::string_view::npos ? n : static_cast<qsizetype>(close) + 1;
            if (--depth <= 0) return i;
            continue;
        }
        const Tag tag = ReadTag(s, i);
        if (depth == 0) data += AsPathData(tag);
        i = tag.end;
        if (!tag.empty) ++depth;
        if (depth == 0) return i;
    }
    return n;
}

} // namespace

QByteArray RepairedSvg(const QByteArray& svg) {
    const std::string_view s(svg.constData(), static_cast<size_t>(svg.size()));
    const qsizetype n = svg.size();
    QByteArray out;
    out.reserve(n + n / 16);
    qsizetype i = 0;
    while (i < n) {
        const size_t next = s.find('<', static_cast<size_t>(i));
        if (next == std::string_view::npos) {
            out.append(svg.constData() + i, n - i);
            break;
        }
        out.append(svg.constData() + i, static_cast<qsizetype>(next) - i);
        i = static_cast<qsizetype>(next);
        // Text and comments as they are.
        if (s.substr(i, 2) == "<!" || s.substr(i, 2) == "<?" || s.substr(i, 2) == "</") {
            const std::string_view close = s.substr(i, 9) == "<![CDATA[" ? "]]>" : s.substr(i, 4) == "<!--" ? "-->" : ">";
            const size_t end = s.find(close, static_cast<size_t>(i) + 2);
            const qsizetype stop = end == std::string_view::npos ? n : static_cast<qsizetype>(end + close.size());
            out.append(svg.constData() + i, stop - i);
            i = stop;
            continue;
        }
        // A start tag, written again attribute by attribute. A path's data
        // is read up to the quote that ends it, elements inside it turned
        // into path commands or left out.
        qsizetype j = i + 1;
        while (j < n && NameChar(s[j])) ++j;
        const std::string_view name = s.substr(i + 1, j - i - 1);
        out.append('<').append(name.data(), static_cast<qsizetype>(name.size()));
        std::unordered_set<std::string_view> seen;
        bool closed = false;
        while (j < n && !closed) {
            while (j < n && Space(s[j])) ++j;
            if (j >= n) break;
            if (s[j] == '>' || (s[j] == '/' && j + 1 < n && s[j + 1] == '>')) {
                const qsizetype stop = s[j] == '>' ? j + 1 : j + 2;
                if (stop == j + 2) out.append(' ');
                out.append(svg.constData() + j, stop - j);
                j = stop;
                closed = true;
                break;
            }
            const qsizetype attrStart = j;
            while (j < n && NameChar(s[j])) ++j;
            if (j == attrStart) { // a stray character: kept
                out.append(s[j]);
                ++j;
                continue;
            }
            const std::string_view attr = s.substr(attrStart, j - attrStart);
            while (j < n && Space(s[j])) ++j;
            if (j >= n || s[j] != '=') {
                out.append(' ').append(attr.data(), static_cast<qsizetype>(attr.size()));
                continue;
            }
            ++j;
            while (j < n && Space(s[j])) ++j;
            if (j >= n || (s[j] != '"' && s[j] != '\'')) continue;
            const char quote = s[j++];
            QByteArray value;
            if (name == "path" && attr == "d") {
                while (j < n && s[j] != quote) {
                    if (s[j] == '<') {
                        j = SkipElement(s, j, value);
                    } else {
                        value.append(s[j]);
                        ++j;
                    }
                }
            } else {
                const size_t end = s.find(quote, static_cast<size_t>(j));
                const qsizetype stop = end == std::string_view::npos ? n : static_cast<qsizetype>(end);
                value = QByteArray(svg.constData() + j, stop - j);
                j = stop;
            }
            if (j < n) ++j; // the closing quote
            if (!seen.insert(attr).second) continue; // written twice: the first one stands
            out.append(' ').append(attr.data(), static_cast<qsizetype>(attr.size())).append('=').append(quote);
            out.append(value).append(quote);
        }
        i = j;
    }
    return out;
}

} // namespace Metafile
