#pragma once

namespace dunning {

// The numbered actions of the main window. Menu items, tool buttons and the
// task tree run them by these codes, and each part of the program registers
// what its codes do (TFMenu::setActionHandler).
enum Action : int {
    NewReminder = 11,                // contractor, empty reminder, header editor, register
    ReminderFromEntries = 12,        // "Utwórz z nie rozliczonych"
    ReminderRegister = 13,           // "Ewidencja wystawionych" upomnień
    PrintReminderRange = 14,         // "Drukuj zakres"
    PrintReminderRegister = 15,      // "Drukuj ewidencję"
    PrintReminderStatement = 16,     // "Drukuj zestawienie"
    ReminderRound = 17,              // "Upomnienia dla wszystkich"
    ReadyForTitle = 18,              // "Gotowe do tytułu"
    NewTitle = 21,
    TitleRegister = 22,
    TitleRegisterPrintout = 23,       // PrintTitleRegister
    NewUnsettledEntry = 31,
    UnsettledEntriesRegister = 32,
    PrintUnsettledEntries = 33,      // the list of entries with their reminders and titles
    PrintUnsettledSummary = 34,
    Summary = 35,                    // "Podsumowanie": charts of the receivables, reminders and titles
    ContractorsRegister = 41,
    TaxOfficesRegister = 42,
    VoivodeshipsRegister = 43,
    InterestRateTable = 44,
    LoadData = 51,                   // "Aktualizacja danych": choose and start a loader
    Parameters = 61,
    Administrator = 62,
    HelpTopics = 71,
    Information = 72,
    About = 74,
    ChangePassword = 101,
    DeleteData = 102,
};

} // namespace dunning
