#pragma once

#include <QDialog>

class QButtonGroup;

namespace dunning {

// "Wybór programu ładowania danych": which loader refills the unsettled
// entries and contractors.
class TFLoadChoice : public QDialog {
    Q_OBJECT
public:
    explicit TFLoadChoice(QWidget *parent = nullptr);
    int item() const; // 0 .. 2
    void setItem(int item);

    struct Loader {
        const char *caption, *question, *program;
    };
    static const Loader kLoaders[3];

private:
    QButtonGroup *items_;
};


// Action 51: the choice, its question, the start and a failed start's message.
void chooseLoader();

} // namespace dunning
