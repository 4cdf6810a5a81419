#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QMimeData;

namespace ui {

// The strip above a grid's header: column headers dropped on it group the rows by that column,
// each grouping shows as a chip (outermost first), and a chip dragged away or closed with its
// × removes that level. Shows a hint while nothing is grouped. Takes no focus.
class GroupPanel : public QFrame {
    Q_OBJECT
public:
    explicit GroupPanel(QWidget* parent = nullptr);

    void setHint(const QString& text);
    QString hint() const;

    // The grouped columns, outermost first: field name and caption.
    void setGroups(const QList<QPair<QString, QString>>& groups);
    QStringList groups() const;
    QWidget* chip(const QString& field) const;

    // Which fields may be dropped here (the grid's columns); without it every field may.
    void setAcceptor(std::function<bool(const QString&)> accepts) { m_accepts = std::move(accepts); }

    // What a dragged column carries: its field name, and whether it comes from this strip.
    static QMimeData* mimeFor(const QString& field, bool fromPanel);
    static QString fieldOf(const QMimeData* data);
    static bool isFromPanel(const QMimeData* data);

signals:
    // A column dropped at grouping level `level` (0: outermost); an existing one moves there.
    void groupRequested(const QString& field, int level);
    void ungroupRequested(const QString& field);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QDropEvent* event) const;
    int levelAt(const QPoint& pos) const;

    QHBoxLayout* m_layout;
    QLabel* m_hint;
    QList<QWidget*> m_chips;
    std::function<bool(const QString&)> m_accepts;
};

} // namespace ui
