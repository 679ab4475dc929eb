#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace loader {

// The title of the program's message boxes.
inline constexpr const char16_t *kApplicationTitle = u"Ładowanire bazy";

// Every message and question of the program goes through here, so that tests
// can script the answers and the nightly run can write to stderr.
class Prompter {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompter() = default;
    virtual void info(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // "Tak" / "Nie" / "Anuluj".
    virtual Answer ask(const QString &text) = 0;
};

// Message boxes over the active window, with Polish buttons.
class MessageBoxPrompter : public Prompter {
public:
    void info(const QString &text) override;
    void error(const QString &text) override;
    Answer ask(const QString &text) override;
};

// One line per message on standard error; questions are not answered.
class StderrPrompter : public Prompter {
public:
    void info(const QString &text) override;
    void error(const QString &text) override;
    Answer ask(const QString &text) override;
};

struct Credentials {
    QString user;
    QString password;
};

// The log-in to the external database. Nothing answered here is kept.
class LoginPrompt {
public:
    virtual ~LoginPrompt() = default;
    // nullopt when the user cancels.
    virtual std::optional<Credentials> ask(const QString &dataSource, const QString &user) = 0;
};

// A modal log-in dialog: data source, user name (filled in), password.
class DialogLoginPrompt : public LoginPrompt {
public:
    std::optional<Credentials> ask(const QString &dataSource, const QString &user) override;
};

// Answers with credentials given beforehand, for the run without a window.
// The password is wiped when this is destroyed.
class FixedLoginPrompt : public LoginPrompt {
public:
    explicit FixedLoginPrompt(Credentials credentials) : credentials_(std::move(credentials)) {}
    ~FixedLoginPrompt() override;
    std::optional<Credentials> ask(const QString &dataSource, const QString &user) override;

private:
    Credentials credentials_;
};

// Overwrites the characters of a secret before it is let go.
void wipe(QString &secret);

} // namespace loader
