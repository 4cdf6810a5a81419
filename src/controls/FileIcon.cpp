#include "FileIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <utility>

namespace ui {

namespace {

// Pictures decoded ahead, each taken by the first icon that draws it.
QMutex g_aheadLock;
QHash<QString, QImage> g_ahead;

QImage readPng(const QString& path)
{
    // Named and not detected: a reader asked for a format no plugin is keyed by loads every
    // image plugin (and their libraries) to ask each whether it reads PNG.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

class FileIconEngine : public QIconEngine {
public:
    FileIconEngine(QList<IconFile> files, int listedUpTo) : m_files(std::move(files)), m_listedUpTo(listedUpTo)
    {
        std::sort(m_files.begin(), m_files.end(), [](const IconFile& a, const IconFile& b) { return a.size < b.size; });
    }

    QIconEngine* clone() const override { return new FileIconEngine(*this); }
    QString key() const override { return QStringLiteral("motavek-file-icon"); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode != QIcon::Normal || state != QIcon::Off)
            return sizes; // as Qt's own engine answers for modes it was given no file of
        for (const IconFile& f : m_files) {
            if (f.size <= m_listedUpTo)
                sizes << QSize(f.size, f.size);
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int i = fileFor(size);
        if (i < 0)
            return QSize();
        const QSize file(m_files[i].size, m_files[i].size);
        return file.boundedTo(size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int i = fileFor(size);
        if (i < 0)
            return QPixmap();
        QPixmap pm = normal(i);
        if (pm.isNull())
            return pm;
        if (pm.width() > size.width() || pm.height() > size.height())
            pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    bool isNull() override { return m_files.isEmpty(); }

private:
    // The smallest picture at least as large as asked, else the largest.
    int fileFor(const QSize& size) const
    {
        if (m_files.isEmpty())
            return -1;
        const int wanted = std::max(size.width(), size.height());
        for (int i = 0; i < m_files.size(); ++i) {
            if (m_files[i].size >= wanted)
                return i;
        }
        return int(m_files.size()) - 1;
    }

    QPixmap normal(int i)
    {
        auto it = m_read.constFind(i);
        if (it == m_read.constEnd()) {
            QImage image;
            {
                const QMutexLocker lock(&g_aheadLock);
                image = g_ahead.take(m_files[i].path);
            }
            if (image.isNull())
                image = readPng(m_files[i].path);
            it = m_read.insert(i, QPixmap::fromImage(std::move(image)));
        }
        return *it;
    }

    QList<IconFile> m_files;
    int m_listedUpTo;
    QHash<int, QPixmap> m_read;
};

} // namespace

void readIconFilesAhead(const QStringList& paths)
{
    for (const QString& path : paths) {
        // In the form a pixmap keeps, so taking it costs the GUI thread no conversion.
        QImage image = readPng(path);
        if (image.isNull())
            continue;
        if (image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        const QMutexLocker lock(&g_aheadLock);
        g_ahead.insert(path, image);
    }
}

QIcon fileIcon(const QList<IconFile>& files, int listedUpTo)
{
    return files.isEmpty() ? QIcon() : QIcon(new FileIconEngine(files, listedUpTo));
}

} // namespace ui
