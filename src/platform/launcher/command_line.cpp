/*
 * Reads the command line before any window exists. --help and --version are answered on standard
 * output. An unknown or malformed option is refused on standard error with the help text, and
 * other arguments are left for the program. helpText lays the options out in one aligned column
 * for both the answer and the refusal.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>

namespace launcher {

namespace {

// Flushed at once, because the caller usually exits right after printing.
void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

const Option *find(const CommandLine &line, const QString &name)
{
    for (const Option &o : line.options)
        if (o.name == name)
            return &o;
    return nullptr;
}

} // namespace

QString helpText(const CommandLine &line)
{
    // help and version are added here, since line.options does not hold them, so they always come
    // last in the listing.
    QList<Option> all = line.options;
    all << Option{QStringLiteral("help"), {}, QStringLiteral("pokazuje tę pomoc i kończy pracę")}
        << Option{QStringLiteral("version"), {}, QStringLiteral("pokazuje wersję programu i kończy pracę")};
    QStringList heads;
    qsizetype width = 0;
    for (const Option &o : all) {
        QString head = QStringLiteral("--") + o.name;
        if (!o.valueName.isEmpty())
            head += QLatin1Char(' ') + o.valueName;
        // width is the longest head. For example, "--help" (6) and "--out PATH" (10) give 10, and
        // every head is padded to 12 columns.
        width = std::max(width, head.size());
        heads << head;
    }
    QString text = QStringLiteral("Użycie: %1 [opcje]\n%2\n\nOpcje:\n").arg(line.program, line.description);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QStringList lines = all[i].description.split(QLatin1Char('\n'));
        text += QStringLiteral("  ") + heads[i].leftJustified(width + 2) + lines.first() + QLatin1Char('\n');
        for (qsizetype k = 1; k < lines.size(); ++k)
            text += QString(width + 4, QLatin1Char(' ')) + lines[k] + QLatin1Char('\n');
    }
    return text;
}

QString versionText(const QString &program)
{
    return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(ORDAX_VERSION));
}

std::optional<int> handleCommandLine(int argc, char **argv, const CommandLine &line)
{
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Arguments without a dash are not options here and pass through untouched.
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
            continue;
        }
        if (a == QLatin1String("--version")) {
            version = true;
            continue;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // For "--out=a.txt", eq is 5 and the name is mid(2, 3), giving "out". Without '=', the
        // whole rest is taken. A single-dash argument other than -h gets an empty name and so
        // counts as unknown.
        const QString name = a.startsWith(QLatin1String("--")) ? a.mid(2, eq < 0 ? -1 : eq - 2) : QString();
        const Option *o = name.isEmpty() ? nullptr : find(line, name);
        QString error;
        if (!o)
            error = QStringLiteral("Nieznana opcja: %1").arg(a);
        else if (o->valueName.isEmpty() && eq >= 0)
            error = QStringLiteral("Opcja --%1 nie przyjmuje wartości.").arg(name);
        else if (!o->valueName.isEmpty() && eq < 0 && ++i >= argc)
            error = QStringLiteral("Brak wartości opcji --%1.").arg(name);
        if (!error.isEmpty()) {
            print(stderr, error + QLatin1Char('\n') + helpText(line));
            return 2;
        }
    }
    // Answers come only after every argument passed the checks, so an error anywhere returns 2
    // first. --help wins over --version when both are given.
    if (help) {
        print(stdout, helpText(line));
        return 0;
    }
    if (version) {
        print(stdout, versionText(line.program));
        return 0;
    }
    return std::nullopt;
}

} // namespace launcher
