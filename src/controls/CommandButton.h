#pragma once

#include <QPushButton>

namespace ui {

// A command of a window's command column: its icon and text from the left, as a list of
// commands reads, on the style's own button. Drawn here rather than by a style sheet: a sheet
// puts the button under Qt's style-sheet style, which costs every polish, size and paint of it.
class CommandButton : public QPushButton {
public:
    static constexpr int kPadding = 8; // from the left edge to the icon

    CommandButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
