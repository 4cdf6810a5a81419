// The icons our windows take from Qt's own pictures look exactly as the style's would, at every
// size the style offers up to 32 pixels, drawn normal and disabled, so a renamed picture in a
// newer Qt shows up here.
#include "controls/CommandButton.h"
#include "controls/FileIcon.h"
#include "controls/StandardIcon.h"

#include <QApplication>
#include <QImage>
#include <QtTest>
#include <thread>

namespace {

// Image plugins live in a folder of that name; a plugin once loaded stays mapped.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestStandardIcon : public QObject {
    Q_OBJECT

private slots:
    // First, while no picture has been read: reading our PNG icons loads no image plugin (Qt
    // loads every one of them, and the JPEG library, to ask which reads PNG when it may guess).
    void readingAnIconLoadsNoImagePlugin()
    {
        QVERIFY2(!imagePluginLoaded(), "an image plugin was loaded before any icon was read");
        QVERIFY(!ui::standardIcon(QStyle::SP_DialogCloseButton).pixmap(16).isNull());
        QVERIFY(!imagePluginLoaded());
    }

    void sameAsTheStyle_data()
    {
        QTest::addColumn<int>("pixmap");
        QTest::addColumn<bool>("builtin");
        const QStyle::StandardPixmap used[] = {QStyle::SP_ArrowDown,
                                               QStyle::SP_BrowserReload,
                                               QStyle::SP_ComputerIcon,
                                               QStyle::SP_DesktopIcon,
                                               QStyle::SP_DirIcon,
                                               QStyle::SP_DriveHDIcon,
                                               QStyle::SP_DialogCancelButton,
                                               QStyle::SP_DialogCloseButton,
                                               QStyle::SP_DialogOkButton,
                                               QStyle::SP_DialogOpenButton,
                                               QStyle::SP_DialogSaveButton,
                                               QStyle::SP_FileDialogContentsView,
                                               QStyle::SP_FileDialogDetailedView,
                                               QStyle::SP_FileDialogInfoView,
                                               QStyle::SP_FileDialogListView,
                                               QStyle::SP_FileDialogStart,
                                               QStyle::SP_FileIcon,
                                               QStyle::SP_TrashIcon,
                                               QStyle::SP_MediaSeekBackward,
                                               QStyle::SP_MediaSeekForward,
                                               QStyle::SP_MediaSkipBackward,
                                               QStyle::SP_MediaSkipForward};
        const QMetaEnum names = QMetaEnum::fromType<QStyle::StandardPixmap>();
        for (QStyle::StandardPixmap p : used)
            QTest::newRow(names.valueToKey(p)) << int(p) << (p != QStyle::SP_FileDialogStart);
    }
    void sameAsTheStyle()
    {
        QFETCH(int, pixmap);
        QFETCH(bool, builtin);
        const auto p = QStyle::StandardPixmap(pixmap);
        // Read from Qt's pictures, not handed back to the style's slow lookup.
        QCOMPARE(!ui::builtinStandardIcon(p).isNull(), builtin);
        // No icon theme under the test platform, so the style answers with its own pictures.
        const QIcon theirs = QApplication::style()->standardIcon(p);
        const QIcon ours = ui::standardIcon(p);
        QVERIFY(!ours.isNull());
        bool compared = false;
        for (const QSize& size : theirs.availableSizes()) {
            if (size.width() > 32)
                continue;
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QImage a = ours.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const QImage b =
                    theirs.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QCOMPARE(a.size(), size);
                QVERIFY2(a == b,
                         qPrintable(QStringLiteral("differs at %1 pixels, mode %2").arg(size.width()).arg(mode)));
            }
            compared = true;
        }
        QVERIFY(compared);
    }

    // A picture is read when a size near it is first drawn, not when the icon is made: a file
    // gone before then leaves only that size empty. Sizes above the listed limit are drawn but
    // not listed.
    void readWhenFirstDrawn()
    {
        QTemporaryDir dir;
        QList<ui::IconFile> files;
        for (int size : {16, 32, 64}) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(QColor(size, 0, 0));
            const QString path = dir.filePath(QStringLiteral("icon-%1.png").arg(size));
            QVERIFY(image.save(path, "PNG"));
            files.append({path, size});
        }
        const QIcon icon = ui::fileIcon(files, 32);
        QCOMPARE(icon.availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));
        QVERIFY(QFile::remove(files[1].path));
        QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(16, 0, 0));
        QVERIFY(icon.pixmap(32).isNull());
        QCOMPARE(icon.pixmap(64).toImage().pixelColor(8, 8), QColor(64, 0, 0));
        // Between two sizes the larger picture is scaled down; beyond the largest it is drawn as is.
        QCOMPARE(icon.pixmap(40).size(), QSize(40, 40));
        QCOMPARE(icon.pixmap(128).size(), QSize(64, 64));
    }

    // A picture decoded ahead (on another thread) is what the icon draws, without reading its
    // file; it is taken once: another icon of that file reads the file.
    void aPictureReadAheadIsTakenOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ahead-16.png"));
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(0, 0, 200));
        QVERIFY(image.save(path, "PNG"));
        std::thread reader([&] { ui::readIconFilesAhead({path}); });
        reader.join();
        QVERIFY(QFile::remove(path));
        const QIcon first = ui::fileIcon({{path, 16}});
        QCOMPARE(first.pixmap(16).toImage().pixelColor(8, 8), QColor(0, 0, 200));
        QVERIFY(ui::fileIcon({{path, 16}}).pixmap(16).isNull());
    }

    // A command of the command column draws its icon and text from the left, on the style's
    // own button: whatever it draws lies in the left half of a wide button.
    void aCommandButtonDrawsFromTheLeft()
    {
        ui::CommandButton b(ui::standardIcon(QStyle::SP_FileIcon), QStringLiteral("Yeni"));
        b.resize(300, 34);
        const QImage image = b.grab().toImage();
        const QColor face = image.pixelColor(image.width() / 2, image.height() / 2);
        int first = image.width(), last = -1;
        for (int x = 4; x < image.width() - 4; ++x) {
            for (int y = 6; y < image.height() - 6; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightness() - face.lightness()) > 60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY2(first >= ui::CommandButton::kPadding - 1 && first <= ui::CommandButton::kPadding + 2,
                 qPrintable(QString::number(first)));
        QVERIFY2(last > first + 20 && last < image.width() / 2, qPrintable(QString::number(last)));
    }

    void loadedOnce()
    {
        const QIcon a = ui::standardIcon(QStyle::SP_DialogCloseButton);
        const QIcon b = ui::standardIcon(QStyle::SP_DialogCloseButton);
        QCOMPARE(a.cacheKey(), b.cacheKey());
    }
};

QTEST_MAIN(TestStandardIcon)
#include "tst_standardicon.moc"
