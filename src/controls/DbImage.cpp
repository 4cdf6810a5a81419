#include "DbImage.h"

#include "db/Field.h"
#include "db/Query.h"
#include "picture/Picture.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

DbImage::DbImage(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void DbImage::bind(db::DataSource* source, const QString& fieldName)
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_fieldName = fieldName;
    if (source) {
        m_connections << connect(source, &db::DataSource::dataChanged, this, [this](db::Field* changed) {
            if (!changed || changed == field())
                reload();
        });
        m_connections << connect(source, &db::DataSource::stateChanged, this, &DbImage::reload);
    }
    reload();
}

db::Field* DbImage::field() const
{
    if (!m_source || !m_source->dataSet() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

void DbImage::reload()
{
    QByteArray bytes;
    const db::Field* f = field();
    if (f && f->dataSet().isActive() && !f->dataSet().isEmpty())
        bytes = f->asBytes();
    if (bytes == m_bytes)
        return; // decoding a large picture again for every keystroke elsewhere is wasted
    m_bytes = bytes;
    // A box a few centimetres wide: a camera-sized logo stored by an older version is decoded
    // small rather than whole.
    m_image = bytes.isEmpty() ? QImage() : picture::decodePicture(bytes, nullptr, 1024);
    update();
}

void DbImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame of a one-line box, which shows the focus as every box does.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = frameWidth();
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &p, this);
    const QRect area = contentsRect().adjusted(3, 3, -3, -3);
    if (!m_image.isNull() && area.isValid()) {
        QSize size = m_image.size();
        // Small logos are not blown up into blur; large ones fit.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(area.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }
}

} // namespace ui
