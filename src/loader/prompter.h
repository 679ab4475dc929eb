#pragma once

#include "platform/prompt/prompt.h"

#include <QString>

#include <optional>

class QWidget;

namespace loader {

// Messages and questions go through the one prompt seam: message boxes with
// this title in the window, lines on standard error in the nightly run.
using prompt::Prompter;

// The title of the program's message boxes.
inline constexpr const char16_t *kApplicationTitle = u"Ładowanire bazy";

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
