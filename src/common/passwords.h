#pragma once

#include <QByteArray>
#include <QString>

namespace common {

// The "user" table keeps a salted hash of the password in "Password_hash";
// "Password" stays empty. New hashes are libsodium's Argon2id strings
// ("$argon2id$v=19$..."). Older databases hold
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>": those still
// verify, and log-in replaces them (see needsRehash).

// Passwords are cut to this many characters before hashing and checking: the
// old column was 20 wide, and users log in with the 20 characters it kept.
inline constexpr int kPasswordLength = 20;

QString hashPassword(const QString &password);
// False for a wrong password and for a stored value that is no hash of ours.
bool verifyPassword(const QString &password, const QString &stored);
// True when a stored hash that verified should be made again with
// hashPassword: a PBKDF2 hash, or an Argon2id one with weaker settings.
bool needsRehash(const QString &stored);
// The password of a new database: $ORDAX_INITIAL_PASSWORD, else "wefro".
QString initialPassword();

// PBKDF2 with HMAC-SHA256 (RFC 8018), kept to check old hashes; exposed for
// its test vectors.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length);

} // namespace common
