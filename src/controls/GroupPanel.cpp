/*
 * The drop strip that turns dragged column headers into grouping levels. A drop is checked by
 * accepts() (a field is present, the acceptor agrees, the source lies inside the panel's parent),
 * its x position becomes a level by comparing it with the chip centres, and groupRequested carries
 * the field and level out. The panel changes nothing itself: the owner answers with setGroups,
 * which rebuilds every chip. Chips are drag sources too, carrying the same field format plus a
 * from-panel marker, and groups() reads the field names back from the chips, which are the panel's
 * only grouping state.
 */
#include "GroupPanel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

namespace ui {

namespace {

// The field name travels as UTF-8 under this format; for panelMime only its presence is tested,
// never its content.
const QString fieldMime = QStringLiteral("application/x-motavek-grid-column");
const QString panelMime = QStringLiteral("application/x-motavek-grid-group");

// One grouped column in the strip: its caption and a × that removes the level; dragging it
// onto the header removes it too.
class Chip : public QFrame {
public:
    Chip(GroupPanel* panel, const QString& field, const QString& caption) : QFrame(panel), m_field(field)
    {
        // Stored as a property so groups() and chip() can read it through the plain QWidget
        // pointers kept in m_chips.
        setProperty("field", field);
        setFrameShape(QFrame::StyledPanel);
        setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->setSpacing(2);
        auto* label = new QLabel(caption, this);
        layout->addWidget(label);
        auto* close = new QToolButton(this);
        close->setText(QStringLiteral("\u00D7"));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(close);
        // Only a request: the chip stays in place until setGroups rebuilds the list.
        connect(close, &QToolButton::clicked, panel, [panel, field] { emit panel->ungroupRequested(field); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressed = event->position().toPoint();
        QFrame::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Moves shorter than the start distance are passed on; e.g. with a distance of 10, a move
        // 4 right and 3 down (Manhattan length 7) starts nothing.
        if (!(event->buttons() & Qt::LeftButton) || m_pressed.isNull()
            || (event->position().toPoint() - m_pressed).manhattanLength() < QApplication::startDragDistance()) {
            QFrame::mouseMoveEvent(event);
            return;
        }
        // Cleared before exec, which blocks until the drop ends, so the moves that follow cannot
        // start a second drag.
        m_pressed = QPoint();
        auto* drag = new QDrag(this);
        drag->setMimeData(GroupPanel::mimeFor(m_field, true));
        drag->setPixmap(grab());
        drag->exec(Qt::MoveAction);
    }

private:
    QString m_field;
    QPoint m_pressed;
};

} // namespace

GroupPanel::GroupPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Mid);
    setAutoFillBackground(true);
    // The hint goes in first and a stretch follows; setGroups inserts chips in front of both, so
    // chips sit at the left and the stretch stays last.
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 3, 4, 3);
    m_layout->setSpacing(4);
    m_hint = new QLabel(this);
    m_hint->setForegroundRole(QPalette::Light);
    m_layout->addWidget(m_hint);
    m_layout->addStretch(1);
}

void GroupPanel::setHint(const QString& text) { m_hint->setText(text); }

QString GroupPanel::hint() const { return m_hint->text(); }

void GroupPanel::setGroups(const QList<QPair<QString, QString>>& groups)
{
    // Old chips are deleted, which also takes them out of the layout; the new list keeps the given
    // order, so a chip's index is its level.
    for (QWidget* chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    for (int i = 0; i < groups.size(); ++i) {
        auto* chip = new Chip(this, groups.at(i).first, groups.at(i).second);
        m_layout->insertWidget(i, chip);
        m_chips << chip;
    }
    // The hint tells what the strip is for while it holds nothing.
    m_hint->setVisible(m_chips.isEmpty());
}

QStringList GroupPanel::groups() const
{
    QStringList fields;
    for (const QWidget* chip : m_chips)
        fields << chip->property("field").toString();
    return fields;
}

QWidget* GroupPanel::chip(const QString& field) const
{
    for (QWidget* chip : m_chips) {
        if (chip->property("field").toString() == field)
            return chip;
    }
    return nullptr;
}

QMimeData* GroupPanel::mimeFor(const QString& field, bool fromPanel)
{
    auto* data = new QMimeData;
    data->setData(fieldMime, field.toUtf8());
    if (fromPanel)
        data->setData(panelMime, QByteArray("1"));
    return data;
}

QString GroupPanel::fieldOf(const QMimeData* data)
{
    // Null data or a missing format gives an empty string, which accepts() treats as a refusal.
    return data && data->hasFormat(fieldMime) ? QString::fromUtf8(data->data(fieldMime)) : QString();
}

bool GroupPanel::isFromPanel(const QMimeData* data) { return data && data->hasFormat(panelMime); }

bool GroupPanel::accepts(const QDropEvent* event) const
{
    const QString field = fieldOf(event->mimeData());
    // Without an acceptor, any non-empty field passes.
    if (field.isEmpty() || (m_accepts && !m_accepts(field)))
        return false;
    // Columns of another grid of the window are not ours to group by.
    const auto* source = qobject_cast<const QWidget*>(event->source());
    // A drag with no widget source (from another program), or a panel with no parent, is accepted;
    // otherwise the source must lie inside the panel's parent.
    return !source || !parentWidget() || parentWidget()->isAncestorOf(source);
}

int GroupPanel::levelAt(const QPoint& pos) const
{
    for (int i = 0; i < m_chips.size(); ++i) {
        // A drop left of a chip's centre takes that chip's level; e.g. with chips centred at x=40
        // and x=120, a drop at x=90 gives 1 and one at x=150 gives 2, after the last.
        if (pos.x() < m_chips.at(i)->geometry().center().x())
            return i;
    }
    return static_cast<int>(m_chips.size());
}

void GroupPanel::dragEnterEvent(QDragEnterEvent* event)
{
    // Checked on enter and again on every move, so the cursor shows whether a drop here would be
    // taken.
    if (accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupPanel::dragMoveEvent(QDragMoveEvent* event)
{
    if (accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupPanel::dropEvent(QDropEvent* event)
{
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The level is worked out from the drop point at the moment of the drop.
    emit groupRequested(fieldOf(event->mimeData()), levelAt(event->position().toPoint()));
}

} // namespace ui
