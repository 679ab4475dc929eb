#pragma once

#include <QDialog>

namespace common {

// "O programie": the program's title, what it is for and its version.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    TFAbout(const QString &title, const QString &subtitle, const QString &version, QWidget *parent = nullptr);
};

// "Informacja": the maker's contact data, a legal notice and a support hint.
class TFInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFInfo(QWidget *parent = nullptr);
};

} // namespace common
