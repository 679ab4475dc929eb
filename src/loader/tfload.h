#pragma once

#include "datamodule.h"
#include "load.h"
#include "prompter.h"

#include <QDialog>
#include <QElapsedTimer>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace loader {

// The loader's window: its options bound to the first "viopt" record, the two
// progress bars, "Start" and "Koniec". One load, then the window closes.
class TFLoad : public QDialog, private LoadObserver {
    Q_OBJECT
public:
    TFLoad(TDM &dm, Prompter &prompter, LoginPrompt &login, QWidget *parent = nullptr,
           QString dataSource = QString::fromUtf16(kDataSource));

    // The options as the controls show them.
    Options editedOptions() const;
    // True once "Start" has loaded without a failure.
    bool succeeded() const { return succeeded_; }
    // True once "Start" has run a load that failed.
    bool failed() const { return failed_; }
    const LoadResult &result() const { return result_; }

    void start();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void showOptions(const Options &options);
    void keepPainting();

    void setRanges(int receivables, int contractors) override;
    void receivablesAt(int value) override;
    void contractorsAt(int value) override;
    void reading() override;

    TDM &dm_;
    Prompter &prompter_;
    LoginPrompt &login_;
    QString dataSource_;
    Options shown_;
    bool busy_ = false;
    bool succeeded_ = false;
    bool failed_ = false;
    bool centred_ = false;
    LoadResult result_;
    QElapsedTimer sincePaint_;

    QCheckBox *receivables_;
    QCheckBox *contractors_;
    QProgressBar *receivablesBar_;
    QProgressBar *contractorsBar_;
    QLineEdit *wn1_, *wn1Pos_, *wn2_, *wn2Pos_;
    QButtonGroup *coding_;
    QPushButton *start_;
    QPushButton *close_;
};

} // namespace loader
