#include "SvgScreen.h"

#include "PicturesRender.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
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

// A piece of the document quoted in a message: short, on one line.
QString Quoted(QStringView text) {
    QString quoted = text.left(60).toString();
    for (QChar& c : quoted)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return quoted;
}

// What QtSvg may take out of the data: URI of an <image>. This version of it
// decodes the base64 after the last "base64,"; later ones decode the URI as
// a URL. Both are looked at.
std::vector<QByteArray> Payloads(QStringView uri) {
    std::vector<QByteArray> payloads;
    const qsizetype marker = uri.lastIndexOf(QLatin1String("base64,"));
    if (marker >= 0) payloads.push_back(QByteArray::fromBase64(uri.mid(marker + 7).toLatin1()));
    const QByteArray url = QByteArray::fromPercentEncoding(uri.mid(5).toUtf8());
    const qsizetype comma = url.indexOf(',');
    if (comma >= 0) {
        QByteArray payload = url.mid(comma + 1);
        if (url.left(comma).trimmed().toLower().endsWith(";base64")) payload = QByteArray::fromBase64(payload);
        if (payloads.empty() || payload != payloads.front()) payloads.push_back(payload);
    }
    return payloads;
}

// The picture an <image> carries, looked at as QtSvg's reader will: it takes
// any format Qt reads, SVG included, which nothing would screen. A nested
// document is refused outright; a raster picture has its declared size
// checked, and counted in `pixels`. An <image> QtSvg cannot decode it takes
// for a file name, so it is refused too.
QString EmbeddedImage(QStringView href, qint64& pixels) {
    const QStringView uri = href.trimmed();
    const QString unreadable =
        QString::fromUtf8("Image SVG incorrecte : une image incorporée est illisible (%1).").arg(Quoted(href));
    if (!uri.startsWith(QLatin1String("data:"))) return unreadable;
    bool readable = false;
    for (QByteArray& payload : Payloads(uri)) {
        QBuffer buffer(&payload);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader(&buffer).format();
        if (format.startsWith("svg"))
            return QString::fromUtf8("L'image SVG contient un document SVG incorporé (élément <image>) : refusée.");
        if (format.isEmpty()) continue;
        readable = true;
        QSize size;
        const QString refusal = Render::EmbeddedRefusal(payload, format, size);
        if (!refusal.isEmpty()) return refusal;
        // A size the header does not tell counts as the largest picture.
        pixels += size.isValid() ? qint64(size.width()) * size.height() : MaxPixels;
        if (pixels > MaxEmbeddedPixels)
            return TooComplex(QString::fromUtf8("images incorporées de plus de %1 pixels en tout")
                                  .arg(QLocale(QLocale::French).toString(MaxEmbeddedPixels)));
    }
    return readable ? QString() : unreadable;
}

// A graph in compressed rows: the edges of node v are edges[begin[v]] up to
// edges[begin[v + 1]].
struct Graph {
    std::vector<int> begin;
    std::vector<int> edges;
};

Graph Build(int nodes, const std::vector<std::pair<int, int>>& arcs) {
    Graph g;
    g.begin.assign(nodes + 1, 0);
    for (const auto& [from, to] : arcs) ++g.begin[from + 1];
    for (int v = 0; v < nodes; ++v) g.begin[v + 1] += g.begin[v];
    g.edges.resize(arcs.size());
    std::vector<int> filled(g.begin.begin(), g.begin.end() - 1);
    for (const auto& [from, to] : arcs) g.edges[filled[from]++] = to;
    return g;
}

// Every node finished once after all it reaches (a post-order walk with an
// explicit stack: the graphs are as deep as the document is hostile). An
// edge back into the walk is a loop. `finish` refuses, or says nothing.
template <typename Finish>
QString Walk(const Graph& g, const QString& loop, Finish finish) {
    const int nodes = static_cast<int>(g.begin.size()) - 1;
    enum State : unsigned char { Unseen, Open, Done };
    std::vector<State> state(nodes, Unseen);
    struct Frame {
        int node;
        int edge; // the next one to take
    };
    std::vector<Frame> stack;
    for (int start = 0; start < nodes; ++start) {
        if (state[start] != Unseen) continue;
        state[start] = Open;
        stack.push_back({start, g.begin[start]});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.edge == g.begin[f.node + 1]) {
                const QString refusal = finish(f.node);
                if (!refusal.isEmpty()) return refusal;
                state[f.node] = Done;
                stack.pop_back();
                continue;
            }
            const int to = g.edges[f.edge++];
            if (state[to] == Open) return loop;
            if (state[to] == Done) continue;
            state[to] = Open;
            stack.push_back({to, g.begin[to]});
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

    // The elements, and after them the names they are known by: QtSvg takes
    // `id` or else `xml:id`, and when a name is given twice, the element
    // read so far or the last one, depending on where the reference stands.
    // A reference here stands for every element of that name.
    int elements = 0;
    std::vector<int> open;                     // the elements enclosing the reader's place
    QHash<QString, int> names;                 // name → its number
    std::vector<std::pair<int, int>> children; // element → child
    std::vector<std::pair<int, int>> uses;     // <use> → the name it refers to
    std::vector<std::pair<int, int>> linked;   // element → the name it takes its content from
    std::vector<std::pair<int, int>> named;    // name → element
    const auto name = [&](QStringView text) {
        const QString key = text.toString();
        if (const auto found = names.constFind(key); found != names.constEnd()) return *found;
        const int n = static_cast<int>(names.size());
        names.insert(key, n);
        return n;
    };
    qint64 embeddedPixels = 0;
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
        if (elements >= MaxElements)
            return {{}, TooComplex(QString::fromUtf8("plus de %1 éléments")
                                       .arg(QLocale(QLocale::French).toString(MaxElements)))};
        if (static_cast<int>(open.size()) >= MaxDepth)
            return {{}, TooComplex(QString::fromUtf8("plus de %1 niveaux d'éléments imbriqués ou de <use>")
                                       .arg(MaxDepth))};
        const int e = elements++;
        if (!open.empty()) children.emplace_back(open.back(), e);
        open.push_back(e);

        const QStringView element = local(xml.qualifiedName());
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.value().size() > MaxAttributeBytes)
                return {{}, TooComplex(QString::fromUtf8("un attribut de plus de %1 Mio").arg(Mib(MaxAttributeBytes)))};
            const QStringView attribute = local(a.qualifiedName());
            if (a.qualifiedName() == QLatin1String("id") || a.qualifiedName() == QLatin1String("xml:id")) {
                if (!a.value().isEmpty()) named.emplace_back(name(a.value()), e);
            } else if (attribute == QLatin1String("href") && element != QLatin1String("a")) {
                // A picture is drawn from itself alone: no file, device, pipe
                // or address it names is ever opened. Links of <a> are never
                // followed when drawing.
                if (!Inside(a.value()))
                    return {{}, QString::fromUtf8("L'image SVG fait référence à un fichier ou une adresse "
                                                  "extérieurs (%1) : refusée.")
                                    .arg(Quoted(a.value()))};
                const QStringView target = a.value().trimmed();
                if (element == QLatin1String("image")) {
                    const QString refusal = EmbeddedImage(a.value(), embeddedPixels);
                    if (!refusal.isEmpty()) return {{}, refusal};
                } else if (target.startsWith(QLatin1Char('#'))) {
                    // A gradient takes its stops from the one it names,
                    // which may take them from another.
                    (element == QLatin1String("use") ? uses : linked).emplace_back(e, name(target.mid(1)));
                }
            }
        }
    }
    if (xml.hasError()) return {{}, bad};

    // Names are nodes after the elements, each leading to every element of
    // that name.
    const int nodes = elements + static_cast<int>(names.size());
    std::vector<std::pair<int, int>> arcs = children;
    for (const auto& [e, n] : uses) arcs.emplace_back(e, elements + n);
    for (const auto& [n, e] : named) arcs.emplace_back(elements + n, e);
    const Graph drawing = Build(nodes, arcs);

    // How many elements and how deep the document is once every <use> stands
    // for what it names.
    std::vector<qint64> size(nodes, 0);
    std::vector<int> depth(nodes, 0);
    const auto expanded = [&](int v) {
        const bool isName = v >= elements;
        qint64 total = isName ? 0 : 1;
        int deepest = 0;
        for (int k = drawing.begin[v]; k < drawing.begin[v + 1]; ++k) {
            total += size[drawing.edges[k]];
            deepest = std::max(deepest, depth[drawing.edges[k]]);
        }
        size[v] = std::min(total, MaxExpandedElements + 1);
        depth[v] = deepest + (isName ? 0 : 1);
        if (size[v] > MaxExpandedElements)
            return TooComplex(QString::fromUtf8("plus de %1 éléments une fois les <use> développés")
                                  .arg(QLocale(QLocale::French).toString(MaxExpandedElements)));
        if (depth[v] > MaxDepth)
            return TooComplex(QString::fromUtf8("plus de %1 niveaux d'éléments imbriqués ou de <use>").arg(MaxDepth));
        return QString();
    };
    QString refusal =
        Walk(drawing, QString::fromUtf8("Image SVG incorrecte : un élément <use> fait référence à lui-même."), expanded);
    if (!refusal.isEmpty()) return {{}, refusal};

    // How long the chains of gradients taking their stops from one another
    // are: QtSvg walks them by recursion, searching each step in the list of
    // the steps before.
    arcs = std::move(linked);
    for (auto& arc : arcs) arc.second += elements;
    for (const auto& [n, e] : named) arcs.emplace_back(elements + n, e);
    const Graph links = Build(nodes, arcs);
    std::vector<int> chain(nodes, 0);
    refusal = Walk(links, QString::fromUtf8("Image SVG incorrecte : un dégradé fait référence à lui-même."), [&](int v) {
        int longest = 0;
        for (int k = links.begin[v]; k < links.begin[v + 1]; ++k) longest = std::max(longest, chain[links.edges[k]]);
        chain[v] = longest + (v < elements ? 1 : 0);
        if (chain[v] > MaxLinkChain)
            return TooComplex(QString::fromUtf8("plus de %1 dégradés enchaînés les uns aux autres").arg(MaxLinkChain));
        return QString();
    });
    if (!refusal.isEmpty()) return {{}, refusal};
    return s;
}

} // namespace Pictures::SvgScreen
