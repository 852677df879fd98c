// SPDX-License-Identifier: GPL-3.0-or-later
// The SHA-256 of a body, whichever way this processor takes it, is the one
// Qt's portable code gives: at every length where the padding takes one
// block or two, and over many blocks; and so is that of the same bytes
// given a piece at a time, in pieces of every kind of size.

#include "platform/book/bodyhash.h"

#include <QCryptographicHash>
#include <QTest>

#include <algorithm>

class BodyHashTest : public QObject {
    Q_OBJECT
private slots:
    void bodySha256_isTheStandardHash_data();
    void bodySha256_isTheStandardHash();
};

void BodyHashTest::bodySha256_isTheStandardHash_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("a letter") << QByteArray("a");
    QTest::newRow("letters outside ASCII") << QStringLiteral("Été déjà, ß and 🌟").toUtf8();
    // Every byte value, at every length across the ends of the first three
    // blocks: one padding block up to 55 bytes of a block, two from 56.
    QByteArray all;
    for (int i = 0; i < 200; ++i)
        all.append(char((i * 167 + 13) & 0xff));
    for (const int length : {55, 56, 57, 63, 64, 65, 119, 120, 121, 127, 128, 129, 183, 184, 200})
        QTest::addRow("%d bytes", length) << all.left(length);
    QTest::newRow("a long body") << QByteArray("In the beginning was the word. ").repeated(3001);
}

void BodyHashTest::bodySha256_isTheStandardHash()
{
    QFETCH(QByteArray, bytes);
    const platform::BodySha256 digest =
        platform::bodySha256(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    const QByteArray got(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()));
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    QCOMPARE(got.toHex(), expected);

    for (const qsizetype piece : {1, 7, 63, 64, 65, 100}) {
        platform::Sha256 hash;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            const qsizetype size = std::min(piece, bytes.size() - at);
            hash.add(std::string_view(bytes.constData() + at, std::size_t(size)));
        }
        const platform::BodySha256 streamed = hash.result();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(streamed.data()), qsizetype(streamed.size()))
                     .toHex(),
                 expected);
    }
}

QTEST_GUILESS_MAIN(BodyHashTest)
#include "bodyhash_test.moc"
