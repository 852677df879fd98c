#include "benchbooks.h"

#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>

BenchBooks::BenchBooks(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--book") == 0)
            m_sample = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--scaled") == 0)
            m_scaled = QString::fromLocal8Bit(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

QString BenchBooks::sampleBook()
{
    if (m_sample.isEmpty())
        m_sample = QFileInfo::exists(QStringLiteral(VELMARIN_SAMPLE_BOOK))
                       ? QStringLiteral(VELMARIN_SAMPLE_BOOK)
                       : generate(1, QStringLiteral("morvak.mdb"));
    return m_sample;
}

QString BenchBooks::scaledBook()
{
    if (m_scaled.isEmpty())
        m_scaled = generate(ScaleFactor, QStringLiteral("morvak-x%1.mdb").arg(ScaleFactor));
    return m_scaled;
}

QString BenchBooks::generate(int scale, const QString& fileName)
{
    if (!m_folder)
        m_folder = std::make_unique<QTemporaryDir>();
    const QString path = m_folder->filePath(fileName);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(VELMARIN_MAKEBOOK),
               {QStringLiteral("--scale"), QString::number(scale), path});
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        std::fprintf(stderr, "velmarin_bench: could not write %s with %s\n", qPrintable(path),
                     VELMARIN_MAKEBOOK);
        return {};
    }
    return path;
}
