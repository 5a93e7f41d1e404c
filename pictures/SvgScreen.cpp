#include "SvgScreen.h"

#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace Pictures::SvgScreen {

namespace {

QString Mib(qsizetype bytes) {
    return QString::number(bytes >> 20);
}

QString TooComplex(const QString& what) {
    return QString::fromUtf8("Image trop complexe : %1.").arg(what);
}

bool IsGzip(const QByteArray& bytes) {
    return bytes.size() >= 2 && static_cast<uchar>(bytes[0]) == 0x1F && static_cast<uchar>(bytes[1]) == 0x8B;
}

// A compressed document expanded, its first gzip member only, and never past
// MaxDocumentBytes: a few kilobytes may expand to gigabytes.
Screened Gunzip(const QByteArray& bytes) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {{}, QString::fromUtf8("Image SVG compressée incorrecte")};
    QByteArray out;
    out.resize(std::min<qsizetype>(MaxDocumentBytes + 1, std::max<qsizetype>(64 << 10, bytes.size() * 4)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    qsizetype produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == out.size()) {
            if (out.size() > MaxDocumentBytes) break;
            out.resize(std::min<qsizetype>(MaxDocumentBytes + 1, out.size() * 2));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_in == 0) break; // cut short
    }
    inflateEnd(&z);
    if (produced > MaxDocumentBytes)
        return {{}, QString::fromUtf8("Image SVG compressée trop grande une fois décompressée (plus de %1 Mio).")
                        .arg(Mib(MaxDocumentBytes))};
    if (status != Z_STREAM_END) return {{}, QString::fromUtf8("Image SVG compressée incorrecte")};
    out.resize(produced);
    return {out, {}};
}

// A reference QtSvg would follow inside the document, or data it carries.
bool Inside(QStringView target) {
    const QStringView t = target.trimmed();
    return t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// The elements as a tree with the `<use>` references laid over it.
struct Element {
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
    int target = -1; // the element a <use> refers to
};

// How many elements and how deep the document is once every <use> stands for
// what it refers to: a post-order walk of the tree and its references with an
// explicit stack. A reference back into the walk is a loop.
QString Expand(std::vector<Element>& elements) {
    const int n = static_cast<int>(elements.size());
    std::vector<qint64> size(n, 0);
    std::vector<int> depth(n, 0);
    enum State : unsigned char { Unseen, Open, Done };
    std::vector<State> state(n, Unseen);
    // A frame: the element, and how far along its edges the walk is (its
    // children, then its reference).
    struct Frame {
        int element;
        int child;
        bool referenceTaken;
    };
    std::vector<Frame> stack;
    for (int root = 0; root < n; ++root) {
        if (state[root] != Unseen || elements[root].parent >= 0) continue;
        stack.push_back({root, elements[root].firstChild, false});
        state[root] = Open;
        while (!stack.empty()) {
            Frame& f = stack.back();
            int nextElement = -1;
            if (f.child >= 0) {
                nextElement = f.child;
                f.child = elements[f.child].next;
            } else if (!f.referenceTaken && elements[f.element].target >= 0) {
                f.referenceTaken = true;
                nextElement = elements[f.element].target;
                if (state[nextElement] == Open)
                    return QString::fromUtf8("Image SVG incorrecte : un élément <use> fait référence à lui-même.");
            } else {
                // All its edges walked: its own count.
                const int e = f.element;
                qint64 total = 1;
                int deepest = 0;
                for (int c = elements[e].firstChild; c >= 0; c = elements[c].next) {
                    total += size[c];
                    deepest = std::max(deepest, depth[c]);
                }
                if (elements[e].target >= 0) {
                    total += size[elements[e].target];
                    deepest = std::max(deepest, depth[elements[e].target]);
                }
                size[e] = std::min(total, MaxExpandedElements + 1);
                depth[e] = deepest + 1;
                if (size[e] > MaxExpandedElements)
                    return TooComplex(QString::fromUtf8("plus de %1 éléments une fois les <use> développés")
                                          .arg(QLocale(QLocale::French).toString(MaxExpandedElements)));
                if (depth[e] > MaxDepth)
                    return TooComplex(QString::fromUtf8("plus de %1 niveaux d'éléments imbriqués ou de <use>")
                                          .arg(MaxDepth));
                state[e] = Done;
                stack.pop_back();
                continue;
            }
            if (state[nextElement] == Done) continue;
            if (state[nextElement] == Open)
                return QString::fromUtf8("Image SVG incorrecte : un élément <use> fait référence à lui-même.");
            state[nextElement] = Open;
            stack.push_back({nextElement, elements[nextElement].firstChild, false});
        }
    }
    return {};
}

} // namespace

Screened Screen(const QByteArray& bytes, const QString& bad) {
    Screened s{bytes, {}};
    if (IsGzip(bytes)) {
        s = Gunzip(bytes);
        if (!s.refusal.isEmpty()) return s;
        if (IsGzip(s.document)) return {{}, QString::fromUtf8("Image SVG compressée incorrecte")};
    }
    if (s.document.size() > MaxDocumentBytes)
        return {{}, QString::fromUtf8("Image SVG trop grande : plus de %1 Mio.").arg(Mib(MaxDocumentBytes))};

    std::vector<Element> elements;
    std::vector<int> open;            // the elements enclosing the reader's place
    QHash<QString, int> ids;          // id → element
    std::vector<std::pair<int, QString>> uses; // <use> → the id it names
    QXmlStreamReader xml(s.document);
    // As QtSvg reads it: prefixes are part of the names.
    xml.setNamespaceProcessing(false);
    const auto local = [](QStringView qualified) {
        const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
        return colon < 0 ? qualified : qualified.mid(colon + 1);
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (static_cast<int>(elements.size()) >= MaxElements)
            return {{}, TooComplex(QString::fromUtf8("plus de %1 éléments")
                                       .arg(QLocale(QLocale::French).toString(MaxElements)))};
        if (static_cast<int>(open.size()) >= MaxDepth)
            return {{}, TooComplex(QString::fromUtf8("plus de %1 niveaux d'éléments imbriqués ou de <use>")
                                       .arg(MaxDepth))};
        const int e = static_cast<int>(elements.size());
        Element element;
        if (!open.empty()) {
            Element& parent = elements[open.back()];
            element.parent = open.back();
            if (parent.lastChild >= 0)
                elements[parent.lastChild].next = e;
            else
                parent.firstChild = e;
            parent.lastChild = e;
        }
        elements.push_back(element);
        open.push_back(e);

        const QStringView name = local(xml.qualifiedName());
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.value().size() > MaxAttributeBytes)
                return {{}, TooComplex(QString::fromUtf8("un attribut de plus de %1 Mio").arg(Mib(MaxAttributeBytes)))};
            const QStringView attribute = local(a.qualifiedName());
            if (a.qualifiedName() == QLatin1String("id")) {
                ids.insert(a.value().toString(), e);
            } else if (attribute == QLatin1String("href") && name != QLatin1String("a")) {
                // A picture is drawn from itself alone: no file, device, pipe
                // or address it names is ever opened. Links of <a> are never
                // followed when drawing.
                if (!Inside(a.value()))
                    return {{}, QString::fromUtf8("L'image SVG fait référence à un fichier ou une adresse "
                                                  "extérieurs (%1) : refusée.")
                                    .arg(a.value().left(60).toString())};
                if (name == QLatin1String("use") && a.value().trimmed().startsWith(QLatin1Char('#')))
                    uses.emplace_back(e, a.value().trimmed().mid(1).toString());
            }
        }
    }
    if (xml.hasError()) return {{}, bad};
    for (const auto& [use, id] : uses) {
        const auto found = ids.constFind(id);
        if (found != ids.constEnd()) elements[use].target = *found;
    }
    const QString refusal = Expand(elements);
    if (!refusal.isEmpty()) return {{}, refusal};
    return s;
}

} // namespace Pictures::SvgScreen
