/*
 * Draws a push button whose icon and text sit at the left instead of centred, keeping the current
 * style's bevel, pressed shift and focus frame. sizeHint widens the base hint by kPadding.
 * paintEvent has the style draw the bevel, lays out the icon and text by hand from kPadding, and
 * then draws the focus frame.
 */
#include "CommandButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui {

CommandButton::CommandButton(const QIcon& icon, const QString& text, QWidget* parent) : QPushButton(icon, text, parent)
{
}

QSize CommandButton::sizeHint() const
{
    // Centred contents have the style's margin on both sides; ours start at kPadding.
    QSize hint = QPushButton::sizeHint();
    // With kPadding 8, a base hint 100 pixels wide becomes 108.
    hint.rwidth() += kPadding;
    return hint;
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Only the left edge moves; top, bottom and right stay the style's contents rectangle, so long
    // text is still cut at the style's right margin.
    contents.setLeft(rect().left() + kPadding);
    // A checked or pressed button moves its contents by the style's shift metrics, so a press
    // looks like one on other buttons.
    if (option.state & (QStyle::State_On | QStyle::State_Sunken)) {
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    if (!option.icon.isNull()) {
        // Disabled wins over focus; a focused, enabled button gets the Active pixmap, and any
        // other gets Normal.
        const QIcon::Mode mode = !(option.state & QStyle::State_Enabled)   ? QIcon::Disabled
                                 : (option.state & QStyle::State_HasFocus) ? QIcon::Active
                                                                           : QIcon::Normal;
        const QPixmap picture = option.icon.pixmap(option.iconSize, devicePixelRatio(), mode);
        // The icon is centred vertically on the contents: with the contents centre at y=15 and a
        // 16-pixel icon, it starts at y=7.
        const QRect place(contents.left(), contents.center().y() - option.iconSize.height() / 2,
                          option.iconSize.width(), option.iconSize.height());
        p.drawItemPixmap(place, Qt::AlignCenter, picture);
        // place.right() is the icon's last pixel column, hence +1, then a 4-pixel gap before the
        // text.
        contents.setLeft(place.right() + 1 + 4);
    }
    p.drawItemText(contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.palette,
                   option.state & QStyle::State_Enabled, option.text, QPalette::ButtonText);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the QStyleOption base (state, palette, direction) into the focus option; its
        // rect is then replaced by the style's focus rectangle.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace ui
