#pragma once

namespace dunning {

// What the reminder register's print buttons and the main window's actions
// 14, 15 and 16 do: they lay the printouts out (reminder_layouts.h) and show,
// print and mark them.

void previewReminder();           // "Podgląd"
void printReminder();             // "Drukuj": the reminder and its copy
void previewInterestInformation(); // "Odsetki", while InterestInfoMode is on
void printStatement();            // "Zestawienie", action 16
void printRegister();             // "Ewidencja", action 15

// Prints the form of the reminder under the cursor of the register straight
// to the printer, and its copy when asked. A printed reminder asks first;
// any answer but "Tak" leaves out only the original. False when the printer
// refused: a range stops there.
bool printCurrentReminder(bool withCopy);

// Sets the register's print buttons and the main window's actions 14, 15, 16.
void registerReminderPrintouts();

} // namespace dunning
