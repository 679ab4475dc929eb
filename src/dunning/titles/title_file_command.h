#pragma once

namespace dunning {

// "Utwórz nowy tytuł" of the reminder register: the title from the selected
// positions and its file, then Ordwix, which is started whatever came before.
void CreateXmlFile();
void createTitleAndStartOrdwix();
// Plugs the command into the reminder register.
void registerTitleFileCommand();

} // namespace dunning
