/*
 * Drives the program's prompts and modal dialogs from scripts of expected texts and dialog names.
 * Without a QApplication, ScriptedPrompter is installed as the prompter itself. With one, it
 * installs the widgets' message-box prompter, and MessageBoxAnswerer, an application-wide event
 * filter, hands every shown QMessageBox to the newest prompter once the box is the active modal
 * window. Each prompter and DialogScript remembers what it replaced and restores it when
 * destroyed, so they form a stack and must be destroyed in reverse order of creation. The free
 * helpers click and type as a person would and can save screenshots.
 */
#include "scripted.h"

#include "platform/widgets/accessibility.h"
#include "platform/widgets/datefield.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

namespace testing {

namespace {

// Top of the prompter stack. When it is null, a shown box is logged as critical and rejected.
ScriptedPrompter *answering = nullptr; // the newest scripted prompter alive

} // namespace

// Sees every message box the moment it is shown and answers it, from inside
// its own event loop, once it is the active modal window.
class MessageBoxAnswerer : public QObject {
public:
    // Made once, parented to qApp so it is deleted with the application. Because the filter is
    // installed on qApp, it sees events of every object.
    static MessageBoxAnswerer &instance()
    {
        static MessageBoxAnswerer *a = [] {
            auto *answerer = new MessageBoxAnswerer(qApp);
            qApp->installEventFilter(answerer);
            return answerer;
        }();
        return *a;
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show arrives before the box runs its own event loop. The zero-delay timer fires from
        // inside that loop, and it is dropped if the box is deleted first.
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                QTimer::singleShot(0, box, [box] { answer(QPointer<QMessageBox>(box)); });
        }
        // Returning false lets the box be shown normally.
        return false;
    }

private:
    static void answer(QPointer<QMessageBox> box)
    {
        // A box is answered as a person answers it: when it is the window in front.
        for (int i = 0; box && box->isVisible() && QApplication::activeModalWidget() != box && i < 100; ++i)
            QTest::qWait(10);
        if (!box || !box->isVisible())
            return;
        if (!answering) {
            qCritical("a message box no test expected: \"%s\"", qPrintable(box->text()));
            box->reject();
            return;
        }
        answering->answerBox(box);
    }
};

ScriptedPrompter::ScriptedPrompter(Mode mode) : mode_(mode), previous_(prompt::installedPrompter()), outer_(answering)
{
    // A plain QCoreApplication has no widgets, so the scripted prompter answers calls directly.
    boxes_ = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (boxes_) {
        // One static message-box prompter is shared by every nested prompter.
        static widgets::MessageBoxPrompter messageBoxes;
        MessageBoxAnswerer::instance();
        prompt::setPrompter(&messageBoxes);
    } else {
        prompt::setPrompter(this);
    }
    answering = this;
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Restores both the prompter and the answering stack top, which is why destruction must mirror
    // construction.
    prompt::setPrompter(previous_);
    answering = outer_;
}

void ScriptedPrompter::answerBox(QMessageBox *box)
{
    // Question maps to Question; Critical and Warning map to Error; everything else maps to Info.
    Kind kind = Info;
    switch (box->icon()) {
    case QMessageBox::Question: kind = Question; break;
    case QMessageBox::Critical:
    case QMessageBox::Warning: kind = Error; break;
    default: kind = Info; break;
    }
    // A message box with more than one button is a question whatever its icon.
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.size() > 1)
        kind = Question;
    const prompt::Answer a = next(kind, box->text());
    QString caption;
    switch (a) {
    case prompt::Answer::Yes: caption = QStringLiteral("Tak"); break;
    case prompt::Answer::No: caption = QStringLiteral("Nie"); break;
    case prompt::Answer::Cancel: caption = QStringLiteral("Anuluj"); break;
    case prompt::Answer::Ok: caption = QStringLiteral("OK"); break;
    }
    QAbstractButton *press = nullptr;
    // Captions are compared with the accelerator mark removed, so "&Tak" matches "Tak". If several
    // buttons match, the last one wins.
    for (QAbstractButton *b : buttons)
        if (plain(b->text()) == caption)
            press = b;
    if (!press && a == prompt::Answer::Cancel) {
        // No "Anuluj" to press: a person cancels with Escape.
        QTest::keyClick(box, Qt::Key_Escape);
        // Escape does not close a box that has no escape button, so the box is rejected directly.
        if (box->isVisible())
            box->reject();
        return;
    }
    if (!press) {
        // For Info and Error, any button closes the box, so a missing "OK" is not recorded as a
        // failure.
        if (kind == Question)
            failures_ << QStringLiteral("no button \"%1\" under \"%2\"").arg(caption, box->text());
        // A box left open would hang the test: leave it the way Escape does.
        press = box->escapeButton() ? box->escapeButton() : (buttons.isEmpty() ? nullptr : buttons.last());
    }
    // press is null only when the box has no buttons at all.
    if (press)
        QTest::mouseClick(press, Qt::LeftButton);
    else
        box->reject();
}

ScriptedPrompter &ScriptedPrompter::expectInfo(const QString &text)
{
    steps_ << Step{Info, text, prompt::Answer::Ok};
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectQuestion(const QString &text, prompt::Answer answer)
{
    steps_ << Step{Question, text, answer};
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectError(const QString &text)
{
    steps_ << Step{Error, text, prompt::Answer::Ok};
    return *this;
}

// Every call is logged in seen_ and shown_ before it is judged. Example: an error "Brak pliku" in
// RecordMessages mode logs "error: Brak pliku" and returns Ok; with an empty Script it adds a
// failure and returns Cancel.
prompt::Answer ScriptedPrompter::next(Kind kind, const QString &text)
{
    // names is indexed by Kind, so its order must follow Info, Question, Error.
    static const char *const names[] = {"message", "question", "error"};
    seen_ << QStringLiteral("%1: %2").arg(QLatin1String(names[kind]), text);
    shown_ << (kind == Question ? QLatin1Char('?') + text : text);
    if (mode_ == RecordMessages && kind != Question)
        return prompt::Answer::Ok;
    if (steps_.isEmpty()) {
        failures_ << QStringLiteral("unexpected %1 \"%2\"").arg(QLatin1String(names[kind]), text);
        return prompt::Answer::Cancel;
    }
    const Step s = steps_.takeFirst();
    // A mismatched step is still consumed and its answer returned, so later steps stay paired with
    // later prompts.
    if (s.kind != kind || text != s.text)
        failures_ << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"")
                         .arg(QLatin1String(names[s.kind]), s.text, QLatin1String(names[kind]), text);
    return s.answer;
}

void ScriptedPrompter::information(const QString &text, const QString &) { next(Info, text); }

prompt::Answer ScriptedPrompter::ask(const QString &text, prompt::Buttons, const QString &)
{
    return next(Question, text);
}

void ScriptedPrompter::error(const QString &text, const QString &) { next(Error, text); }

// Lists failures first, then every step that was never played.
QString ScriptedPrompter::report() const
{
    QStringList lines = failures_;
    for (const Step &s : steps_)
        lines << QStringLiteral("never shown: \"%1\"").arg(s.text);
    return lines.join(QLatin1Char('\n'));
}

DialogScript::DialogScript() : previous_(widgets::dialogRunner())
{
    // Replaces exec(): the value the lambda returns becomes the dialog's result. A step matches
    // the object name or the class name; an unexpected or mismatched dialog is rejected without
    // being shown.
    widgets::setDialogRunner([this](QDialog *d) {
        const QString name = d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className())
                                                       : d->objectName();
        seen_ << name;
        if (steps_.isEmpty()) {
            failures_ << QStringLiteral("unexpected dialog %1").arg(name);
            return int(QDialog::Rejected);
        }
        const Step s = steps_.takeFirst();
        if (s.name != name && s.name != QLatin1String(d->metaObject()->className())) {
            failures_ << QStringLiteral("expected dialog %1, got %2").arg(s.name, name);
            return int(QDialog::Rejected);
        }
        // Presetting Rejected means a handler that neither accepts nor rejects yields Rejected.
        d->setResult(QDialog::Rejected);
        // Shown and active as under exec(), so that clicks and Tab move the
        // focus and fields are left the way a person leaves them.
        d->show();
        d->activateWindow();
        QApplication::setActiveWindow(d);
        if (!QTest::qWaitForWindowActive(d))
            failures_ << QStringLiteral("dialog %1 did not become active").arg(name);
        const int result = s.handler(d);
        // No exec() loop closes the dialog, so it is hidden here.
        d->hide();
        return result;
    });
}

DialogScript::~DialogScript() { widgets::setDialogRunner(previous_); }

DialogScript &DialogScript::expect(const QString &name, Handler handler)
{
    steps_ << Step{name, std::move(handler)};
    return *this;
}

int DialogScript::clickButton(QDialog *d, const QString &buttonText)
{
    // The result is reset so a click that does not accept or reject returns Rejected. Only the
    // first matching button is clicked; a hidden or disabled one is still clicked after the
    // warning.
    d->setResult(QDialog::Rejected);
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
        if (plain(b->text()) == buttonText) {
            if (!b->isVisible() || !b->isEnabled())
                qWarning("button \"%s\" of %s cannot be pressed", qPrintable(buttonText), d->metaObject()->className());
            QTest::mouseClick(b, Qt::LeftButton);
            return d->result();
        }
    }
    qWarning("no button \"%s\" in %s", qPrintable(buttonText), d->metaObject()->className());
    return QDialog::Rejected;
}

DialogScript::Handler DialogScript::press(const QString &buttonText)
{
    return [buttonText](QDialog *d) { return clickButton(d, buttonText); };
}

QString DialogScript::report() const
{
    QStringList lines = failures_;
    for (const Step &s : steps_)
        lines << QStringLiteral("never opened: %1").arg(s.name);
    return lines.join(QLatin1Char('\n'));
}

QString plain(const QString &caption) { return widgets::plainCaption(caption); }

QLineEdit *typingField(QWidget *window, const QString &name)
{
    // findChild searches every descendant by object name. A DateField is typed into through its
    // inner line edit.
    QWidget *w = window->findChild<QWidget *>(name);
    if (auto *date = qobject_cast<widgets::DateField *>(w))
        return date->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

void type(QLineEdit *e, const QString &text)
{
    // If the click did not give focus, focus is set explicitly. Ctrl+A then Backspace clears the
    // field before typing.
    QTest::mouseClick(e, Qt::LeftButton);
    if (!e->hasFocus())
        e->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

void typeKeys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // ASCII goes through keyClick with the character; everything else is sent as key text
        // only.
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            // Polish letters have no key code of their own here: the key
            // event carries the letter as its text, as a keyboard layout does.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void fill(QDialog *dialog, const QString &name, const QString &text)
{
    QLineEdit *e = typingField(dialog, name);
    // On failure QVERIFY2 returns from fill(), so nothing is typed.
    QVERIFY2(e, qPrintable(QStringLiteral("no field %1 in %2").arg(name, dialog->objectName())));
    type(e, text);
}

void shot(QWidget *window, const QString &name)
{
    const QByteArray dir = qgetenv("ORDAX_SHOT_DIR");
    // Does nothing unless the variable is set and a window is given. Files are saved as
    // <dir>/<name>.png.
    if (dir.isEmpty() || !window)
        return;
    if (!window->isVisible())
        window->show();
    window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testing
