#pragma once

#include "common/windows/about.h"

#include <QDialog>

class QListWidget;

namespace store { class Table; }

namespace dunning {

// "O programie".
class TFAbout : public common::TFAbout {
    Q_OBJECT
public:
    explicit TFAbout(QWidget *parent = nullptr);
};

// Information window with the maker's contact data.
class TFInfo : public common::TFInfo {
    Q_OBJECT
public:
    explicit TFInfo(QWidget *parent = nullptr);
};

// A description panel: a caption and a read-only text.
class TFHopis : public QDialog {
    Q_OBJECT
public:
    TFHopis(const QString &objectName, const QString &caption, const QString &text, QWidget *parent = nullptr);
};

// "Pomoc": the help topics and their description panels.
class TFHelp : public QDialog {
    Q_OBJECT
public:
    explicit TFHelp(QWidget *parent = nullptr);
    QListWidget *topics() const { return topics_; }
    void showTopic(); // "Pokaż"

private:
    QListWidget *topics_;
};

// Parameters window "Opcje programu", bound to "param" in edit.
class TFopcje : public QDialog {
    Q_OBJECT
public:
    explicit TFopcje(store::Table *param, QWidget *parent = nullptr);
    void titlePrintParameters();   // "Parametry wydruku Tytułu wyk."
    void creditorData();           // "Dane do nagłówka ewidencji tytułów"
    void numbering();              // "Numeracja"
    void reminderPrintOptions();   // "Parametry wydruku upomnień"

private:
    store::Table *param_;
};

// "Dane wierzyciela": the creditor data of the title register's heading, in "param".
class TFopcje3 : public QDialog {
    Q_OBJECT
public:
    explicit TFopcje3(store::Table *param, QWidget *parent = nullptr);
};

// "Numeracja": the next reminder, title and contractor numbers and the reminder prefix.
class TFnumer : public QDialog {
    Q_OBJECT
public:
    explicit TFnumer(store::Table *param, QWidget *parent = nullptr);
};

// "Opcje wydruku upomnienia": the payment text printed under a reminder.
class TFopcje_upow : public QDialog {
    Q_OBJECT
public:
    explicit TFopcje_upow(store::Table *param, QWidget *parent = nullptr);
};

// "Parametry do wydruku tytułu wyk.": the title template "tytw" copied into every new title.
class TFopcje2 : public QDialog {
    Q_OBJECT
public:
    explicit TFopcje2(store::Table *tytw, QWidget *parent = nullptr);
};

// Action 61: "param" on its first record and in edit while the window is open;
// "OK" posts, "Anuluj" (and closing by the frame) drops the changes.
void runParameters();


} // namespace dunning
