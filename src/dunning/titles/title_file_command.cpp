/*
 * Turns the positions selected in the reminder register grid into an enforcement title and its
 * file in the working directory, then starts Ordwix. CreateXmlFile reads the selected Tupp rows
 * and asks the clerk before going on when the first invoice is not in Tsfkrn. It then hands the
 * positions to TitleHandOff, which stores the title and writes the file. Tables are reread only
 * after that has succeeded. createTitleAndStartOrdwix launches the program only when CreateXmlFile
 * returned true, and registerTitleFileCommand wires it into the FBupom window.
 */
#include "title_file_command.h"
#include "dunning/frame/windows.h"

#include "title_xml.h"

#include "dunning/frame/data_module.h"
#include "dunning/reminders/reminder_register.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/prompt.h"

#include <QDir>
#include <QStringList>

namespace dunning {

bool CreateXmlFile(QString *made)
{
    const QList<int> rows = windows().FBupom->positionsGrid()->selectedRecNos();
    if (rows.isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak zaznaczenia pozycji."));
        return false;
    }
    store::Table *upp = DM->Tupp;
    CreatedTitle created;
    const QString file = QDir::current().filePath(QString::fromLatin1(kTitleFileName));
    try {
        QList<PositionForTitle> positions;
        for (int recNo : rows) {
            // Grid record numbers start at 1 while rowAt takes an index from 0, so record 1 reads
            // row 0.
            const store::Record &r = upp->rowAt(recNo - 1);
            auto at = [&](const char *field) { return r.values[upp->fieldIndex(QString::fromLatin1(field))]; };
            positions << PositionForTitle{at("Id_upp").toLongLong(), at("Faktura").toString(), at("Data_fakt").toDate(),
                                          at("Kwota").toDouble(), at("Odsetki_od").toDate()};
        }
        // Only the first selected position's invoice is looked up. If it is missing, any answer
        // other than Yes returns false before anything is created.
        if (!DM->Tsfkrn->locate(QStringLiteral("IDENT_"), positions.first().faktura)
            && widgets::ask(QStringLiteral("Brak faktury w ew. dok. nie rozliczonych.\rKontynuować ?"))
                   != widgets::Answer::Yes)
            return false;
        TitleHandOff handOff(DM->DSP(), DM->rates->rates());
        created = handOff.create(*DM->Tupn, positions, QDate::currentDate(), file);
    } catch (const std::exception &e) {
        // Nothing of the title was stored and the previous file is still there.
        const auto *se = dynamic_cast<const store::Error *>(&e);
        widgets::showError(QStringLiteral("Nie utworzono tytułu ani pliku tytul.xml.\n")
                           + (se ? se->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
    // A missing rate interval does not undo the title, which already exists; the clerk is only
    // warned.
    if (created.notes.missingRate)
        widgets::showMessage(QStringLiteral("Brak przedziału czasowego w tabeli stawek !"));
    const QString done =
        QStringLiteral("Utworzono tytuł %1 i plik %2.").arg(created.numberText, QDir::toNativeSeparators(file));
    // Refreshing can move Tupp's cursor, so the lambda relocates the Id_upp that was current.
    // Title tables are refreshed only when open. `made` is set only when the reread reports
    // success, but true is returned either way, because the title and file exist.
    const bool reread = rereadAfterStoredStep(done, [upp] {
        const qint64 current = upp->integer(QStringLiteral("Id_upp"));
        upp->refresh();
        upp->locate(QStringLiteral("Id_upp"), current);
        for (store::Table *t : {DM->Ttytn, DM->Ttytn_n})
            if (t->isOpen())
                t->refresh();
    });
    if (made && reread)
        *made = done;
    return true;
}

void createTitleAndStartOrdwix()
{
    // Only with this title's file: the one left from the last run is another debtor's.
    QString made;
    if (!CreateXmlFile(&made))
        return;
    const int code = launcher::startProgram(QString::fromLatin1(kOrdwixCommand));
    QStringList told;
    if (!made.isEmpty())
        told << made;
    // Launcher codes below 32 count as failures. The two not-found codes get their own text, and
    // the rest get the text from startErrorText.
    if (code == launcher::FileNotFound || code == launcher::PathNotFound)
        told << QStringLiteral("Nie znaleziono programu Ordwix.exe: plik tytułu trzeba przekazać ręcznie.");
    else if (code < 32)
        told << QStringLiteral("Nie uruchomiono programu Ordwix.exe (%1): plik tytułu trzeba przekazać ręcznie.")
                    .arg(launcher::startErrorText(code));
    if (!told.isEmpty())
        widgets::showMessage(told.join(QLatin1Char('\n')));
}

void registerTitleFileCommand()
{
    // Without the register window there is nothing to attach the command to.
    if (!windows().FBupom)
        return;
    windows().FBupom->createTitle = createTitleAndStartOrdwix;
    // The buttons are updated after the callback is set, so they reflect the newly available
    // command.
    windows().FBupom->updateButtons();
}

} // namespace dunning
