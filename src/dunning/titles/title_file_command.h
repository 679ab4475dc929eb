#pragma once

namespace dunning {

// "Utwórz nowy tytuł" of the reminder register: the title from the selected
// positions and its file; true when both were written. Ordwix is started
// only then.
bool CreateXmlFile();
void createTitleAndStartOrdwix();
// Plugs the command into the reminder register.
void registerTitleFileCommand();

} // namespace dunning
