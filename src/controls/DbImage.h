#pragma once

#include "db/DataSource.h"

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QString>

namespace db {
class Field;
}

namespace ui {

// A picture bound to a bytes field (the company logo): shows the stored picture scaled to fit,
// keeping its proportions. It never edits the field itself; the window's buttons do.
class DbImage : public QFrame {
    Q_OBJECT
public:
    explicit DbImage(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_source; }
    QString fieldName() const { return m_fieldName; }
    db::Field* field() const;

    // The picture shown; null when the field is empty or holds no readable picture.
    const QImage& image() const { return m_image; }

    QSize sizeHint() const override { return QSize(200, 140); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QByteArray m_bytes;
    QImage m_image;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
