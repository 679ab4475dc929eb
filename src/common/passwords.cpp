/*
 * Hashes and checks user passwords. New hashes are libsodium Argon2id strings. Stored PBKDF2
 * strings are split into iterations, salt and hash, and recomputed with the local
 * PBKDF2-HMAC-SHA256. needsRehash tells the caller when a verified hash should be replaced. Each
 * libsodium call is preceded by initSodium, and every password passes through passwordBytes, so
 * hashing and checking see the same bytes.
 */
#include "common/passwords.h"

#include <QMessageAuthenticationCode>
#include <QStringList>

#include <sodium.h>

#include <stdexcept>


namespace common {

namespace {

const QLatin1String kScheme("pbkdf2-sha256");
const QLatin1String kArgonPrefix("$argon2id$");
// libsodium's interactive figures: 64 MiB and a fraction of a second per
// check, paid once per log-in. They are stored with each hash, so raising
// them later only makes needsRehash true for the old ones.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// Refuse stored PBKDF2 figures that would make a single check take minutes.
constexpr int kMaxIterations = 10000000;

QByteArray passwordBytes(const QString &password)
{
    // Cuts by QString characters before UTF-8 encoding, so a 20-character password with non-ASCII
    // letters can give more than 20 bytes.
    return password.left(kPasswordLength).toUtf8();
}

void initSodium()
{
    // The static local runs sodium_init once per process. Its result is kept, so a failed start
    // throws again on every later call.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// Declared here because verifyPassword uses it before its definition further down.
bool verifyPbkdf2(const QString &password, const QString &stored);

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Every byte pair is XORed into diff and there is no early exit, so the loop runs the same
    // length whichever byte differs first. Only a length mismatch returns early.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    out.reserve(length);
    // Block numbers start at 1 and are written big-endian. Each block gives 32 bytes, so length 40
    // takes two blocks (64 bytes), cut to 40 below.
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        // reset() clears the data already fed in but keeps the password as key, so each round is a
        // fresh HMAC under the same key.
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Round 1 is u above; the remaining iterations-1 rounds chain u and XOR each result into
        // t.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    out.truncate(length);
    return out;
}

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray bytes = passwordBytes(password);
    char out[crypto_pwhash_STRBYTES];
    // A nonzero result is turned into an exception; the caller gets no empty hash.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          kOpsLimit, kMemLimit)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &password, const QString &stored)
{
    // The scheme name is tested first; a value with neither prefix, including an empty one, is
    // refused.
    if (stored.startsWith(kScheme))
        return verifyPbkdf2(password, stored);
    if (!stored.startsWith(kArgonPrefix))
        return false;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    // A stored string that would not fit, with its terminator, into crypto_pwhash_STRBYTES is
    // refused before libsodium reads it.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = passwordBytes(password);
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

bool needsRehash(const QString &stored)
{
    // Anything not Argon2id, PBKDF2 included, asks for a new hash.
    if (!stored.startsWith(kArgonPrefix))
        return true;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    // libsodium returns 1 for different limits and -1 for a string it cannot parse; both count as
    // needing a new hash.
    return crypto_pwhash_str_needs_rehash(hash.constData(), kOpsLimit, kMemLimit) != 0;
}

namespace {

bool verifyPbkdf2(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Exactly four '$'-separated fields, the first equal to the scheme name.
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // Salt must be non-empty and hash 16 to 64 bytes. The recomputed hash takes the stored length,
    // so the comparison is of equal sizes.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() < 16
        || hash.decoded.size() > 64)
        return false;
    const QByteArray computed =
        pbkdf2Sha256(passwordBytes(password), salt.decoded, iterations, int(hash.decoded.size()));
    return equalConstantTime(computed, hash.decoded);
}

} // namespace

QString initialPassword()
{
    // An empty or unset variable falls back to the built-in default.
    const QString fromEnv = qEnvironmentVariable("ORDAX_INITIAL_PASSWORD");
    return fromEnv.isEmpty() ? QStringLiteral("wefro") : fromEnv;
}

} // namespace common
