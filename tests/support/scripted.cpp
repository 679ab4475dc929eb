#include "scripted.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

namespace testing {

ScriptedPrompter::ScriptedPrompter(Mode mode) : mode_(mode), previous_(prompt::installedPrompter())
{
    prompt::setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter() { prompt::setPrompter(previous_); }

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

prompt::Answer ScriptedPrompter::next(Kind kind, const QString &text)
{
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
    if (s.kind != kind || !text.contains(s.text))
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

QString ScriptedPrompter::report() const
{
    QStringList lines = failures_;
    for (const Step &s : steps_)
        lines << QStringLiteral("never shown: \"%1\"").arg(s.text);
    return lines.join(QLatin1Char('\n'));
}

DialogScript::DialogScript() : previous_(widgets::dialogRunner())
{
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
        d->setResult(QDialog::Rejected);
        return s.handler(d);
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
    d->setResult(QDialog::Rejected);
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
        if (b->text().remove(QLatin1Char('&')) == buttonText) {
            b->click();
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

void fill(QDialog *dialog, const QString &name, const QString &text)
{
    auto *e = dialog->findChild<QLineEdit *>(name);
    QVERIFY2(e, qPrintable(QStringLiteral("no field %1 in %2").arg(name, dialog->objectName())));
    e->setText(text);
}

void shot(QWidget *window, const QString &name)
{
    const QByteArray dir = qgetenv("ORDAX_SHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    if (!window->isVisible())
        window->show();
    window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testing
