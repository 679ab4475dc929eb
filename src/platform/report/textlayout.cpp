#include "textlayout_p.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

namespace report::detail {

namespace {

// Text is measured on a 1200 dpi surface, the resolution of the PDF.
constexpr double kMeasureDpi = 1200;
constexpr double kPxPerMm = kMeasureDpi / 25.4;

QPaintDevice *measureDevice()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_Mono);
        i.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return i;
    }();
    return &img;
}

struct Measure {
    QFont font;
    QFontMetricsF metrics;
};

const Measure &measure(const Font &f)
{
    // A band asks for the same font many times in a row.
    static Font lastFont;
    static const Measure *last = nullptr;
    if (last && f == lastFont)
        return *last;
    // Never freed: font objects must not outlive the application object.
    static QHash<QString, Measure *> cache;
    const QString key = f.family + u'|' + QString::number(f.size) + u'|' + QChar(f.bold ? u'b' : u'-') +
                        QChar(f.italic ? u'i' : u'-');
    Measure *m = cache.value(key);
    if (!m) {
        const QFont font(f.toQFont(), measureDevice());
        m = new Measure{font, QFontMetricsF(font, measureDevice())};
        cache.insert(key, m);
    }
    lastFont = f;
    last = m;
    return *m;
}

// A wrapped text as it was broken before: the names and addresses of a
// register repeat from row to row.
struct Broken {
    QString text;
    Font font;
    double width = 0;
    friend bool operator==(const Broken &, const Broken &) = default;
};

size_t qHash(const Broken &b, size_t seed = 0)
{
    return qHashMulti(seed, b.text, b.font.family, b.font.size, b.font.bold, b.font.italic, b.width);
}

QStringList layOutLines(const Font &font, const QString &text, double widthMm);

} // namespace

QStringList breakLines(const Font &font, const QString &text, double widthMm)
{
    if (text.isEmpty())
        return {};
    static QHash<Broken, QStringList> cache;
    const Broken key{text, font, widthMm};
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    if (cache.size() >= 20000)
        cache.clear(); // a bound, not a policy: a long report refills it with its own texts
    const QStringList lines = layOutLines(font, text, widthMm);
    cache.insert(key, lines);
    return lines;
}

namespace {

QStringList layOutLines(const Font &font, const QString &text, double widthMm)
{
    QStringList out;
    const Measure &m = measure(font);
    QString t = text;
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, m.font, measureDevice());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthMm * kPxPerMm);
        QString s = t.mid(line.textStart(), line.textLength());
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back().isSpace()))
            s.chop(1);
        out << s;
    }
    layout.endLayout();
    return out;
}

} // namespace

double linesHeight(const Font &font, int lines)
{
    if (lines <= 0)
        return 0;
    const QFontMetricsF &fm = measure(font).metrics;
    return (lines * fm.height() + (lines - 1) * fm.leading()) / kPxPerMm;
}

double textHeight(const Font &font, const QString &text)
{
    return linesHeight(font, int(text.count(u'\n')) + 1);
}

} // namespace report::detail
