/*
 * Lays out the six pages of the printed enforcement title form in two variants: kind 1 is the
 * single-position form, and any other kind is the four-position form. Small builders (boxes,
 * ticks, section, ruled, person) turn tables of coordinates, captions and field keys into FormCell
 * lists, which the page functions append to a report::FormPage. titleFormPage picks the page by
 * number. titleFormValues turns the title table's values, and those of an optional section N
 * table, into strings keyed by field name; titleFormSheet fills a page with that map. Field keys
 * on the pages are therefore the same names the value map is built from. Content spans x 10 to 200
 * and reaches down to y 287.
 */
#include "title_form_pages.h"

#include "platform/store/table.h"
#include "platform/text/format.h"
#include "titles.h"

namespace dunning {

namespace {

using report::FormCell;
using report::Font;
namespace f = report::form;

// These are the font sizes for captions, filled values, footnotes and sideways section headings.
// The second argument is set only for headings and titles.
const Font kCaption{6};
const Font kValue{9};
const Font kSmall{5.5};
const Font kHeading{7, true};

// A numbered box of the form: its frame, its caption in the corner and the
// value (if any) along its foot.
struct Box {
    // x and y give the top-left corner of the frame. The caption is UTF-8 and may be nullptr,
    // which yields an empty caption text, as in the interruption boxes of pageOneSingle.
    double x, y, w, h;
    const char *caption;
    const char *key; // nullptr: left for the one who fills it in by hand
};

QList<FormCell> boxes(std::initializer_list<Box> list)
{
    QList<FormCell> out;
    for (const Box &b : list) {
        out << f::box(QRectF(b.x, b.y, b.w, b.h));
        // The caption is inset 0.8 from the left and 0.4 from the top. The value field sits on the
        // last 5 units of the box, so a 10-high box at y 14 gets its value between 19 and 23.6.
        out << f::text(QRectF(b.x + 0.8, b.y + 0.4, b.w - 1.6, 6), QString::fromUtf8(b.caption), kCaption,
                       Qt::AlignLeft | Qt::AlignTop, true);
        if (b.key)
            out << f::field(QRectF(b.x + 1.5, b.y + b.h - 5, b.w - 3, 4.6), QString::fromUtf8(b.key), kValue);
    }
    return out;
}

// A tick square with its label.
struct Tick {
    double x, y;
    const char *key, *value, *label;
};

QList<FormCell> ticks(std::initializer_list<Tick> list)
{
    QList<FormCell> out;
    for (const Tick &t : list) {
        // Ticks of one question share a key and differ in value; for example, 09_rodzaj has values
        // 1 to 4. Each square is therefore tied to one field and one of its values. The label
        // starts 4 units right of the 3.2 square.
        out << f::check(QRectF(t.x, t.y, 3.2, 3.2), QString::fromLatin1(t.key), QString::fromLatin1(t.value));
        out << f::text(QRectF(t.x + 4, t.y - 0.2, 60, 3.6), QString::fromUtf8(t.label), kCaption,
                       Qt::AlignLeft | Qt::AlignVCenter);
    }
    return out;
}

// A section's letter and heading printed sideways down its left edge.
FormCell section(double y, double h, const QString &heading)
{
    // The strip from x 10 to 16 lies left of every section's boxes, which start at x 16.
    return f::sideways(QRectF(10, y, 6, h), heading, kHeading);
}

QList<FormCell> corner(int kind, int page)
{
    // Any kind other than 1 gets the four-position form's mark. The page count is fixed at six, so
    // corner(2, 3) prints "TYT-2(5)   3/6".
    const QString form = kind == 1 ? QStringLiteral("TYT-1(2)") : QStringLiteral("TYT-2(5)");
    return {f::text(QRectF(160, 4, 40, 4), QStringLiteral("%1   %2/6").arg(form).arg(page), Font{8, true},
                    Qt::AlignRight | Qt::AlignTop)};
}

// The number and date of the title at the head of the later pages.
QList<FormCell> titleReference(double y)
{
    // These use the same keys as boxes 5 and 6 on page one, so later pages repeat the title's
    // number and date from the same values.
    return boxes({{10, y, 95, 10, "5.Numer tytułu wykonawczego", "05_numerS"},
                  {105, y, 95, 10, "6.Data (dzień-miesiąc-rok)", "06_data"}});
}

QList<FormCell> pageOneHead(int kind)
{
    QList<FormCell> c;
    c << f::text(QRectF(10, 9, 150, 4),
                 QStringLiteral("WYPEŁNIAĆ NA MASZYNIE, KOMPUTEROWO LUB RĘCZNIE, DUZYMI DRUKOWANYMI LITERAMI, CZARNYM "
                                "LUB NIEBIESKIM KOLOREM"),
                 kSmall);
    // Boxes 2 to 4 have no key and are left blank for filling by hand.
    c << boxes({{10, 14, 70, 10, "1.Numer Identyfikacji Podatkowej wierzyciela", "01_nip"},
                {80, 14, 40, 10, "2.Nr teczki", nullptr},
                {120, 14, 40, 10, "3.Nr dokumentu", nullptr},
                {160, 14, 40, 10, "4.Status", nullptr}});
    c << f::text(QRectF(10, 26, 190, 7), QStringLiteral("TYTUŁ WYKONAWCZY"), Font{14, true}, Qt::AlignHCenter | Qt::AlignTop);
    c << f::text(QRectF(10, 33, 190, 5),
                 kind == 1 ? QStringLiteral("JEDNOPOZYCYJNY STOSOWANY W EGZEKUCJI NALEŻNOŚCI PIENIĘŻNYCH")
                           : QStringLiteral("CZTEROPOZYCYJNY STOSOWANY W EGZEKUCJI NALEŻNOŚCI PIENIĘŻNYCH"),
                 Font{8, true}, Qt::AlignHCenter | Qt::AlignTop);
    c << boxes({{10, 40, 95, 10, "5.Numer tytułu wykonawczego", "05_numerS"},
                {105, 40, 95, 10, "6.Data (dzień-miesiąc-rok)", "06_data"},
                {10, 50, 150, 14, "7.Organ egzekucyjny, do którego kierowany jest niniejszy tytuł wykonawczy", "07_organ"},
                {160, 50, 40, 14, "7.Liczba wypełnionych kartek 5/6", "08_liczba_stron"}});
    // Section A: the debtor.
    c << section(66, 108, QStringLiteral("A.DANE IDENTYFIKACYJNE I ADRES ZABOWIĄZANEGO 1)"));
    // Box 9 has no value of its own. It is 12 high so that its four ticks at y 73 fit under the
    // caption.
    c << boxes({{16, 66, 184, 12, "9.Rodzaj zobowiązanego (zaznaczyć właściwy kwadrat):", nullptr}});
    c << ticks({{18, 73, "09_rodzaj", "1", "1.małżeństwo"},
                {58, 73, "09_rodzaj", "2", "2.inna osoba fizyczna"},
                {98, 73, "09_rodzaj", "3", "3.spółka nieposiadająca osobowości prawnej"},
                {150, 73, "09_rodzaj", "4", "4.inny podmiot niebędący osobą fizyczną"}});
    c << boxes({{16, 78, 184, 10, "10.Nazwa pełna 3) / Nazwisko, pierwsze imię, drugie imię 4)", "10_nazwa"},
                {16, 88, 184, 10, "11.Nazwa skrócona 3) / Imię ojca, imię matki 4)", "11_nazwa_skrocona"},
                {16, 98, 36, 10, "12.Data urodzenia 4)", "12_data_urodzenia"},
                {52, 98, 50, 10, "13.Numer Identyfikacji Podatkowej", "13_nip"},
                {102, 98, 50, 10, "14.REGON 3) / PESEL 4)", "14_regon"},
                {152, 98, 48, 10, "15.Telefon", "15_telefon"},
                {16, 108, 184, 10, "16.Przedsiębiorstwo, zajęcie, zawód lub pracodawca zobowiązanego ",
                 "16_przedsiebiorstwo"},
                {16, 118, 184, 12, "17.Zobowiązany wskazany w poz.10 jest (zaznaczyć właściwy kwadrat):", nullptr}});
    // Box 17 works like box 9: a caption-only frame with three ticks placed inside it.
    c << ticks({{18, 125, "17_zobowiazany", "1", "1.podmiotem zobowiązanym"},
                {78, 125, "17_zobowiazany", "2", "2.następcą prawnym"},
                {138, 125, "17_zobowiazany", "3", "3.osobą trzecią"}});
    c << boxes({{16, 130, 184, 10, "18.Imię i nazwisko lub nazwa podmiotu, u którego powstało zobowiązanie", "18_podmiot"},
                {16, 140, 40, 10, "19.Kraj", "19_kraj"},
                {56, 140, 50, 10, "20.Województwo", "20_wojewodztwo"},
                {106, 140, 47, 10, "21.Powiat", "21_powiat"},
                {153, 140, 47, 10, "22.Gmina", "22_gmina"},
                {16, 150, 104, 10, "23.Ulica", "23_ulica"},
                {120, 150, 40, 10, "24.Nr domu", "24_dom"},
                {160, 150, 40, 10, "25.Nr lokalu", "25_lokal"},
                {16, 160, 84, 10, "26.Miejscowość", "26_miejscowosc"},
                {100, 160, 40, 10, "27.Kod pocztowy", "27_kod"},
                {140, 160, 60, 10, "28.Poczta", "28_poczta"}});
    // Section B: the receivable and its interest.
    c << section(172, 102, QStringLiteral("B.DANE DOTYCZĄCE NALEŻNOŚCI I ODSETEK"));
    c << boxes({{16, 172, 184, 10, "29.Akt normatywny", "29_akt"},
                {16, 182, 184, 14, "30.Podstawa prawna należności", nullptr}});
    c << ticks({{18, 187, "30_podstawa", "1", "1.orzeczenie"},
                {58, 187, "30_podstawa", "2", "2.deklaracja/zgłoszenie"},
                {108, 187, "30_podstawa", "3", "3.z mocy prawa"}});
    // Inside box 30, below its ticks, the date and number are loose labels and fields on one line
    // at y 191.5.
    c << f::text(QRectF(18, 191.5, 14, 4), QStringLiteral("z dnia"), kCaption, Qt::AlignLeft | Qt::AlignVCenter);
    c << f::field(QRectF(30, 191.5, 40, 4.2), QStringLiteral("30_zdnia"), kValue);
    c << f::text(QRectF(78, 191.5, 10, 4), QStringLiteral("nr"), kCaption, Qt::AlignLeft | Qt::AlignVCenter);
    c << f::field(QRectF(86, 191.5, 110, 4.2), QStringLiteral("30_numer"), kValue);
    return c;
}

QList<FormCell> interestTicks(double y)
{
    // The interest ticks keep the key 35_odsetki on both forms, even though the four-position form
    // captions their box 71.
    return ticks({{18, y, "35_odsetki", "1", "1.odsetek nie pobiera się"},
                  {63, y, "35_odsetki", "2", "2.odsetki za zwłokę"},
                  {108, y, "35_odsetki", "3", "3.połowa odsetek"},
                  {153, y, "35_odsetki", "4", "4.odsetki ustawowe"}});
}

QList<FormCell> footnotes(double y)
{
    return {f::text(QRectF(10, y, 190, 4), QStringLiteral("Kwoty podaje sie w złotych i groszach."), kCaption),
            f::text(QRectF(10, y + 4, 190, 12),
                    QStringLiteral("1) Zobowiązany - osoba fizyczna, osoba prawna albo jednostka organizacyjna "
                                   "nieposiadająca osobowości prawnej.  3) Dotyczy osoby prawnej i jednostki "
                                   "organizacyjnej.  4) Dotyczy osoby fizycznej.  5) Jeżeli jest inna niż kwota "
                                   "należności głównej.  6) Wypełnia się, gdy stawka odsetek jest inna niż ustawowa."),
                    kSmall, Qt::AlignLeft | Qt::AlignTop, true)};
}

report::FormPage pageOneSingle()
{
    // This is page one of the single-position form: the shared head, then boxes 31 to 42 for one
    // receivable.
    report::FormPage p(corner(1, 1));
    p << pageOneHead(1);
    p << boxes({{16, 196, 92, 10, "31.Rodzaj należności", "31_rodzaj"},
                {108, 196, 46, 10, "32.Rok / okres", "32_okres"},
                {154, 196, 46, 10, "33.Kwota należności głównej", "33_kwota"},
                {16, 206, 184, 12, "35.Odsetki", nullptr}});
    p << interestTicks(212);
    p << boxes({{16, 218, 46, 10, "34.Kwota, od której nalicza się odsetki 5)", "34_kwota_od"},
                {62, 218, 46, 10, "36.Odsetki nalicza sie od dnia", "36_odsetki_od"},
                {108, 218, 46, 10, "37.Stawka odsetek 6)", "37_stopa"},
                {154, 218, 46, 10, "38.Kwota odsetek naliczona na dzień wystaw. tytułu", "38_kwota_odsetek"}});
    // Three interruption boxes share the 184 width at x 16, 77.33 and 138.66, numbered 39 to 41.
    // Keys are built from the number, so i = 1 gives 40_przerwa_od and 40_przerwa_do.
    for (int i = 0; i < 3; ++i) {
        const double x = 16 + i * 61.33;
        const QString n = QString::number(39 + i);
        p << boxes({{x, 228, 61.33, 12, nullptr, nullptr}});
        p << f::text(QRectF(x + 0.8, 228.4, 59, 3), n + QStringLiteral(".Okres przerwy w naliczaniu"), kCaption);
        p << f::text(QRectF(x + 1, 235, 5, 4), QStringLiteral("od"), kCaption, Qt::AlignLeft | Qt::AlignVCenter);
        p << f::field(QRectF(x + 6, 235, 24, 4.4), n + QStringLiteral("_przerwa_od"), kValue);
        p << f::text(QRectF(x + 31, 235, 5, 4), QStringLiteral("do"), kCaption, Qt::AlignLeft | Qt::AlignVCenter);
        p << f::field(QRectF(x + 36, 235, 24, 4.4), n + QStringLiteral("_przerwa_do"), kValue);
    }
    p << boxes({{16, 240, 184, 18, "42.Inna niż wymieniona w poz. 30 podstawa prawna egzekucji", "42_inna_podstawa"}});
    p << footnotes(262);
    return p;
}

report::FormPage pageOneRows()
{
    report::FormPage p(corner(2, 1));
    p << pageOneHead(2);
    // There are four receivable rows, each 17 high, with boxes numbered from 31, 41, 51 and 61.
    // Row k lies at y 196 + 17k, so the last row ends at 264, where box 71 begins.
    for (int k = 0; k < 4; ++k) {
        const int b = 31 + 10 * k;
        const double y = 196 + 17 * k;
        // Keys are R, then the box number, then a suffix. For row k = 1 and offset 2, b is 41 and
        // the key is R43_kwota, captioned "43.Kwota należności głównej".
        auto key = [b](int o, const char *s) -> QString { return QStringLiteral("R%1%2").arg(b + o).arg(QString::fromLatin1(s)); };
        auto cap = [b](int o, const char *s) -> QString { return QString::number(b + o) + QLatin1Char('.') + QString::fromUtf8(s); };
        struct Cell {
            double x, y, w;
            int o;
            const char *caption, *suffix;
        };
        // The first line of four cells spans x 16 to 200. The second line of three cells ends at x
        // 120, where the three interruption cells at offsets 7 to 9 fill the rest.
        const Cell cells[] = {{16, 0, 76, 0, "Rodzaj należności", "_rodzaj"},
                              {92, 0, 36, 1, "Rok / okres", "_okres"},
                              {128, 0, 36, 2, "Kwota należności głównej", "_kwota"},
                              {164, 0, 36, 3, "Stawka odsetek 5)", "_stopa"},
                              {16, 8.5, 38, 4, "Kwota, od której nalicza się odsetki 6)", "_kwota_od"},
                              {54, 8.5, 30, 5, "Odsetki nalicza sie od dnia", "_odsetki_od"},
                              {84, 8.5, 36, 6, "Kwota odsetek naliczona na dzień wystaw. tytułu", "_kwota_odsetek"}};
        for (const Cell &c : cells) {
            p << f::box(QRectF(c.x, y + c.y, c.w, 8.5));
            p << f::text(QRectF(c.x + 0.6, y + c.y + 0.3, c.w - 1, 3), cap(c.o, c.caption), kSmall);
            p << f::field(QRectF(c.x + 1, y + c.y + 4, c.w - 2, 4.2), key(c.o, c.suffix), Font{8});
        }
        for (int i = 0; i < 3; ++i) {
            // The three 26.67-wide cells fill x 120 to 200. Each holds its "od" and "do" fields
            // stacked in smaller fonts to fit the 8.5 height.
            const double x = 120 + i * 26.67;
            p << f::box(QRectF(x, y + 8.5, 26.67, 8.5));
            p << f::text(QRectF(x + 0.6, y + 8.8, 26, 2.6), cap(7 + i, "Okres przerwy w naliczaniu"), Font{4.5});
            p << f::field(QRectF(x + 1, y + 11.2, 25, 2.8), key(7 + i, "_przerwa_od"), Font{6});
            p << f::field(QRectF(x + 1, y + 14, 25, 2.8), key(7 + i, "_przerwa_do"), Font{6});
        }
    }
    p << boxes({{16, 264, 184, 11, "71.Odsetki od wymienionych pod nr 1-4 należności", nullptr}});
    p << interestTicks(270);
    p << footnotes(277);
    return p;
}

report::FormPage pageTwo(int kind)
{
    // The four-row form numbers these boxes thirty higher.
    const int s = kind == 1 ? 0 : 30;
    // Only the printed numbers shift. For kind 2, 43 becomes "73.Nazwa banku (oddziału)", while
    // the key stays 43_bank on both forms.
    auto n = [s](int number, const char *caption) {
        return (QString::number(number + s) + QLatin1Char('.') + QString::fromUtf8(caption)).toUtf8();
    };
    // Box stores a const char*, but n yields a temporary QByteArray. cap appends each one to keep
    // and returns its data, so the pointer refers to live bytes until boxes() has turned the
    // caption into a QString.
    QList<QByteArray> keep; // captions live as long as the boxes are built
    auto cap = [&keep](const QByteArray &b) { keep << b; return keep.last().constData(); };
    report::FormPage p(corner(kind, 2));
    double y = 10;
    // Only the four-position form opens page two with box 72. It is bound to the same key as box
    // 42 of the single form and pushes everything below it down by 12.
    if (kind != 1) {
        p << boxes({{16, y, 184, 12, "72.Inna niż wymieniona w poz. 30 podstawa prawna egzekucji", "42_inna_podstawa"}});
        y += 12;
    }
    p << section(y, 20, QStringLiteral("C."));
    p << boxes({{16, y, 92, 10, cap(n(43, "Nazwa banku (oddziału)")), "43_bank"},
                {108, y, 92, 10, cap(n(44, "Pełny numer rachunku")), "44_numer"},
                {16, y + 10, 60, 24, cap(n(45, "Pieczęć urzędowa")), nullptr},
                {76, y + 10, 124, 12, cap(n(46, "Należność została zabezpieczona")), nullptr}});
    p << ticks({{78, y + 16, "46_zabezpieczona", "1", "1.nie"}, {98, y + 16, "46_zabezpieczona", "2", "2.tak, w formie"}});
    p << f::field(QRectF(128, y + 16, 70, 4.4), QStringLiteral("46_forma"), kValue);
    // Part C advances y by 22. Box 45 is 24 high, however, so it runs down beside box 47 of part
    // D, which starts at x 76.
    y += 22;
    p << section(y, 32, QStringLiteral("D."));
    p << boxes({{76, y, 124, 12, cap(n(47, "Podstawa prawna pierwszeństwa zaspokojenia należności pieniężnej")),
                 "47_pierwszenstwo"},
                {16, y + 12, 60, 10, cap(n(48, "Kwota należnych kosztów upomnienia")), "48_koszty"},
                {76, y + 12, 60, 10, cap(n(49, "Upomnienie doręczono w dniu")), "49_doreczono"},
                {136, y + 12, 64, 10, cap(n(50, "Upomnienia nie doręczono wobec braku obowiązku doręczenia")),
                 "50_nie_doreczono"},
                {16, y + 22, 184, 12, cap(n(51, "Wnoszę o przekazanie egzekwowanej należności wraz z kosztami upomnienia")),
                 nullptr}});
    p << ticks({{18, y + 28, "51_przekazanie", "1", "1.rachunek bankowy"},
                {68, y + 28, "51_przekazanie", "2", "2.poczta"},
                {118, y + 28, "51_przekazanie", "3", "3.w inny sposób"}});
    y += 34;
    p << f::text(QRectF(16, y + 1, 184, 5),
                 QStringLiteral("Na podstawie art. 26 ustawy wnoszę o wszczęcie egzekucji należności wymienionej w "
                                "niniejszym tytule wykonawczym."),
                 Font{7}, Qt::AlignLeft | Qt::AlignTop, true);
    // Seven units are reserved for the request sentence under part D.
    y += 7;
    p << section(y, 50, QStringLiteral("E.  F."));
    p << boxes({{16, y, 124, 18, cap(n(52, "Podpis i pieczątka z podaniem imienia, nazwiska i stanowiska służbowego")),
                 nullptr},
                {140, y, 60, 18, cap(n(53, "Data")), "53_data"},
                {16, y + 18, 92, 10, cap(n(54, "Nazwa banku (oddziału)")), "54_bank_zob"},
                {108, y + 18, 92, 10, cap(n(55, "Pełny numer rachunku")), "55_numer_zob"},
                {16, y + 28, 40, 10, cap(n(56, "Kraj")), "56_kraj"},
                {56, y + 28, 50, 10, cap(n(57, "Województwo")), "57_wojewodztwo"},
                {106, y + 28, 47, 10, cap(n(58, "Powiat")), "58_powiat"},
                {153, y + 28, 47, 10, cap(n(59, "Gmina")), "59_gmina"},
                {16, y + 38, 104, 10, cap(n(60, "Ulica")), "60_ulica"},
                {120, y + 38, 40, 10, cap(n(61, "Nr domu")), "61_dom"},
                {160, y + 38, 40, 10, cap(n(62, "Nr lokalu")), "62_lokal"},
                {16, y + 48, 84, 10, cap(n(63, "Miejscowość")), "63_miejscowosc"},
                {100, y + 48, 40, 10, cap(n(64, "Kod pocztowy")), "64_kod"},
                {140, y + 48, 60, 10, cap(n(65, "Poczta")), "65_poczta"}});
    y += 60;
    // G to I: left empty for the enforcement authority, each part headed sideways beside its boxes.
    struct Part {
        int first, last;
        QString heading, secondLine;
    };
    const Part parts[] = {{66, 70, QStringLiteral("G.KLAUZULA O SKIEROWANIU TYTUŁU"), QStringLiteral("WYKONAWCZEGO DO EGZEKUCJI")},
                          {71, 74, QStringLiteral("H.POTWIERDZENIE ODBIORU"), QString()},
                          {75, 78, QStringLiteral("I.ZAKOŃCZENIE EGZEKUCJI"), QString()}};
    int rows = 0;
    for (const Part &part : parts)
        rows += (part.last - part.first + 2) / 2;
    const double rowH = (287 - y) / rows;
    for (const Part &part : parts) {
        const int count = part.last - part.first + 1;
        // Integer division rounds G's odd count up, so its 5 boxes take 3 rows.
        const double h = (count + 1) / 2 * rowH;
        p << f::sideways(QRectF(10, y, 3, h), part.heading, Font{5.5, true});
        if (!part.secondLine.isEmpty())
            p << f::sideways(QRectF(13, y, 3, h), part.secondLine, Font{5.5, true});
        for (int i = 0; i < count; ++i) {
            // Printed numbers include the offset. Only the first and last boxes, 66 and 78 (96 and
            // 108 on the four-position form), get a caption beyond the number.
            const int number = part.first + i + s;
            QString caption = QString::number(number) + QLatin1Char('.');
            if (number == 66 + s)
                caption += QStringLiteral("Pieczęć nagłówkowa");
            else if (number == 78 + s)
                caption += QStringLiteral("Podpis komornika skarbowego");
            // Even i goes in the left column at x 16 and odd i in the right at x 108. Two 92-wide
            // boxes fill x 16 to 200.
            const double x = i % 2 == 0 ? 16 : 108;
            const double yy = y + (i / 2) * rowH;
            p << f::box(QRectF(x, yy, 92, rowH));
            p << f::text(QRectF(x + 0.8, yy + 0.4, 90, 3), caption, kCaption);
        }
        y += h;
    }
    return p;
}

// Empty ruled tables of the parts the enforcement authority fills in.
QList<FormCell> ruled(double y, double h, const QString &heading, const QStringList &columns, int rows)
{
    QList<FormCell> c;
    c << f::text(QRectF(10, y, 190, 5), heading, kHeading, Qt::AlignLeft | Qt::AlignVCenter);
    // The 190 width is split evenly, so five columns are 38 wide each. Lines are drawn only
    // between columns, because the frame supplies the outer edges.
    const double top = y + 5, w = 190.0 / columns.size();
    c << f::box(QRectF(10, top, 190, h - 5));
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            c << f::line(QPointF(10 + i * w, top), QPointF(10 + i * w, y + h));
        c << f::text(QRectF(10 + i * w + 0.5, top + 0.5, w - 1, 7), columns[i], kCaption, Qt::AlignCenter, true);
    }
    // The column headers take 8 units below the 5-high heading, and the remaining h - 13 is split
    // into rows. rows + 1 lines are drawn, so the last falls on the frame's bottom. For J (y 24, h
    // 90, 10 rows), rowH is 7.7 and the lines run from 37 to 114.
    const double rowH = (h - 13) / rows;
    for (int r = 0; r <= rows; ++r)
        c << f::line(QPointF(10, top + 8 + r * rowH), QPointF(200, top + 8 + r * rowH));
    return c;
}

report::FormPage pageThree(int kind)
{
    report::FormPage p(corner(kind, 3));
    p << titleReference(10);
    // J, K and L stack from y 24 to 282, with a 4-unit gap between them.
    p << ruled(24, 90, QStringLiteral("J.ZMIANY W STANIE WYMAGALNOŚCI NALEŻNOŚCI"),
               {QStringLiteral("Lp."), QStringLiteral("Data"), QStringLiteral("Rodzaj zmiany"),
                QStringLiteral("Kwota"), QStringLiteral("Podpis")}, 10);
    p << ruled(118, 60, QStringLiteral("K.PRZYDZIAŁ TYTUŁU WYKONAWCZEGO"),
               {QStringLiteral("Data"), QStringLiteral("Imię i nazwisko poborcy"), QStringLiteral("Podpis")}, 6);
    p << ruled(182, 100, QStringLiteral("L.ZESTAWIENIE KOSZTÓW EGZEKUCYJNYCH"),
               {QStringLiteral("Lp."), QStringLiteral("Data"), QStringLiteral("Rodzaj czynności"),
                QStringLiteral("Kwota"), QStringLiteral("Podpis")}, 12);
    return p;
}

report::FormPage pageFour(int kind)
{
    report::FormPage p(corner(kind, 4));
    // Ł runs from 10 to 210 and M from 214 to 286, leaving no room for the title reference.
    p << ruled(10, 200, QStringLiteral("Ł.KWOTY POBRANE NA PODSTAWIE NINIEJSZEGO TYTUŁU WYKONAWCZEGO"),
               {QStringLiteral("Lp."), QStringLiteral("Data"), QStringLiteral("Nr pokwitowania"),
                QStringLiteral("Kwota"), QStringLiteral("Podpis")}, 24);
    p << ruled(214, 72, QStringLiteral("M.UWAGI KONTROLI KASOWEJ"),
               {QStringLiteral("Data"), QStringLiteral("Uwagi"), QStringLiteral("Podpis")}, 8);
    return p;
}

// One person of section N: twelve boxes in three rows. The columns are the
// same for both forms; the four-row form numbers its boxes thirty higher.
QList<FormCell> person(int kind, int number, double y)
{
    // b is the number of the person's first box. It builds the S-prefixed keys, which do not
    // change with kind; shown only shifts the printed numbers. Person 2 on kind 2 gives b 443 and
    // shown 473, with key S443_NIP captioned "473.Numer Identyfikacji Podatkowej".
    const int b = 431 + 12 * (number - 1);
    const int shown = b + (kind == 1 ? 0 : 30);
    QList<FormCell> c;
    c << f::text(QRectF(10, y, 6, 4), QString::number(number) + QLatin1Char('.'), kHeading);
    struct Cell {
        double x, y, w;
        int o;
        const char *caption, *suffix;
    };
    // Twelve cells form three 10-high rows at offsets 0, 10 and 20, each row spanning x 16 to 200.
    const Cell cells[] = {{16, 0, 50, 0, "Numer Identyfikacji Podatkowej", "_NIP"},
                          {66, 0, 134, 1, "Nazwisko i imię lub nazwa", "_nazwisko"},
                          {16, 10, 30, 2, "Kraj", "_kraj"},
                          {46, 10, 44, 3, "Województwo", "_wojewodztwo"},
                          {90, 10, 40, 4, "Powiat", "_powiat"},
                          {130, 10, 70, 5, "Gmina", "_gmina"},
                          {16, 20, 64, 6, "Ulica", "_ulica"},
                          {80, 20, 16, 7, "Nr domu", "_dom"},
                          {96, 20, 16, 8, "Nr lokalu", "_lokal"},
                          {112, 20, 40, 9, "Miejscowość", "_miejscowosc"},
                          {152, 20, 18, 10, "Kod pocztowy", "_kod"},
                          {170, 20, 30, 11, "Poczta", "_poczta"}};
    for (const Cell &e : cells) {
        c << f::box(QRectF(e.x, y + e.y, e.w, 10));
        c << f::text(QRectF(e.x + 0.6, y + e.y + 0.3, e.w - 1, 3),
                     QString::number(shown + e.o) + QLatin1Char('.') + QString::fromUtf8(e.caption), kSmall);
        c << f::field(QRectF(e.x + 1, y + e.y + 5, e.w - 2, 4.6),
                      QLatin1Char('S') + QString::number(b + e.o) + QString::fromLatin1(e.suffix), Font{8});
    }
    return c;
}

report::FormPage pageFive(int kind)
{
    report::FormPage p(corner(kind, 5));
    p << titleReference(10);
    p << f::text(QRectF(10, 22, 190, 8),
                 QStringLiteral("I.DANE IDENTYFIKACYJNE WSPÓŁMAŁŻONKA 9) / WSPÓLNIKA SPÓŁKI NIE POSIADAJĄCEJ "
                                "OSOBOWOŚCI PRAWNEJ 10)"),
                 kHeading, Qt::AlignLeft | Qt::AlignVCenter, true);
    // Persons 1 to 7 are placed every 32 from y 32; the seventh ends at 254.
    for (int i = 1; i <= 7; ++i)
        p << person(kind, i, 32 + (i - 1) * 32);
    return p;
}

report::FormPage pageSix(int kind)
{
    report::FormPage p(corner(kind, 6));
    // Persons 8 to 15 are placed every 34 from y 12. Person 15 starts at 250 and ends at 280, with
    // keys up to S610_poczta.
    for (int i = 8; i <= 15; ++i)
        p << person(kind, i, 12 + (i - 8) * 34);
    return p;
}

} // namespace

QString titleFormPageName(int kind, int page)
{
    // Any kind other than 1 names the second variant, so (3, 4) gives "TFQtyt_2_4".
    return QStringLiteral("TFQtyt_%1_%2").arg(kind == 1 ? 1 : 2).arg(page);
}

report::FormPage titleFormPage(int kind, int page)
{
    // Kind is normalized, so every value other than 1 gets the four-position layout. Pages outside
    // 1 to 5, including 0 and 7, fall through to page six.
    kind = kind == 1 ? 1 : 2;
    switch (page) {
    case 1:
        return kind == 1 ? pageOneSingle() : pageOneRows();
    case 2:
        return pageTwo(kind);
    case 3:
        return pageThree(kind);
    case 4:
        return pageFour(kind);
    case 5:
        return pageFive(kind);
    default:
        return pageSix(kind);
    }
}

namespace {

// The amounts the form prints in złoty and grosze; the settled amount is no box of it.
bool isTitleAmount(const QString &name)
{
    // Matches names containing "kwota" anywhere, such as R43_kwota and 34_kwota_od, or ending in
    // "koszty", such as 48_koszty. Only the exact name Rozliczone_kwota is excluded; it falls
    // through to the later branches.
    return (name.contains(QLatin1String("kwota"), Qt::CaseInsensitive)
            && name.compare(QLatin1String("Rozliczone_kwota"), Qt::CaseInsensitive) != 0)
           || name.endsWith(QLatin1String("koszty"), Qt::CaseInsensitive);
}

} // namespace

QHash<QString, QString> titleFormValues(const store::Table &title, const store::Table *sectionN, const QLocale &locale)
{
    QHash<QString, QString> v;
    // The branch order matters. Nulls become empty strings. Dates are checked before amounts, so a
    // date field whose name contains "kwota" still prints as a date. Amounts are checked before
    // the generic two-decimal number format.
    auto add = [&v, &locale](const store::Table &t) {
        const store::TableLayout &l = t.layout();
        for (int i = 0; i < l.fieldCount(); ++i) {
            const store::FieldDef &d = l.field(i);
            const QVariant x = t.valueAt(i);
            QString s;
            if (x.isNull())
                s = QString();
            else if (d.type == store::FieldType::Date)
                s = locale.toString(x.toDate(), QLocale::ShortFormat);
            else if (isTitleAmount(d.name))
                s = text::formatNumber(x.toDouble(), kTitleAmountMask, locale);
            else if (d.type == store::FieldType::Number || d.type == store::FieldType::Money)
                s = text::formatNumber(x.toDouble(), QStringLiteral("###,###,##0.00"), locale);
            else
                s = x.toString();
            // insert replaces any earlier entry, so a section N field with the same name as a
            // title field wins.
            v.insert(d.name, s);
        }
    };
    add(title);
    if (sectionN)
        add(*sectionN);
    // A period is printed as its text where one is given.
    for (const char *period : {"32_okres", "R32_okres", "R42_okres", "R52_okres", "R62_okres"}) {
        const QString key = QString::fromLatin1(period);
        const QString text = v.value(key + QLatin1Char('S'));
        if (!text.isEmpty())
            v.insert(key, text);
    }
    return v;
}

report::Page titleFormSheet(int kind, int page, const QHash<QString, QString> &values)
{
    // The empty layout is rebuilt on each call and then filled with the values by key.
    return titleFormPage(kind, page).fill(values);
}

} // namespace dunning
