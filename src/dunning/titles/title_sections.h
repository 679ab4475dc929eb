#pragma once

#include <QDialog>

class QVBoxLayout;

namespace store { class Table; }

namespace dunning {

// The message for a typed value of a form that is no date, number or NIP, or
// an empty text when every typed value converts. Fields are found by their
// object names, which are the columns of `table` they are bound to.
QString typedValueProblem(QWidget *form, store::Table *table);

// One section of the title form: a heading panel, the fields and "OK". The
// fields write straight into the title under edit.
class TitleSection : public QDialog {
    Q_OBJECT
public:
    TitleSection(const QString &objectName, const QString &letter, const QString &heading, int variant,
                 QWidget *parent);
    int variant() const { return variant_; }
    void okClicked();

protected:
    // The label of form position `number` (TYT-2 numbers sections C to N 30 higher).
    QString label(int number, const QString &text) const;
    virtual store::Table *table() const;
    virtual void onOk() {}
    QVBoxLayout *body_;

private:
    int variant_;
};

class TFEtytn_a : public TitleSection {
    Q_OBJECT
public:
    explicit TFEtytn_a(QWidget *parent = nullptr);

protected:
    void onOk() override;
};

// Section B of a TYT-1 title.
class TFEtytn_b1 : public TitleSection {
    Q_OBJECT
public:
    explicit TFEtytn_b1(QWidget *parent = nullptr);
    void computeInterest(); // "Wylicz odsetki"

protected:
    void onOk() override;
};

// Section B of a TYT-2 title: four receivable rows.
class TFEtytn_b2 : public TitleSection {
    Q_OBJECT
public:
    explicit TFEtytn_b2(QWidget *parent = nullptr);
    void computeInterest(int row); // "Wylicz odsetki" of row 1 .. 4
};

class TFEtytn_c : public TitleSection {
    Q_OBJECT
public:
    TFEtytn_c(int variant, QWidget *parent);
};

class TFEtytn_d : public TitleSection {
    Q_OBJECT
public:
    TFEtytn_d(int variant, QWidget *parent);
};

class TFEtytn_e : public TitleSection {
    Q_OBJECT
public:
    TFEtytn_e(int variant, QWidget *parent);
};

class TFEtytn_f : public TitleSection {
    Q_OBJECT
public:
    TFEtytn_f(int variant, QWidget *parent);
};

// Section N: fifteen persons on the title's "tytn_n" record.
class TFEtytn_n : public TitleSection {
    Q_OBJECT
public:
    TFEtytn_n(int variant, QWidget *parent);

protected:
    store::Table *table() const override;
};

// Runs "Wylicz odsetki" of one receivable of the current title; errors are
// kept from the user, a day without a rate is told.
void computeTitleInterest(int row);

} // namespace dunning
