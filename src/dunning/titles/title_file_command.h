#pragma once

class QString;

namespace dunning {

// "Utwórz nowy tytuł" of the reminder register: the title from the selected
// positions and its file; true when both were written. Ordwix is started
// only then, and the clerk is told what was made, where the file is, and
// when Ordwix was not found.
// `made` receives "Utworzono tytuł … i plik …." when the windows were read again.
bool CreateXmlFile(QString *made = nullptr);
void createTitleAndStartOrdwix();
// Plugs the command into the reminder register.
void registerTitleFileCommand();

} // namespace dunning
